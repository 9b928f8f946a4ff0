// The end-to-end tests' launcher: starts a program with an exact, raw command line, which
// `wine prog args` cannot give (it quotes arguments by rules of its own), and returns the
// program's exit code.
//
//   launch.exe -cmdfile FILE [-app PATH] [-stdout FILE] [-stderr FILE] [-conscp N]
//              [-timeout MS] [-time 1] [-wide 1] [-utf8 1] [-killwhen FILE] [-codefile FILE]
//              [-ctrlc 1] [-heldpipe FILE]
//
// FILE holds the command line's bytes as they are (ANSI, or UTF-8 with -utf8 1). -app passes a
// separate application name to CreateProcessA. -stdout hands the program a new file as its
// standard output, -stderr as its standard error. -conscp sets the console's output code page
// first (only when the launcher has a console). The child inherits the launcher's standard handles
// otherwise. Exit code 250 + a message on stderr when the launch itself fails; 251 when -timeout
// passes before the program ends (it is then killed).
// -stderr naming the same FILE as -stdout sends both streams into that one file, in order.
// -time 1 writes "elapsed=SECONDS" on stderr at the end: from just before CreateProcessA to the
// program's end, which leaves out the start of Wine itself (the benchmark's measure).
// -wide 1 starts the program with CreateProcessW, the line and the application name converted
// from the ANSI code page: Wine's CreateProcessA refuses a line of 32,767 characters or more (as
// Windows does); its CreateProcessW starts the program all the same, with the line cut to 32,766.
// -utf8 1 takes FILE (and -app) as UTF-8 and starts the program with CreateProcessW: a command
// line of characters that no ANSI code page holds, as a Unicode console or a shortcut gives it.
// -killwhen ends the program by TerminateProcess (exit code 252) as soon as FILE exists.
// -codefile writes the program's whole 32-bit exit code there in decimal (the launcher's own exit
// code reaches Linux cut to 8 bits), all at once: the file appears only whole. -ctrlc 1 keeps the
// launcher running through a Ctrl+C meant for the program (a handler that returns TRUE; the flag
// that ignores Ctrl+C would be passed on to the program). -heldpipe gives the program the write end
// of a pipe of the launcher's own, inheritable but none of its standard handles, as a parent that
// reads a log to its end does; once the program has ended, FILE gets "held" when some process
// still holds that end 5 s later, and "free" as soon as none does.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/e2e/cmdfile.h"

namespace {

int Fail(const char* what) {
  std::fprintf(stderr, "launch: %s failed, error %lu\n", what, GetLastError());
  return 250;
}

// The bytes, in this code page, as UTF-16, NUL-ended.
std::wstring Widened(const std::string& bytes, UINT codePage) {
  int length = static_cast<int>(bytes.size());
  int size = MultiByteToWideChar(codePage, 0, bytes.data(), length, nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), length, wide.data(), size);
  return wide;
}

BOOL WINAPI KeepRunning(DWORD) { return TRUE; }

// Opens a new file that the program inherits.
HANDLE InheritedFile(const char* path) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  return CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Whether a process still holds the pipe's write end, waiting up to 5 s for the last to let go.
bool PipeHeld(HANDLE readEnd) {
  for (int waited = 0; waited < 5000; waited += 20) {
    DWORD available = 0;
    if (!PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr) &&
        GetLastError() == ERROR_BROKEN_PIPE) {
      return false;
    }
    Sleep(20);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const char* cmdFile = nullptr;
  const char* app = nullptr;
  const char* stdoutFile = nullptr;
  const char* stderrFile = nullptr;
  const char* killWhen = nullptr;
  const char* codeFile = nullptr;
  const char* heldPipeFile = nullptr;
  unsigned consoleCodePage = 0;
  DWORD timeout = INFINITE;
  bool timed = false;
  bool wide = false;
  bool utf8 = false;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "-cmdfile"))
      cmdFile = argv[i + 1];
    else if (!std::strcmp(argv[i], "-app"))
      app = argv[i + 1];
    else if (!std::strcmp(argv[i], "-stdout"))
      stdoutFile = argv[i + 1];
    else if (!std::strcmp(argv[i], "-stderr"))
      stderrFile = argv[i + 1];
    else if (!std::strcmp(argv[i], "-killwhen"))
      killWhen = argv[i + 1];
    else if (!std::strcmp(argv[i], "-codefile"))
      codeFile = argv[i + 1];
    else if (!std::strcmp(argv[i], "-heldpipe"))
      heldPipeFile = argv[i + 1];
    else if (!std::strcmp(argv[i], "-ctrlc") && !std::strcmp(argv[i + 1], "1"))
      SetConsoleCtrlHandler(KeepRunning, TRUE);
    else if (!std::strcmp(argv[i], "-conscp"))
      consoleCodePage = std::strtoul(argv[i + 1], 0, 10);
    else if (!std::strcmp(argv[i], "-timeout"))
      timeout = std::strtoul(argv[i + 1], 0, 10);
    else if (!std::strcmp(argv[i], "-time"))
      timed = !std::strcmp(argv[i + 1], "1");
    else if (!std::strcmp(argv[i], "-wide"))
      wide = !std::strcmp(argv[i + 1], "1");
    else if (!std::strcmp(argv[i], "-utf8"))
      utf8 = !std::strcmp(argv[i + 1], "1");
  }
  if (utf8) wide = true;
  std::string commandLine;
  if (!cmdFile || !ReadWholeFile(cmdFile, &commandLine)) {
    std::fprintf(stderr, "launch: no -cmdfile, or it cannot be read\n");
    return 250;
  }

  if (consoleCodePage != 0 && !SetConsoleOutputCP(consoleCodePage))
    return Fail("SetConsoleOutputCP");

  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  for (HANDLE* h : {&startup.hStdInput, &startup.hStdOutput, &startup.hStdError}) {
    SetHandleInformation(*h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  }
  HANDLE file = INVALID_HANDLE_VALUE;
  if (stdoutFile) {
    file = InheritedFile(stdoutFile);
    if (file == INVALID_HANDLE_VALUE) return Fail("CreateFileA");
    startup.hStdOutput = file;
  }
  HANDLE errorFile = INVALID_HANDLE_VALUE;
  if (stderrFile && stdoutFile && !std::strcmp(stderrFile, stdoutFile)) {
    startup.hStdError = file;  // both streams into the one file, in the order written
  } else if (stderrFile) {
    errorFile = InheritedFile(stderrFile);
    if (errorFile == INVALID_HANDLE_VALUE) return Fail("CreateFileA");
    startup.hStdError = errorFile;
  }

  HANDLE heldRead = nullptr;
  HANDLE heldWrite = nullptr;
  if (heldPipeFile) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    if (!CreatePipe(&heldRead, &heldWrite, &inherit, 0)) return Fail("CreatePipe");
    SetHandleInformation(heldRead, HANDLE_FLAG_INHERIT, 0);
  }

  std::string buffer = commandLine;  // CreateProcessA may write into its command line
  UINT codePage = utf8 ? CP_UTF8 : CP_ACP;
  std::wstring wideBuffer = Widened(commandLine, codePage);
  std::wstring wideApp = app ? Widened(app, codePage) : std::wstring();
  LARGE_INTEGER frequency, began, ended;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&began);
  PROCESS_INFORMATION process = {};
  if (wide) {
    STARTUPINFOW startupW = {};
    startupW.cb = sizeof startupW;
    startupW.dwFlags = startup.dwFlags;
    startupW.hStdInput = startup.hStdInput;
    startupW.hStdOutput = startup.hStdOutput;
    startupW.hStdError = startup.hStdError;
    if (!CreateProcessW(app ? wideApp.c_str() : nullptr, wideBuffer.data(), nullptr, nullptr, TRUE,
                        0, nullptr, nullptr, &startupW, &process)) {
      return Fail("CreateProcessW");
    }
  } else if (!CreateProcessA(app, buffer.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                             &startup, &process)) {
    return Fail("CreateProcessA");
  }
  CloseHandle(process.hThread);
  if (heldWrite) CloseHandle(heldWrite);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  if (errorFile != INVALID_HANDLE_VALUE) CloseHandle(errorFile);
  if (killWhen) {
    while (WaitForSingleObject(process.hProcess, 20) == WAIT_TIMEOUT) {
      if (GetFileAttributesA(killWhen) != INVALID_FILE_ATTRIBUTES) {
        TerminateProcess(process.hProcess, 252);
        break;
      }
    }
  }
  if (WaitForSingleObject(process.hProcess, timeout) == WAIT_TIMEOUT) {
    TerminateProcess(process.hProcess, 251);
    std::fprintf(stderr, "launch: time-out, program killed\n");
    return 251;
  }
  QueryPerformanceCounter(&ended);
  if (timed) {
    std::fprintf(stderr, "elapsed=%.6f\n",
                 static_cast<double>(ended.QuadPart - began.QuadPart) / frequency.QuadPart);
  }
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  if (codeFile) {
    // Written beside it, then renamed: a test that waits for the file never reads half of it.
    std::string part = std::string(codeFile) + ".part";
    FILE* f = std::fopen(part.c_str(), "w");
    if (!f) return Fail("fopen");
    std::fprintf(f, "%lu", code);
    std::fclose(f);
    if (!MoveFileExA(part.c_str(), codeFile, MOVEFILE_REPLACE_EXISTING)) return Fail("MoveFileExA");
  }
  CloseHandle(process.hProcess);
  if (heldPipeFile) {
    FILE* f = std::fopen(heldPipeFile, "w");
    if (!f) return Fail("fopen");
    std::fputs(PipeHeld(heldRead) ? "held" : "free", f);
    std::fclose(f);
  }
  return static_cast<int>(code);
}
