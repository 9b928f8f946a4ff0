// Whether the text of a lone quoted command names a program, found the way the command
// interpreter finds the program of a line: %NAME% expanded from the environment it inherits,
// then the current directory and PATH searched, with the extensions of PATHEXT. The decision is
// portable; the system's answers (an environment variable, whether a file exists) come through
// TProgramSearchOpsRec, from program_search_win32.cpp on Windows and from stand-ins in tests.
#ifndef CHRONEX_APP_PROGRAM_SEARCH_H_
#define CHRONEX_APP_PROGRAM_SEARCH_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.h"

/// What the search asks of the system. Every text is UTF-8.
struct TProgramSearchOpsRec {
  /// The value of the environment variable `name` (given in upper case); false when it is not set.
  std::function<bool(const std::string& name, std::string* value)> Variable;
  /// Whether `path` (full, or relative to the current directory) names a file, not a folder.
  std::function<bool(const std::string& path)> IsFile;
  /// The current directory's full path, for %CD%.
  std::function<std::string()> CurrentDirectory;
};

/// The text with each %NAME% replaced by the variable's value, as the interpreter expands a line
/// it is given: names compared without case; %CD%, when no variable CD is set, the current
/// directory (the interpreter's other names of its own, %DATE%, %RANDOM% and the like, name no
/// program and stay as typed); a name that is not set, an empty one (%%) or one
/// holding a colon (the interpreter's substring forms, not followed here) stays as typed, and the
/// scan goes on from its closing percent sign, which may open the next name; a lone percent sign
/// stays.
std::string ExpandVariables(std::string_view text, const TProgramSearchOpsRec& ops);

/// The paths the interpreter tries for a program's name, in its order. A name holding a folder
/// or a drive (\, / or :) is tried where it points only; a bare name in the current directory
/// (unless NoDefaultCurrentDirectoryInExePath is set), then in each folder of PATH. In each
/// place, a name with an extension as it is, then with each extension of PATHEXT (.COM;.EXE;
/// .BAT;.CMD when it is not set) appended; a name without one only with those.
std::vector<std::string> ProgramCandidates(std::string_view name, const TProgramSearchOpsRec& ops);

/// Whether the text inside a lone quoted command ("R&D tool", "%D%\my dir\tool.exe") names a
/// program the interpreter would run: after the expansion, one of its candidates is a file. A
/// text that begins with one of the interpreter's own commands (echo a & echo b) is a line, never
/// a program, so that a file planted under that name cannot take the line's place; so is one whose
/// expansion brings a double quote.
bool NamesProgram(const TText& text, const TProgramSearchOpsRec& ops);

/// A full path into the system folder moved to the folder where a 64-bit process finds those
/// files: a 32-bit process under WOW64 sees the 32-bit files in the system folder's place, and
/// reaches the native ones through another name (Sysnative). Any other path unchanged; folders
/// compared without case (ASCII), and only whole.
std::string NativeSystemPath(std::string_view path, std::string_view systemFolder,
                             std::string_view nativeFolder);

/// The search's answers with the variables as a 64-bit process has them, from those of a 32-bit
/// process under WOW64, for a line the native interpreter runs: ProgramFiles, CommonProgramFiles
/// and PROCESSOR_ARCHITECTURE take the values of ProgramW6432, CommonProgramW6432 and
/// PROCESSOR_ARCHITEW6432 (the own value stays when that one is not set), and
/// PROCESSOR_ARCHITEW6432 is not set. Every other answer is the one `ops` gives.
TProgramSearchOpsRec AsNativeProcessSees(TProgramSearchOpsRec ops);

/// NamesProgram with this system's environment and files (Windows only). When the interpreter
/// that runs the line is the native one of a 64-bit Windows (InterpreterPath), the variables
/// and the system folder are taken as it sees them; on 32-bit Windows, as they are.
bool NamesProgramOnThisSystem(const TText& text);

#endif  // CHRONEX_APP_PROGRAM_SEARCH_H_
