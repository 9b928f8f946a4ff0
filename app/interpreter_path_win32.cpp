// Finding the interpreter that runs the command.
#include "app/interpreter_path_win32.h"

#include "core/win32.h"

namespace {

// Whether this 32-bit process runs under WOW64, on 64-bit Windows.
bool RunsUnderWow64() {
  BOOL wow64 = FALSE;
  return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

bool IsFile(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

std::wstring NativeInterpreterFolder() {
  if (!RunsUnderWow64()) return std::wstring();
  // WOW64 names the native System32 "Sysnative" for 32-bit processes.
  wchar_t windowsDirectory[MAX_PATH];
  UINT length = GetSystemWindowsDirectoryW(windowsDirectory, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return std::wstring();
  std::wstring native(windowsDirectory, length);
  if (native.back() != L'\\') native += L'\\';  // a Windows folder at a drive's root
  native += L"Sysnative";
  return IsFile(native + L"\\cmd.exe") ? native : std::wstring();
}

std::wstring InterpreterPath() {
  std::wstring native = NativeInterpreterFolder();
  if (!native.empty()) return native + L"\\cmd.exe";
  wchar_t systemDirectory[MAX_PATH];
  UINT length = GetSystemDirectoryW(systemDirectory, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return std::wstring();
  return std::wstring(systemDirectory, length) + L"\\cmd.exe";
}
