// The text helpers. Upper-casing for the search in ReplaceText is the one platform call here.
#include "core/text.h"

#include "core/codepage.h"

std::string UpperCaseAscii(std::string_view bytes) {
  std::string result(bytes);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

TText QuoteIfNeeded(const TText& s) {
  // A UTF-8 text (the arguments) keeps its code page: made ANSI, every character the ANSI code
  // page lacks would become another. The blank, the semicolon and the quote are the same byte
  // in both.
  TText result = s;
  if (s.CodePage != CodePageUtf8) {
    uint32_t codePage = ResolveCodePage(s.CodePage);
    if (codePage != AnsiCodePage) result.Bytes = ConvertCodePage(s.Bytes, codePage, AnsiCodePage);
    result.CodePage = CodePageAnsi;
  }
  if (result.Bytes.empty() || result.Bytes.find_first_of(" ;") != std::string::npos) {
    result.Bytes = '"' + result.Bytes + '"';
  }
  return result;
}

TText ReplaceText(const TText& source, const TText& pattern, const TText& replacement,
                  bool firstOnly) {
  if (pattern.Empty()) return source;

  std::string upperSource = source.Bytes;
  std::string upperPattern = pattern.Bytes;
  UpperCaseAnsi(upperSource);
  UpperCaseAnsi(upperPattern);

  std::string result;
  size_t copiedUpTo = 0;
  size_t found = upperSource.find(upperPattern);
  if (found == std::string::npos) return source;
  while (found != std::string::npos) {
    result.append(source.Bytes, copiedUpTo, found - copiedUpTo);
    result.append(replacement.Bytes);
    copiedUpTo = found + upperPattern.size();
    if (firstOnly) break;
    found = upperSource.find(upperPattern, copiedUpTo);
  }
  result.append(source.Bytes, copiedUpTo, std::string::npos);

  uint32_t codePage = replacement.Length() == pattern.Length() ? source.CodePage : CodePageAnsi;
  return TText{result, codePage};
}
