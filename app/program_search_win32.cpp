// The program search's answers from this system: its environment and its files.
#include <string>

#include "app/interpreter_path_win32.h"
#include "app/program_search.h"
#include "app/wide_text_win32.h"
#include "core/win32.h"

namespace {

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
