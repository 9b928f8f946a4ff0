// The command line to time: the text typed after the program's name.
#ifndef CHRONEX_APP_COMMAND_LINE_H_
#define CHRONEX_APP_COMMAND_LINE_H_

#include "core/text.h"

/// The process command line as typed after the program's name (from argument 1's token on), or
/// after a leading "CMD"/"CMD.EXE" and "/C"/"/K" pair (letters compared without case; only when
/// three arguments or more are given), with bytes 0 to 32 trimmed from both ends. Nothing in
/// between changes: quotes, blanks, tabs and control bytes stay as typed. May be empty. UTF-8.
TText BuildCommandLine();

#endif  // CHRONEX_APP_COMMAND_LINE_H_
