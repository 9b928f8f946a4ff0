// The program search's answers from this system: its environment and its files.
#include <string>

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

// The system folder (as a 32-bit process names it) and the name of the native one, when the
// interpreter chronex starts is the native one: the Sysnative alias holds its cmd.exe, as
// InterpreterPath finds it. Empty texts otherwise.
void SystemFolders(std::string* systemFolder, std::string* nativeFolder) {
  wchar_t folder[MAX_PATH];
  UINT length = GetSystemWindowsDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;
  std::wstring native(folder, length);
  if (native.back() != L'\\') native += L'\\';
  native += L"Sysnative";
  if (!IsFileW(native + L"\\cmd.exe")) return;
  length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;
  *systemFolder = Utf8FromWide(std::wstring(folder, length));
  *nativeFolder = Utf8FromWide(native);
}

}  // namespace

bool NamesProgramOnThisSystem(const TText& text, bool wow64) {
  std::string systemFolder, nativeFolder;
  if (wow64) SystemFolders(&systemFolder, &nativeFolder);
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
  return NamesProgram(text, ops);
}
