// Process start-up on Windows: everything read from the system before the core library starts,
// the user default locale's regional formats included.
#include <string>

#include "core/arguments.h"
#include "core/codepage.h"
#include "core/locale.h"
#include "core/process.h"
#include "core/win32.h"

namespace {

// The process command line as UTF-8. Its ANSI form (GetCommandLineA) would turn every character
// the ANSI code page lacks into another, often "?", which the interpreter takes for a wildcard.
std::string CommandLineUtf8() {
  const wchar_t* line = GetCommandLineW();
  int size = WideCharToMultiByte(CP_UTF8, 0, line, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return std::string();
  std::string utf8(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, line, -1, utf8.data(), size, nullptr, nullptr);
  utf8.pop_back();  // the NUL
  return utf8;
}

}  // namespace

void ProcessStartup() {
  // GetModuleFileNameA fills at most 260 bytes and reports how many it wrote (the path is cut,
  // not failed, when it is longer).
  char modulePath[260];
  DWORD pathLength = GetModuleFileNameA(nullptr, modulePath, sizeof modulePath);
  if (pathLength > sizeof modulePath) pathLength = sizeof modulePath;
  SplitCommandLine(CommandLineUtf8(), std::string_view(modulePath, pathLength));

  StdInputHandle = GetStdHandle(STD_INPUT_HANDLE);
  StdOutputHandle = GetStdHandle(STD_OUTPUT_HANDLE);
  StdErrorHandle = GetStdHandle(STD_ERROR_HANDLE);
  AnsiCodePage = GetACP();
  OemCodePage = GetOEMCP();
  ConsoleOutputCodePage = GetConsoleOutputCP();
  LoadRegionalFormats(RegionalFormats, GetUserDefaultLCID());
}
