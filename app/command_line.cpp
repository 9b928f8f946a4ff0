// BuildCommandLine: the command line as the user typed it for the interpreter.
#include "app/command_line.h"

#include "core/arguments.h"

namespace {

bool IsInterpreterInvocation() {
  std::string program = UpperCaseAscii(ProgramArgument(1).Bytes);
  std::string option = UpperCaseAscii(ProgramArgument(2).Bytes);
  return (program == "CMD" || program == "CMD.EXE") && (option == "/C" || option == "/K");
}

bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

// Not rebuilt from the arguments: splitting loses what the interpreter reads (quotes, doubled
// quotes, runs of blanks, \"), and no quoting rule puts all of it back.
TText BuildCommandLine() {
  int startIndex = 1;
  if (ProgramArgumentCount() > 2 && IsInterpreterInvocation()) startIndex = 3;

  std::string line = ProgramArgumentsAsTyped(startIndex).Bytes;
  size_t first = 0;
  while (first < line.size() && IsTrimmed(line[first])) ++first;
  size_t last = line.size();
  while (last > first && IsTrimmed(line[last - 1])) --last;
  return TText{line.substr(first, last - first), CodePageUtf8};
}
