// Splitting the process command line, and the table the split fills.
#include "core/arguments.h"

namespace {

// Entry 0 is the executable's path; entries 1 to ArgumentCount the arguments.
std::vector<TText> ArgumentTable = {TText{}};
int ArgumentCount = 0;
// Beside ArgumentTable, entry for entry: whether the argument was quoted.
std::vector<bool> ArgumentQuoted = {false};

constexpr size_t kProgramPathLimit = 255;

bool IsSeparator(unsigned char c) { return c >= 1 && c <= 32; }

}  // namespace

std::vector<TText> SplitCommandLineText(std::string_view line, int* tokenCount,
                                        std::vector<bool>* quoted) {
  std::vector<TText> arguments;
  if (quoted) quoted->clear();
  int count = 0;
  size_t i = 0;
  auto at = [&](size_t k) -> unsigned char {
    return k < line.size() ? static_cast<unsigned char>(line[k]) : 0;
  };
  while (at(i) != 0) {
    while (IsSeparator(at(i))) ++i;
    if (at(i) == 0) break;
    std::string token;
    bool quoting = false;
    bool quotedToken = false;
    for (;;) {
      unsigned char c = at(i);
      if (c == 0) break;
      if (IsSeparator(c) && !quoting) break;
      if (c == '"' && at(i + 1) == '"') {
        i += 2;
      } else if (c == '"') {
        quoting = !quoting;
        quotedToken = true;
        ++i;
      } else {
        token.push_back(static_cast<char>(c));
        ++i;
      }
    }
    if (count > 0) arguments.push_back(TText{token, CodePageUtf8});
    if (count > 0 && quoted) quoted->push_back(quotedToken);
    ++count;
  }
  if (tokenCount) *tokenCount = count;
  return arguments;
}

void SplitCommandLine(std::string_view commandLine, std::string_view modulePath) {
  int tokens = 0;
  std::vector<bool> quoted;
  std::vector<TText> arguments = SplitCommandLineText(commandLine, &tokens, &quoted);
  ArgumentTable.assign(1, AnsiText(modulePath));
  ArgumentTable.insert(ArgumentTable.end(), arguments.begin(), arguments.end());
  ArgumentQuoted.assign(1, false);
  ArgumentQuoted.insert(ArgumentQuoted.end(), quoted.begin(), quoted.end());
  ArgumentCount = tokens - 1;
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

bool ProgramArgumentQuoted(int i) {
  if (i < 1 || i > ArgumentCount) return false;
  return ArgumentQuoted[static_cast<size_t>(i)];
}
