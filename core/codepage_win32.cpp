// The Windows side of code pages: conversion through UTF-16 and the ANSI upper-casing.
#include <string>
#include <vector>

#include "core/codepage.h"
#include "core/text.h"
#include "core/win32.h"

std::string ConvertCodePage(std::string_view bytes, uint32_t from, uint32_t to) {
  if (bytes.empty()) return std::string();
  int length = static_cast<int>(bytes.size());
  int wide = MultiByteToWideChar(from, MultiByteFlagsFor(from), bytes.data(), length, nullptr, 0);
  if (wide <= 0) return std::string();
  std::vector<wchar_t> utf16(wide);
  MultiByteToWideChar(from, MultiByteFlagsFor(from), bytes.data(), length, utf16.data(), wide);
  int narrow = WideCharToMultiByte(to, 0, utf16.data(), wide, nullptr, 0, nullptr, nullptr);
  if (narrow <= 0) return std::string();
  std::string out(narrow, '\0');
  WideCharToMultiByte(to, 0, utf16.data(), wide, out.data(), narrow, nullptr, nullptr);
  return out;
}

namespace {

using TCharUpperBuffFunction = DWORD(WINAPI*)(LPSTR, DWORD);

// The system's ANSI upper-casing lives in user32, whose load costs a console tool more than the
// rest of its start together (on Windows it also makes the process a GUI one). It is loaded only
// for a text that needs it, once.
TCharUpperBuffFunction CharUpperBuffFunction() {
  static const TCharUpperBuffFunction function =
      SystemFunction<TCharUpperBuffFunction>(L"user32.dll", "CharUpperBuffA");
  return function;
}

}  // namespace

void UpperCaseAnsi(std::string& bytes) {
  // Every ANSI code page has ASCII below 128 and folds a to z as ASCII does; only bytes above 127
  // (accented letters, the lead and trail bytes of a double-byte code page) need the system.
  bool ascii = true;
  for (char c : bytes) ascii = ascii && static_cast<unsigned char>(c) < 128;
  if (ascii) {
    bytes = UpperCaseAscii(bytes);
    return;
  }
  TCharUpperBuffFunction upper = CharUpperBuffFunction();
  if (upper != nullptr) {
    upper(bytes.data(), static_cast<DWORD>(bytes.size()));
  } else {
    bytes = UpperCaseAscii(bytes);
  }
}
