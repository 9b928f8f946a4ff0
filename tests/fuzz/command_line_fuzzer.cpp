// Fuzz target: splitting a command line into the argument table and rebuilding the command line
// to time from it. Any line splits and rebuilds without a fault, and the rebuilt line of
// arguments that can survive rebuilding splits into the same arguments again, quoted where the
// interpreter would act on them otherwise and bare where the user left them bare. The line is
// UTF-8, as process start-up reads it: arguments of any characters keep every one of them.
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

std::vector<std::string> TableArguments() {
  std::vector<std::string> arguments;
  for (int i = 1; i <= ProgramArgumentCount(); ++i) arguments.push_back(ProgramArgument(i).Bytes);
  return arguments;
}

std::vector<bool> TableQuoted() {
  std::vector<bool> quoted;
  for (int i = 1; i <= ProgramArgumentCount(); ++i) quoted.push_back(ProgramArgumentQuoted(i));
  return quoted;
}

std::vector<std::string> SplitArguments(const std::string& afterProgram,
                                        std::vector<bool>* quoted) {
  std::vector<std::string> arguments;
  for (const TText& argument :
       SplitCommandLineText(kProgramToken + afterProgram, nullptr, quoted)) {
    arguments.push_back(argument.Bytes);
  }
  return arguments;
}

std::string ShowFlags(const std::vector<bool>& flags) {
  std::string out;
  for (bool flag : flags) out += flag ? '1' : '0';
  return out;
}

std::string Show(const std::vector<std::string>& arguments) {
  std::string out;
  for (const std::string& argument : arguments) out += Visible(argument) + " ";
  return out;
}

// True when an argument can come back from the rebuilt line. Not a double quote: quotes only
// switch quoting, so no argument can hold one. Not a byte 0 to 31: NUL ends the line, and bytes 1
// to 31 separate arguments like the blank while QuoteIfNeeded does not quote for them (a
// leading or trailing one is even trimmed off the line). Blanks and semicolons are fine: they
// make QuoteIfNeeded quote, and an empty argument comes back as "".
bool SurvivesByte(char ch) {
  unsigned char c = static_cast<unsigned char>(ch);
  return c != '"' && c >= 32;
}

bool Survives(const std::string& argument) {
  for (char ch : argument) {
    if (!SurvivesByte(ch)) return false;
  }
  return true;
}

std::string UpperAscii(std::string bytes) {
  for (char& c : bytes) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return bytes;
}

// How many leading arguments the rebuilt line leaves out: an interpreter invocation (CMD or
// CMD.EXE, then /C or /K, in any letter case), dropped only when three arguments or more are
// given.
size_t DroppedAtRebuild(const std::vector<std::string>& arguments) {
  if (arguments.size() > 2) {
    std::string program = UpperAscii(arguments[0]);
    std::string option = UpperAscii(arguments[1]);
    if ((program == "CMD" || program == "CMD.EXE") && (option == "/C" || option == "/K")) return 2;
  }
  return 0;
}

// Whether an argument stands between quotes in the rebuilt line, which its split then marks as
// quoted: when it holds a blank or a semicolon, and when the user quoted it and it holds a
// character that the interpreter acts on outside quotes. An argument the user left bare otherwise
// stays bare, and so does one the user quoted without need. An empty argument comes back as "",
// a doubled quote, which marks nothing.
bool QuotedAfterRebuild(const std::string& argument, bool quoted) {
  if (argument.find_first_of(" ;") != std::string::npos) return true;
  return quoted && argument.find_first_of(",=&|<>^()") != std::string::npos;
}

// Rebuilds the table's arguments and splits the result again: the same arguments, less the
// dropped pair, each quoted in the rebuilt line exactly when QuotedAfterRebuild says so.
void CheckRebuildRoundTrip(const std::vector<std::string>& arguments,
                           const std::vector<bool>& quoted) {
  for (const std::string& argument : arguments) {
    if (!Survives(argument)) return;
  }
  std::string rebuilt = BuildCommandLine().Bytes;
  size_t dropped = DroppedAtRebuild(arguments);
  std::vector<std::string> expected(arguments.begin() + static_cast<std::ptrdiff_t>(dropped),
                                    arguments.end());
  std::vector<bool> expectedQuoted;
  for (size_t k = dropped; k < arguments.size(); ++k) {
    expectedQuoted.push_back(QuotedAfterRebuild(arguments[k], quoted[k]));
  }
  std::vector<bool> againQuoted;
  std::vector<std::string> again = SplitArguments(rebuilt, &againQuoted);
  if (again != expected || againQuoted != expectedQuoted) {
    FuzzFailure("rebuilt line " + Visible(rebuilt) + " splits into " + Show(again) + "quoted " +
                ShowFlags(againQuoted) + " instead of " + Show(expected) + "quoted " +
                ShowFlags(expectedQuoted));
  }
}

// What holds for every line: the table matches the split, indexes outside it give the empty
// text, no argument holds a double quote, every argument and the rebuilt line are tagged UTF-8,
// and the rebuilt line is trimmed and holds no NUL.
void CheckAnyLine(const std::string& line, const std::string& modulePath) {
  SplitCommandLine(line, modulePath);
  int tokens = 0;
  std::vector<bool> splitQuoted;
  std::vector<TText> split = SplitCommandLineText(line, &tokens, &splitQuoted);
  if (ProgramArgumentCount() != tokens - 1 ||
      static_cast<size_t>(tokens > 0 ? tokens - 1 : 0) != split.size()) {
    FuzzFailure("argument count " + std::to_string(ProgramArgumentCount()) + " for " +
                std::to_string(tokens) + " tokens and " + std::to_string(split.size()) +
                " arguments of " + Visible(line));
  }
  if (ProgramArgument(0).Bytes != modulePath.substr(0, 255)) {
    FuzzFailure("argument 0 " + Visible(ProgramArgument(0).Bytes));
  }
  if (splitQuoted.size() != split.size() || TableQuoted() != splitQuoted) {
    FuzzFailure("quoted flags " + ShowFlags(TableQuoted()) + " and " + ShowFlags(splitQuoted) +
                " of " + Visible(line));
  }
  for (int outside : {INT_MIN, -1, ProgramArgumentCount() + 1, INT_MAX}) {
    if (outside != 0 && !ProgramArgument(outside).Empty()) {
      FuzzFailure("argument " + std::to_string(outside) + " is not empty");
    }
    if (ProgramArgumentQuoted(outside)) {
      FuzzFailure("argument " + std::to_string(outside) + " is quoted");
    }
  }
  std::vector<std::string> arguments = TableArguments();
  for (int i = 1; i <= ProgramArgumentCount(); ++i) {
    const std::string& argument = ProgramArgument(i).Bytes;
    if (argument.find('"') != std::string::npos || argument.find('\0') != std::string::npos ||
        ProgramArgument(i).CodePage != CodePageUtf8) {
      FuzzFailure("argument " + Visible(argument) + " of " + Visible(line));
    }
  }
  TText rebuiltText = BuildCommandLine();
  if (rebuiltText.CodePage != CodePageUtf8) FuzzFailure("rebuilt line not tagged UTF-8");
  const std::string& rebuilt = rebuiltText.Bytes;
  if (!rebuilt.empty() && (static_cast<unsigned char>(rebuilt.front()) <= 32 ||
                           static_cast<unsigned char>(rebuilt.back()) <= 32)) {
    FuzzFailure("rebuilt line not trimmed: " + Visible(rebuilt));
  }
  if (rebuilt.find('\0') != std::string::npos) FuzzFailure("NUL in " + Visible(rebuilt));
  CheckRebuildRoundTrip(arguments, TableQuoted());
}

// Arguments made by the fuzzer, each cut at its first byte that cannot survive rebuilding (see
// Survives); the table is filled from a line that quotes every one of them, which must split
// back into exactly them, each marked as quoted but the empty ones.
void CheckMadeArguments(FuzzedDataProvider& data) {
  std::vector<std::string> arguments;
  std::string line = kProgramToken;
  while (data.remaining_bytes() > 0 && arguments.size() < 64) {
    std::string argument = data.ConsumeRandomLengthString(64);
    size_t end = 0;
    while (end < argument.size() && SurvivesByte(argument[end])) ++end;
    argument.resize(end);
    arguments.push_back(argument);
    line += "\"" + argument + "\" ";
  }
  SplitCommandLine(line, "C:\\chronex.exe");
  // An empty argument is written as "", a doubled quote, which switches no quoting.
  std::vector<bool> quoted;
  for (const std::string& argument : arguments) quoted.push_back(!argument.empty());
  if (TableArguments() != arguments || TableQuoted() != quoted) {
    FuzzFailure("line " + Visible(line) + " splits into " + Show(TableArguments()) + "quoted " +
                ShowFlags(TableQuoted()) + " instead of " + Show(arguments));
  }
  CheckRebuildRoundTrip(arguments, TableQuoted());
}

// Arguments of characters from the whole of Unicode (less the surrogates, the double quote and
// the controls, which cannot survive rebuilding), in UTF-8: they split back into exactly
// themselves, and the rebuilt line keeps every character whole.
void CheckMadeUtf8Arguments(FuzzedDataProvider& data) {
  std::vector<std::string> arguments;
  std::string line = kProgramToken;
  while (data.remaining_bytes() > 0 && arguments.size() < 32) {
    std::string argument;
    for (size_t n = data.ConsumeIntegralInRange<size_t>(0, 16); n > 0; --n) {
      char32_t cp = data.ConsumeIntegralInRange<char32_t>(0x20, 0x10FFFF);
      if (cp == '"' || (cp >= 0xD800 && cp <= 0xDFFF)) continue;
      argument += EncodeUtf8(cp);
    }
    arguments.push_back(argument);
    line += "\"" + argument + "\" ";
  }
  SplitCommandLine(line, "C:\\chronex.exe");
  if (TableArguments() != arguments) {
    FuzzFailure("line " + Visible(line) + " splits into " + Show(TableArguments()) + "instead of " +
                Show(arguments));
  }
  std::string rebuilt = BuildCommandLine().Bytes;
  if (!IsValidUtf8(rebuilt)) FuzzFailure("rebuilt line cuts a character: " + Visible(rebuilt));
  CheckRebuildRoundTrip(arguments, TableQuoted());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider data(bytes, size);
  // 0: any line; 1: arguments of any bytes; 2: arguments of any characters, in UTF-8.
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
