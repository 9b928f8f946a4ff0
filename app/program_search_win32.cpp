// The program search's answers from this system: its environment and its files.
#include <string>

#include "app/interpreter_path_win32.h"
#include "app/program_search.h"
#include "core/win32.h"

namespace {

std::wstring WideFromUtf8(const std::string& utf8) {
  if (utf8.empty()) return std::wstring();
  int length =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

std::string Utf8FromWide(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                   0, nullptr, nullptr);
  if (length <= 0) return std::string();
  std::string utf8(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), length,
                      nullptr, nullptr);
  return utf8;
}

bool EnvironmentVariable(const std::string& name, std::string* value) {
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

std::string CurrentDirectory() {
  DWORD size = GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return std::string();
  std::wstring folder(size, L'\0');
  DWORD length = GetCurrentDirectoryW(size, folder.data());
  if (length == 0 || length >= size) return std::string();
  folder.resize(length);
  return Utf8FromWide(folder);
}

bool IsFileW(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::wstring FullPath(const std::wstring& path) {
  DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return path;
  full.resize(length);
  return full;
}

// The system folder as a 32-bit process names it; empty when it cannot be read.
std::string SystemFolder() {
  wchar_t folder[MAX_PATH];
  UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  return length == 0 || length >= MAX_PATH ? std::string()
                                           : Utf8FromWide(std::wstring(folder, length));
}

}  // namespace

bool NamesProgramOnThisSystem(const TText& text) {
  // The native interpreter (interpreter_path_win32.h) runs as a 64-bit process: it finds the
  // native files in the system folder's place, and has the variables of a 64-bit process.
  std::string nativeFolder = Utf8FromWide(NativeInterpreterFolder());
  std::string systemFolder = nativeFolder.empty() ? std::string() : SystemFolder();
  TProgramSearchOpsRec ops;
  ops.Variable = EnvironmentVariable;
  ops.CurrentDirectory = CurrentDirectory;
  ops.IsFile = [&](const std::string& path) {
    std::wstring wide = WideFromUtf8(path);
    if (wide.empty()) return false;
    if (systemFolder.empty()) return IsFileW(wide);
    return IsFileW(
        WideFromUtf8(NativeSystemPath(Utf8FromWide(FullPath(wide)), systemFolder, nativeFolder)));
  };
  return NamesProgram(text, nativeFolder.empty() ? ops : AsNativeProcessSees(ops));
}
