// The portable half of the command runner: the interpreter's command line.
#include "app/runner.h"

#include <algorithm>

#include "core/codepage.h"

TText QuoteIfBlank(const TText& text) {
  if (text.Bytes.find(' ') == std::string::npos || text.Bytes.find('"') != std::string::npos) {
    return text;
  }
  return TText{'"' + text.Bytes + '"', text.CodePage};
}

namespace {

// The text's bytes in UTF-8, which holds every character of every code page.
std::string Utf8Bytes(const TText& text) {
  uint32_t codePage = ResolveCodePage(text.CodePage);
  return codePage == CodePageUtf8 ? text.Bytes
                                  : ConvertCodePage(text.Bytes, codePage, CodePageUtf8);
}

}  // namespace

TText ComposeProcessCommandLine(const TText& executable, const std::vector<TText>& parameters) {
  std::string line = Utf8Bytes(QuoteIfBlank(executable));
  for (const TText& parameter : parameters) {
    line += ' ';
    line += Utf8Bytes(QuoteIfBlank(parameter));
  }
  return TText{line, CodePageUtf8};
}

namespace {

// A double quote, bytes without one, a double quote: what CMD.EXE /C unwraps and runs.
bool IsOneQuotedArgument(const std::string& line) {
  return line.size() >= 2 && line.front() == '"' && line.back() == '"' &&
         std::count(line.begin(), line.end(), '"') == 2;
}

}  // namespace

TText InterpreterCommandLine(const TText& commandLine, bool (*namesProgram)(const TText& text)) {
  const std::string& line = commandLine.Bytes;
  bool wrapped = false;
  if (!line.empty() && line.front() == '"') {
    wrapped = true;
    if (IsOneQuotedArgument(line)) {
      TText inside{line.substr(1, line.size() - 2), commandLine.CodePage};
      wrapped = namesProgram(inside);
    }
  }
  // Not QuoteIfBlank: a line with a blank would be wrapped, and CMD.EXE keeps the quotes of one
  // that names a program (my tool.exe runs "my tool.exe", not my).
  TText result = ComposeProcessCommandLine(AnsiText("CMD.EXE"), {AnsiText("/C")});
  result.Bytes += ' ';
  if (wrapped) result.Bytes += '"';
  result.Bytes += Utf8Bytes(commandLine);
  if (wrapped) result.Bytes += '"';
  return result;
}
