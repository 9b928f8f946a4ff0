// A command for the runner's tests: it carries out its arguments in order.
//
//   out:HEX        writes the bytes to standard output       err:HEX   the same, standard error
//   pattern:N      writes N bytes of the test pattern to standard output, in 65536-byte writes
//   lines:N        writes the lines "1" to "N", each with CR LF, one write a line
//   repeat:N:HEX   writes N bytes of the bytes HEX over and over, in 65536-byte writes
//   cmdline        writes its own command line (GetCommandLineA) to standard output
//   pad:ANY        does nothing: it makes a command line as long as a test needs
//   cat            copies standard input to standard output until its end
//   sleep:MS       waits MS milliseconds
//   touch:PATH     makes the file PATH (empty), or fails with exit code 203
//   waitfor:PATH   waits until the file PATH exists (a test's signal), or fails with exit code 204
//                  after 60 s
//   open:PATH      opens the file PATH for reading, sharing it with everyone, and writes
//                  "opened\r\n" or "error N\r\n" (GetLastError) to standard output
//   spawn:ARGS     starts emit.exe again with ARGS (commas become blanks), inheriting the standard
//                  handles, and does not wait for it
//   console:HEX    writes the bytes to the console of the process that started its parent (chronex,
//                  when the interpreter runs emit.exe), as a command that reads that console echoes
//                  what is typed there; fails with exit code 205 when it cannot
//   above:N:HEX    the same, written from the start of the row N rows above the cursor's, as a
//                  progress display redraws its lines (the cursor then stays after the bytes)
//   exit:N         ends with exit code N (0 to 4294967295)
//
// The pattern is made of 65536-byte blocks: the block's number (4 bytes, little-endian), then
// bytes of a fixed pseudo-random sequence (x = x * 1103515245 + 12345 from x = 1, the top 8 bits
// of each x), so that a lost, doubled or reordered piece shows. harness.py builds the same bytes.
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Write(DWORD which, const char* data, size_t size) {
  HANDLE handle = GetStdHandle(which);
  while (size > 0) {
    DWORD written = 0;
    if (!WriteFile(handle, data, static_cast<DWORD>(size), &written, nullptr)) ExitProcess(200);
    data += written;
    size -= written;
  }
}

std::string FromHex(const char* hex) {
  std::string out;
  for (size_t i = 0; hex[i] && hex[i + 1]; i += 2) {
    char pair[3] = {hex[i], hex[i + 1], 0};
    out.push_back(static_cast<char>(std::strtoul(pair, nullptr, 16)));
  }
  return out;
}

void WritePattern(unsigned long long total) {
  static char block[65536];
  unsigned x = 1;
  for (size_t i = 4; i < sizeof block; ++i) {
    x = x * 1103515245u + 12345u;
    block[i] = static_cast<char>(x >> 24);
  }
  for (unsigned number = 0; total > 0; ++number) {
    std::memcpy(block, &number, 4);
    size_t size = total < sizeof block ? static_cast<size_t>(total) : sizeof block;
    Write(STD_OUTPUT_HANDLE, block, size);
    total -= size;
  }
}

void WriteLines(unsigned long count) {
  char line[16];
  for (unsigned long i = 1; i <= count; ++i) {
    int size = std::snprintf(line, sizeof line, "%lu\r\n", i);
    Write(STD_OUTPUT_HANDLE, line, static_cast<size_t>(size));
  }
}

void WriteRepeated(unsigned long long total, const std::string& unit) {
  if (unit.empty()) return;
  static char block[65536 + 64];
  std::string filled;
  while (filled.size() < 65536 + unit.size()) filled += unit;
  std::memcpy(block, filled.data(), 65536 + unit.size());
  // Each write begins where the unit does: 65536 bytes rounded down to whole units.
  size_t step = 65536 - 65536 % unit.size();
  while (total > 0) {
    size_t size = total < step ? static_cast<size_t>(total) : step;
    Write(STD_OUTPUT_HANDLE, block, size);
    total -= size;
  }
}

void Cat() {
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), chunk, sizeof chunk, &got, nullptr) && got > 0) {
    Write(STD_OUTPUT_HANDLE, chunk, got);
  }
}

void Spawn(const char* args) {
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string line = std::string("\"") + self + "\" " + args;
  for (char& c : line) {
    if (c == ',') c = ' ';
  }
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &process)) {
    ExitProcess(201);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

DWORD ParentOf(DWORD process) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof entry;
  DWORD parent = 0;
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == process) parent = entry.th32ParentProcessID;
  }
  CloseHandle(snapshot);
  return parent;
}

// The interpreter runs without a console (CREATE_NO_WINDOW), and a read of chronex's console
// through the inherited handle never returns under Wine: the echo is written from here instead,
// through the console's own output, where a reading command's echo would go.
void WriteToStarterConsole(const std::string& bytes, SHORT rowsUp = -1) {
  // Attaching and freeing a console replaces the standard handles: the actions after this one
  // write into the pipe as before.
  HANDLE standard[3] = {GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE),
                        GetStdHandle(STD_ERROR_HANDLE)};
  FreeConsole();
  if (!AttachConsole(ParentOf(ParentOf(GetCurrentProcessId())))) ExitProcess(205);
  HANDLE console =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD written = 0;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (console != INVALID_HANDLE_VALUE && rowsUp >= 0 &&
      (!GetConsoleScreenBufferInfo(console, &info) ||
       !SetConsoleCursorPosition(console,
                                 COORD{0, static_cast<SHORT>(info.dwCursorPosition.Y - rowsUp)}))) {
    ExitProcess(205);
  }
  if (console == INVALID_HANDLE_VALUE ||
      !WriteConsoleA(console, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
    ExitProcess(205);
  }
  CloseHandle(console);
  FreeConsole();
  SetStdHandle(STD_INPUT_HANDLE, standard[0]);
  SetStdHandle(STD_OUTPUT_HANDLE, standard[1]);
  SetStdHandle(STD_ERROR_HANDLE, standard[2]);
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    const char* colon = std::strchr(arg, ':');
    std::string verb = colon ? std::string(arg, colon - arg) : std::string(arg);
    const char* value = colon ? colon + 1 : "";
    if (verb == "out") {
      std::string bytes = FromHex(value);
      Write(STD_OUTPUT_HANDLE, bytes.data(), bytes.size());
    } else if (verb == "err") {
      std::string bytes = FromHex(value);
      Write(STD_ERROR_HANDLE, bytes.data(), bytes.size());
    } else if (verb == "pattern") {
      WritePattern(std::strtoull(value, nullptr, 10));
    } else if (verb == "repeat") {
      const char* hex = std::strchr(value, ':');
      WriteRepeated(std::strtoull(value, nullptr, 10), FromHex(hex ? hex + 1 : ""));
    } else if (verb == "lines") {
      WriteLines(std::strtoul(value, nullptr, 10));
    } else if (verb == "cmdline") {
      const char* line = GetCommandLineA();
      Write(STD_OUTPUT_HANDLE, line, std::strlen(line));
    } else if (verb == "pad") {
      // only there to lengthen the command line
    } else if (verb == "cat") {
      Cat();
    } else if (verb == "sleep") {
      Sleep(std::strtoul(value, nullptr, 10));
    } else if (verb == "touch") {
      HANDLE file = CreateFileA(value, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
      if (file == INVALID_HANDLE_VALUE) return 203;
      CloseHandle(file);
    } else if (verb == "waitfor") {
      // Polled: the file is made by the test, on the Linux side, when it has seen what it waits
      // for; 60 s is far beyond any such wait, and keeps a failed test from leaving it behind.
      DWORD waited = 0;
      while (GetFileAttributesA(value) == INVALID_FILE_ATTRIBUTES) {
        if (waited >= 60000) return 204;
        Sleep(10);
        waited += 10;
      }
    } else if (verb == "open") {
      HANDLE file =
          CreateFileA(value, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      DWORD error = GetLastError();
      char said[32];
      int size = file != INVALID_HANDLE_VALUE
                     ? std::snprintf(said, sizeof said, "opened\r\n")
                     : std::snprintf(said, sizeof said, "error %lu\r\n", error);
      if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
      Write(STD_OUTPUT_HANDLE, said, static_cast<size_t>(size));
    } else if (verb == "spawn") {
      Spawn(value);
    } else if (verb == "console") {
      WriteToStarterConsole(FromHex(value));
    } else if (verb == "above") {
      const char* hex = std::strchr(value, ':');
      WriteToStarterConsole(FromHex(hex ? hex + 1 : ""),
                            static_cast<SHORT>(std::strtoul(value, nullptr, 10)));
    } else if (verb == "exit") {
      ExitProcess(std::strtoul(value, nullptr, 10));
    } else {
      return 202;
    }
  }
  return 0;
}
