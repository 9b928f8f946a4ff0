// Splitting the process command line, and the table the split fills.
#include "core/arguments.h"

namespace {

// Entry 0 is the executable's path; entries 1 to ArgumentCount the arguments.
std::vector<TText> ArgumentTable = {TText{}};
int ArgumentCount = 0;
// The process command line from argument 1's token on, as typed, and where each argument's token
// begins in it (entry i - 1 for argument i).
std::string TypedArguments;
std::vector<size_t> ArgumentStarts;

constexpr size_t kProgramPathLimit = 255;

bool IsSeparator(unsigned char c) { return c >= 1 && c <= 32; }

// Where the program's name, which begins at `start`, ends: as Windows reads it when it starts
// the program, not by the rules of the arguments. A quoted name ends at its closing quote, and
// the first argument may follow it without a blank ("C:\tools\chronex.exe"echo hi runs echo);
// no closing quote, and the name runs to the end. An unquoted one ends at the first blank or
// control byte, a quote inside it being an ordinary byte. A NUL ends the line either way.
size_t ProgramNameEnd(std::string_view line, size_t start) {
  size_t end = line.find('\0', start);
  if (end == std::string_view::npos) end = line.size();
  if (line[start] == '"') {
    size_t close = line.find('"', start + 1);
    return close < end ? close + 1 : end;
  }
  size_t i = start;
  while (i < end && !IsSeparator(static_cast<unsigned char>(line[i]))) ++i;
  return i;
}

}  // namespace

std::vector<TText> SplitCommandLineText(std::string_view line, int* tokenCount,
                                        std::vector<size_t>* starts) {
  std::vector<TText> arguments;
  if (starts) starts->clear();
  int count = 0;
  size_t i = 0;
  auto at = [&](size_t k) -> unsigned char {
    return k < line.size() ? static_cast<unsigned char>(line[k]) : 0;
  };
  while (at(i) != 0) {
    while (IsSeparator(at(i))) ++i;
    if (at(i) == 0) break;
    if (count == 0) {  // the program's name as typed, which is not kept
      i = ProgramNameEnd(line, i);
      ++count;
      continue;
    }
    size_t start = i;
    std::string token;
    bool quoting = false;
    for (;;) {
      unsigned char c = at(i);
      if (c == 0) break;
      if (IsSeparator(c) && !quoting) break;
      if (c == '"' && at(i + 1) == '"') {
        i += 2;
      } else if (c == '"') {
        quoting = !quoting;
        ++i;
      } else {
        token.push_back(static_cast<char>(c));
        ++i;
      }
    }
    arguments.push_back(TText{token, CodePageUtf8});
    if (starts) starts->push_back(start);
    ++count;
  }
  if (tokenCount) *tokenCount = count;
  return arguments;
}

void SplitCommandLine(std::string_view commandLine, std::string_view modulePath) {
  int tokens = 0;
  std::vector<size_t> starts;
  std::vector<TText> arguments = SplitCommandLineText(commandLine, &tokens, &starts);
  ArgumentTable.assign(1, AnsiText(modulePath));
  ArgumentTable.insert(ArgumentTable.end(), arguments.begin(), arguments.end());
  ArgumentCount = tokens - 1;
  // Kept from argument 1 on, offsets made relative to it; the line ends at a NUL, as the split.
  std::string_view line = commandLine.substr(0, commandLine.find('\0'));
  size_t first = starts.empty() ? line.size() : starts.front();
  TypedArguments.assign(line.substr(first));
  ArgumentStarts.clear();
  for (size_t start : starts) ArgumentStarts.push_back(start - first);
}

int ProgramArgumentCount() { return ArgumentCount; }

TText ProgramArgument(int i) {
  if (i == 0) {
    TText path = ArgumentTable[0];
    if (path.Bytes.size() > kProgramPathLimit) path.Bytes.resize(kProgramPathLimit);
    return path;
  }
  if (i < 1 || i > ArgumentCount) return TText{};
  return ArgumentTable[static_cast<size_t>(i)];
}

TText ProgramArgumentsAsTyped(int i) {
  if (i < 1 || i > ArgumentCount) return TText{std::string(), CodePageUtf8};
  return TText{TypedArguments.substr(ArgumentStarts[static_cast<size_t>(i - 1)]), CodePageUtf8};
}
