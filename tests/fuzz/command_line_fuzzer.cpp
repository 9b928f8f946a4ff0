// Fuzz target: splitting a command line into the argument table, and the command line to time.
// Any line splits without a fault, and the command handed over is the line as typed after the
// program's name, less a leading CMD /C pair, trimmed, byte for byte. The line is UTF-8, as
// process start-up reads it: arguments of any characters keep every one of them.
#include <fuzzer/FuzzedDataProvider.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "core/arguments.h"
#include "core/utf8.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// What the process start-up would find: the program's name as typed comes first and is dropped.
constexpr const char* kProgramToken = "chronex ";

std::vector<std::string> TableArguments(int first = 1) {
  std::vector<std::string> arguments;
  for (int i = first; i <= ProgramArgumentCount(); ++i) {
    arguments.push_back(ProgramArgument(i).Bytes);
  }
  return arguments;
}

std::vector<std::string> SplitArguments(const std::string& afterProgram, int* tokens = nullptr) {
  std::vector<std::string> arguments;
  for (const TText& argument : SplitCommandLineText(kProgramToken + afterProgram, tokens)) {
    arguments.push_back(argument.Bytes);
  }
  return arguments;
}

std::string Show(const std::vector<std::string>& arguments) {
  std::string out;
  for (const std::string& argument : arguments) out += Visible(argument) + " ";
  return out;
}

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string UpperAscii(std::string bytes) {
  for (char& c : bytes) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return bytes;
}

// How many leading arguments the command leaves out: an interpreter invocation (CMD or CMD.EXE,
// then /C or /K, in any letter case), dropped only when three arguments or more are given.
int DroppedArguments(const std::vector<std::string>& arguments) {
  if (arguments.size() > 2) {
    std::string program = UpperAscii(arguments[0]);
    std::string option = UpperAscii(arguments[1]);
    if ((program == "CMD" || program == "CMD.EXE") && (option == "/C" || option == "/K")) return 2;
  }
  return 0;
}

// The command handed over for any line: trimmed, tagged UTF-8, empty exactly when no argument is
// left after the dropped pair, and otherwise the end of the typed line (up to its first NUL, its
// trailing blanks and controls left out), byte for byte. What stands before it is the program's
// token and the dropped pair with the separators after them: it splits into exactly those
// tokens and ends where a token ends, and the command splits into the arguments that remain.
void CheckCommand(const std::string& line) {
  TText commandText = BuildCommandLine();
  const std::string& command = commandText.Bytes;
  if (commandText.CodePage != CodePageUtf8) FuzzFailure("command not tagged UTF-8");
  if (!command.empty() && (IsBlankOrControl(command.front()) || IsBlankOrControl(command.back()))) {
    FuzzFailure("command not trimmed: " + Visible(command));
  }
  std::vector<std::string> arguments = TableArguments();
  int dropped = DroppedArguments(arguments);
  bool anyLeft = static_cast<int>(arguments.size()) > dropped;
  if (command.empty() != !anyLeft) {
    FuzzFailure("command " + Visible(command) + " of " + Visible(line));
  }
  if (command.empty()) return;

  std::string whole = line.substr(0, line.find('\0'));
  std::string typed = whole;
  while (!typed.empty() && IsBlankOrControl(typed.back())) typed.pop_back();
  if (typed.size() < command.size() ||
      typed.compare(typed.size() - command.size(), command.size(), command) != 0) {
    FuzzFailure("command " + Visible(command) + " is not the end of " + Visible(typed));
  }
  // The command begins a token of its own: the head ends at a separator, or at the closing quote
  // of the program's name, and a byte put after it is one token more.
  std::string head = typed.substr(0, typed.size() - command.size());
  int headTokens = 0;
  int extendedTokens = 0;
  SplitCommandLineText(head, &headTokens);
  SplitCommandLineText(head + "x", &extendedTokens);
  if (head.empty() || headTokens != 1 + dropped || extendedTokens != 2 + dropped) {
    FuzzFailure("command " + Visible(command) + " follows " + Visible(head) + " (" +
                std::to_string(headTokens) + " tokens)");
  }
  // Untrimmed: a quote left open holds the blanks at the end of the line.
  std::string rest = whole.substr(head.size());
  std::vector<std::string> remaining(arguments.begin() + dropped, arguments.end());
  if (SplitArguments(rest) != remaining) {
    FuzzFailure("command " + Visible(rest) + " splits into " + Show(SplitArguments(rest)) +
                "instead of " + Show(remaining));
  }
}

// What holds for every line: indexes outside the table give the empty text, argument 0 is the
// path cut to 255 bytes, no argument holds a double quote or a NUL, every one is tagged UTF-8;
// and the command is the line as typed.
void CheckAnyLine(const std::string& line, const std::string& modulePath) {
  SplitCommandLine(line, modulePath);
  if (ProgramArgument(0).Bytes != modulePath.substr(0, 255)) {
    FuzzFailure("argument 0 " + Visible(ProgramArgument(0).Bytes));
  }
  for (int outside : {INT_MIN, -1, ProgramArgumentCount() + 1, INT_MAX}) {
    if (outside != 0 && !ProgramArgument(outside).Empty()) {
      FuzzFailure("argument " + std::to_string(outside) + " is not empty");
    }
  }
  for (int i = 1; i <= ProgramArgumentCount(); ++i) {
    const std::string& argument = ProgramArgument(i).Bytes;
    if (argument.find('"') != std::string::npos || argument.find('\0') != std::string::npos ||
        ProgramArgument(i).CodePage != CodePageUtf8) {
      FuzzFailure("argument " + Visible(argument) + " of " + Visible(line));
    }
  }
  CheckCommand(line);
}

// A line made of the given arguments, each between quotes and followed by a blank: it splits
// back into exactly them, and the command is the quoted arguments from the first one kept on.
void CheckQuotedArguments(const std::vector<std::string>& arguments) {
  std::string line = kProgramToken;
  for (const std::string& argument : arguments) line += "\"" + argument + "\" ";
  SplitCommandLine(line, "C:\\chronex.exe");
  if (TableArguments() != arguments) {
    FuzzFailure("line " + Visible(line) + " splits into " + Show(TableArguments()) + "instead of " +
                Show(arguments));
  }
  std::string expected;
  for (size_t k = static_cast<size_t>(DroppedArguments(arguments)); k < arguments.size(); ++k) {
    expected += (expected.empty() ? "\"" : " \"") + arguments[k] + "\"";
  }
  std::string command = BuildCommandLine().Bytes;
  if (command != expected) {
    FuzzFailure("command " + Visible(command) + " instead of " + Visible(expected));
  }
  CheckCommand(line);
}

// Arguments of any bytes, each cut at its first double quote or byte below 32: a quote would end
// its quoting, and a control byte at the end of the line would be trimmed off the command.
void CheckMadeArguments(FuzzedDataProvider& data) {
  std::vector<std::string> arguments;
  while (data.remaining_bytes() > 0 && arguments.size() < 64) {
    std::string argument = data.ConsumeRandomLengthString(64);
    size_t end = 0;
    while (end < argument.size() && argument[end] != '"' &&
           static_cast<unsigned char>(argument[end]) >= 32) {
      ++end;
    }
    argument.resize(end);
    arguments.push_back(argument);
  }
  CheckQuotedArguments(arguments);
}

// Arguments of characters from the whole of Unicode (less the surrogates, the double quote and
// the controls), in UTF-8: the command keeps every character whole.
void CheckMadeUtf8Arguments(FuzzedDataProvider& data) {
  std::vector<std::string> arguments;
  while (data.remaining_bytes() > 0 && arguments.size() < 32) {
    std::string argument;
    for (size_t n = data.ConsumeIntegralInRange<size_t>(0, 16); n > 0; --n) {
      char32_t cp = data.ConsumeIntegralInRange<char32_t>(0x20, 0x10FFFF);
      if (cp == '"' || (cp >= 0xD800 && cp <= 0xDFFF)) continue;
      argument += EncodeUtf8(cp);
    }
    arguments.push_back(argument);
  }
  CheckQuotedArguments(arguments);
  if (!IsValidUtf8(BuildCommandLine().Bytes)) FuzzFailure("command cuts a character");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider data(bytes, size);
  // 0: any line; 1: quoted arguments of any bytes; 2: of any characters, in UTF-8.
  switch (data.ConsumeIntegralInRange<int>(0, 2)) {
    case 0: {
      std::string modulePath = data.ConsumeRandomLengthString(300);
      CheckAnyLine(data.ConsumeRemainingBytesAsString(), modulePath);
      break;
    }
    case 1:
      CheckMadeArguments(data);
      break;
    default:
      CheckMadeUtf8Arguments(data);
      break;
  }
  return 0;
}
