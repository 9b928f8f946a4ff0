// The argument table: the program's own command line split into arguments once, at process
// start, and read by everything else through ProgramArgumentCount and ProgramArgument.
#ifndef CHRONEX_CORE_ARGUMENTS_H_
#define CHRONEX_CORE_ARGUMENTS_H_

#include <string_view>
#include <vector>

#include "core/text.h"

/// The tokens of a command line after the first (the program's name as typed), by chronex's
/// rules. The program's name ends as Windows ends it: a quoted one at its closing quote (what
/// follows it begins the next token, blank or not), an unquoted one at the first byte 1 to 32.
/// After it, bytes 1 to 32 separate tokens outside quotes; a lone double quote toggles quoting and
/// a doubled one vanishes; there is no escape character; a NUL byte ends the line. Empty tokens
/// count. Sets *tokenCount to the number of tokens, the first included (0 for a blank line). The
/// line is UTF-8, and so are the tokens: the rules look only at ASCII bytes, which UTF-8 never
/// uses inside a character of more than one byte. When starts is given, sets it to one offset per
/// argument: where its token begins in the line.
std::vector<TText> SplitCommandLineText(std::string_view commandLine, int* tokenCount,
                                        std::vector<size_t>* starts = nullptr);

/// Fills the argument table from the process command line (UTF-8) and the executable's path
/// (entry 0, ANSI). Process start-up calls it once with GetCommandLineW made UTF-8, so that every
/// character typed is kept, and with GetModuleFileNameA.
void SplitCommandLine(std::string_view commandLine, std::string_view modulePath);

/// The number of arguments after the program's name; -1 when the command line held no token.
int ProgramArgumentCount();

/// Argument i: for 0 the executable's path cut to 255 bytes, for 1 to ProgramArgumentCount the
/// argument, and the empty text for any other index.
TText ProgramArgument(int i);

/// The command line as typed from argument i on: the bytes of the process command line from the
/// first byte of argument i's token to the end of the line (a NUL ends it), unchanged, blanks,
/// quotes and control bytes included; UTF-8. The empty text for an index outside 1 to
/// ProgramArgumentCount.
TText ProgramArgumentsAsTyped(int i);

#endif  // CHRONEX_CORE_ARGUMENTS_H_
