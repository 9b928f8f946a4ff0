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

TText InterpreterCommandLine(const TText& commandLine) {
  // After /C, CMD.EXE takes off the first and the last quote of a line that begins with one,
  // unless the line holds just two, around the name of a program. A line that begins with a quote
  // and holds more ("C:\My Tools\t.exe" "a b") would lose two of its own: it gets a pair to lose.
  const std::string& line = commandLine.Bytes;
  bool wouldLoseQuotes =
      !line.empty() && line[0] == '"' && std::count(line.begin(), line.end(), '"') > 2;
  TText parameter = commandLine;
  if (wouldLoseQuotes) parameter.Bytes = '"' + line + '"';
  return ComposeProcessCommandLine(AnsiText("CMD.EXE"), {AnsiText("/C"), parameter});
}
