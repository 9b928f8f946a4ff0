// BuildCommandLine: the arguments as the user typed them for the interpreter, re-quoted.
#include "app/command_line.h"

#include "core/arguments.h"

namespace {

bool IsInterpreterInvocation() {
  std::string program = UpperCaseAscii(ProgramArgument(1).Bytes);
  std::string option = UpperCaseAscii(ProgramArgument(2).Bytes);
  return (program == "CMD" || program == "CMD.EXE") && (option == "/C" || option == "/K");
}

bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= 32; }

// Outside quotes the interpreter splits at a comma or an equals sign as at a blank, runs a second
// command after & or |, redirects at < and >, escapes with ^ and groups with parentheses. Not %:
// it expands variables between quotes too, so quoting would not keep it.
bool HoldsInterpreterCharacter(const std::string& bytes) {
  return bytes.find_first_of(",=&|<>^()") != std::string::npos;
}

// Argument i as it goes into the command line. What the user quoted to keep such a character
// from the interpreter stays quoted; an unquoted one is left bare, as typed, so that an escaped
// pipe (dir ^| sort at a prompt, which arrives as dir | sort) still makes a pipeline.
TText RebuiltArgument(int i) {
  TText argument = QuoteIfNeeded(ProgramArgument(i));
  // No argument holds a double quote, so a leading one is QuoteIfNeeded's.
  bool quoted = !argument.Bytes.empty() && argument.Bytes[0] == '"';
  if (!quoted && ProgramArgumentQuoted(i) && HoldsInterpreterCharacter(argument.Bytes)) {
    argument.Bytes = '"' + argument.Bytes + '"';
  }
  return argument;
}

}  // namespace

TText BuildCommandLine() {
  int startIndex = 1;
  if (ProgramArgumentCount() > 2 && IsInterpreterInvocation()) startIndex = 3;

  std::string line;
  for (int i = startIndex; i <= ProgramArgumentCount(); ++i) {
    line += RebuiltArgument(i).Bytes;
    line += ' ';
  }
  size_t first = 0;
  while (first < line.size() && IsTrimmed(line[first])) ++first;
  size_t last = line.size();
  while (last > first && IsTrimmed(line[last - 1])) --last;
  return TText{line.substr(first, last - first), CodePageUtf8};
}
