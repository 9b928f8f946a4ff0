// UTF-8 texts to and from the system's UTF-16, for the Win32 files that hand paths and values to
// the system's wide calls, and environment variables read that way, so that no character is lost
// to the ANSI code page.
#ifndef CHRONEX_APP_WIDE_TEXT_WIN32_H_
#define CHRONEX_APP_WIDE_TEXT_WIN32_H_

#include <string>

#include "core/win32.h"

/// UTF-8 bytes as UTF-16; empty for an empty or an invalid text.
inline std::wstring WideFromUtf8(const std::string& utf8) {
  if (utf8.empty()) return std::wstring();
  int length =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

/// UTF-16 as UTF-8 (a lone surrogate becomes U+FFFD).
inline std::string Utf8FromWide(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                   0, nullptr, nullptr);
  if (length <= 0) return std::string();
  std::string utf8(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), length,
                      nullptr, nullptr);
  return utf8;
}

/// The value of the environment variable `name` as UTF-8; false when it is not set.
inline bool EnvironmentVariable(const std::string& name, std::string* value) {
  std::wstring wideName = WideFromUtf8(name);
  DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);  // the NUL counted
  if (size == 0) return false;                                         // not set
  std::wstring wide(size, L'\0');
  DWORD length = GetEnvironmentVariableW(wideName.c_str(), wide.data(), size);
  if (length >= size) return false;  // changed between the two calls: not worth a retry
  wide.resize(length);
  *value = Utf8FromWide(wide);
  return true;
}

#endif  // CHRONEX_APP_WIDE_TEXT_WIN32_H_
