// The command runner's Windows side: the system's CMD.EXE started with its output in a named pipe
// of its own, the pipe read overlapped while the interpreter runs, so that the one thread wakes
// the moment data arrives or the interpreter ends, then the pipe's last bytes read without waiting.
// The loop writes nothing and waits for no write: what it reads goes into the capture store, and
// the output writer (output_writer_win32.cpp) takes it on from there.
#include <algorithm>
#include <new>
#include <string>

#include "app/command_job.h"
#include "app/interrupt.h"
#include "app/runner.h"
#include "app/unguessable_win32.h"
#include "core/codepage.h"
#include "core/process.h"
#include "core/win32.h"

namespace {

/// A HANDLE closed when its holder goes; NULL and INVALID_HANDLE_VALUE hold nothing.
class TOwnedHandle {
 public:
  explicit TOwnedHandle(HANDLE handle = nullptr) : Handle(handle) {}
  ~TOwnedHandle() { Close(); }
  TOwnedHandle(const TOwnedHandle&) = delete;
  TOwnedHandle& operator=(const TOwnedHandle&) = delete;

  HANDLE Get() const { return Handle; }
  bool Valid() const { return Handle != nullptr && Handle != INVALID_HANDLE_VALUE; }
  void Close() {
    if (Valid()) CloseHandle(Handle);
    Handle = nullptr;
  }
  void Reset(HANDLE handle) {
    Close();
    Handle = handle;
  }

 private:
  HANDLE Handle;
};

/// Keeps one of the tool's own handles out of the processes it starts while the holder lives: its
/// inherit flag is cleared, and set again when the holder goes. Holds nothing for a handle that
/// was not inheritable (or is none).
class TInheritanceWithheld {
 public:
  explicit TInheritanceWithheld(HANDLE handle) {
    DWORD flags = 0;
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE &&
        GetHandleInformation(handle, &flags) && (flags & HANDLE_FLAG_INHERIT) != 0 &&
        SetHandleInformation(handle, HANDLE_FLAG_INHERIT, 0)) {
      Handle = handle;
    }
  }
  ~TInheritanceWithheld() {
    if (Handle != nullptr) SetHandleInformation(Handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  }
  TInheritanceWithheld(const TInheritanceWithheld&) = delete;
  TInheritanceWithheld& operator=(const TInheritanceWithheld&) = delete;

 private:
  HANDLE Handle = nullptr;
};

// The pipe's buffer sizes. Windows holds a writer to them, so the command waits in its writes
// while the pipe is full: hence the read kept pending at all times.
constexpr DWORD PipeBufferSize = 1024;

// At most this many reads once the interpreter has ended: the bytes it left in the pipe, and what
// processes it started have written meanwhile; anything later is not waited for.
constexpr int FinalReads = 250;

// Where every read goes, to be appended to the capture store (the copy costs far less than the
// read). Static, so that draining after memory has run out needs none; one run at a time, whose
// capture alone reads the pipe.
char ReadArea[65536];

// How many names a new pipe may try: another name than the one taken is as unguessable.
constexpr int PipeNameTries = 4;

/// The step of a start that failed and the system's error code; no step when none failed.
struct TStepFailureRec {
  const char* Step = nullptr;
  DWORD Error = 0;
};

TStepFailureRec StepFailed(const char* step, DWORD error) { return TStepFailureRec{step, error}; }

TRunResultRec FailedStart(const TStepFailureRec& failure, int32_t commandExitStatus) {
  TRunResultRec result;
  result.CommandExitStatus = commandExitStatus;
  result.ErrorCode = failure.Error;
  result.FailedStep = AnsiText(failure.Step);
  return result;
}

// A start that failed once the interruption was armed (or may have been): disarmed, with what
// interrupted it, if anything did (the handler took that event, so it is reported).
TRunResultRec DisarmedAfter(TRunResultRec failed) {
  failed.InterruptedBy = AnsiText(DisarmInterrupt());
  return failed;
}

/// One overlapped read kept pending on the tool's end of the pipe, into ReadArea.
struct TPipeReaderRec {
  HANDLE Pipe = nullptr;
  OVERLAPPED Overlapped = {};
  bool Pending = false;
  /// Every process holding the command's end has closed it: nothing more can come.
  bool Broken = false;
  TCaptureFeedRec* Captured = nullptr;
};

void Account(TPipeReaderRec& reader, DWORD count) {
  if (count > 0) FeedCaptured(*reader.Captured, std::string_view(ReadArea, count));
}

enum class TReadStart { Completed, Pending, Broken, Failed };

// Starts a read of at most `wanted` bytes (and at most ReadArea's size). A read that completes
// at once is accounted here.
TReadStart StartRead(TPipeReaderRec& reader, DWORD wanted) {
  DWORD size = std::min<DWORD>(wanted, sizeof ReadArea);
  if (ReadFile(reader.Pipe, ReadArea, size, nullptr, &reader.Overlapped)) {
    DWORD count = 0;
    GetOverlappedResult(reader.Pipe, &reader.Overlapped, &count, FALSE);
    Account(reader, count);
    return TReadStart::Completed;
  }
  switch (GetLastError()) {
    case ERROR_IO_PENDING:
      reader.Pending = true;
      return TReadStart::Pending;
    case ERROR_BROKEN_PIPE:
      reader.Broken = true;
      return TReadStart::Broken;
    default:
      return TReadStart::Failed;
  }
}

// Takes the result of the pending read; wait says whether to wait for it. False when the read
// failed (Broken set when the failure is the pipe's end).
bool FinishRead(TPipeReaderRec& reader, bool wait) {
  DWORD count = 0;
  bool ok = GetOverlappedResult(reader.Pipe, &reader.Overlapped, &count, wait ? TRUE : FALSE);
  if (!ok && GetLastError() == ERROR_BROKEN_PIPE) reader.Broken = true;
  reader.Pending = false;
  Account(reader, count);
  return ok;
}

// Reads what the pipe holds, at most maxReads times, each for what PeekNamedPipe reports, so
// that no read waits.
void ReadAvailable(TPipeReaderRec& reader, int maxReads) {
  for (int i = 0; i < maxReads; ++i) {
    DWORD available = 0;
    if (!PeekNamedPipe(reader.Pipe, nullptr, 0, nullptr, &available, nullptr) || available == 0) {
      return;
    }
    if (StartRead(reader, available) == TReadStart::Pending) FinishRead(reader, true);
  }
}

// Waits up to `milliseconds` for the interpreter's end or an interruption (the event, when there
// is one): WAIT_OBJECT_0 for either, WAIT_TIMEOUT, or WAIT_FAILED.
DWORD WaitForEnd(HANDLE process, HANDLE interrupt, DWORD milliseconds) {
  HANDLE waits[2] = {process, interrupt};
  DWORD result = WaitForMultipleObjects(interrupt != nullptr ? 2 : 1, waits, FALSE, milliseconds);
  return result == WAIT_OBJECT_0 + 1 ? WAIT_OBJECT_0 : result;
}

// Collects the output until the interpreter has ended, or until an interruption, which ends the
// command's tree; then empties the pipe.
void Collect(TPipeReaderRec& reader, HANDLE process, HANDLE interrupt, TCommandJob& job) {
  for (;;) {
    DWORD result;
    if (!reader.Pending && !reader.Broken) {
      TReadStart start = StartRead(reader, MAXDWORD);
      if (start == TReadStart::Completed || start == TReadStart::Failed) {
        // After a read that completed at once, only a look at the process, then the next read;
        // after a failed one, a short wait before trying again.
        result = WaitForEnd(process, interrupt, start == TReadStart::Completed ? 0 : 10);
        if (result == WAIT_TIMEOUT) continue;
        break;
      }
    }
    if (reader.Pending) {
      // The process comes first: were the pipe first, a process the interpreter started that
      // writes without pause would keep the end from being seen.
      HANDLE waits[3] = {process, reader.Overlapped.hEvent, interrupt};
      result = WaitForMultipleObjects(interrupt != nullptr ? 3 : 2, waits, FALSE, INFINITE);
    } else {
      result = WaitForEnd(process, interrupt, INFINITE);  // the pipe has ended
    }
    if (result != WAIT_OBJECT_0 + 1) break;
    if (!FinishRead(reader, false) && !reader.Broken &&
        WaitForEnd(process, interrupt, 10) != WAIT_TIMEOUT) {
      break;  // a failed read, then a short wait as above
    }
  }
  // Here the process has ended, or the run was interrupted (or, with valid handles never, a wait
  // failed: ending the run beats a loop that spins). Nothing of an interrupted tree writes again.
  if (interrupt != nullptr && WaitForSingleObject(interrupt, 0) == WAIT_OBJECT_0) {
    job.EndTree(process, InterruptExitCode);
  }
  if (reader.Pending) {
    // A process the interpreter started may hold the pipe open for long; what the read got
    // before the cancel is kept.
    CancelIoEx(reader.Pipe, &reader.Overlapped);
    FinishRead(reader, true);
  }
  if (!reader.Broken) ReadAvailable(reader, FinalReads);
}

// Whether this 32-bit process runs under WOW64, on 64-bit Windows. Looked up at run time: the
// call is missing from the oldest 32-bit systems, which have no WOW64.
bool RunsUnderWow64() {
  using TIsWow64Process = BOOL(WINAPI*)(HANDLE, PBOOL);
  auto isWow64Process = SystemFunction<TIsWow64Process>(L"kernel32.dll", "IsWow64Process");
  if (isWow64Process == nullptr) return false;
  BOOL wow64 = FALSE;
  return isWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

bool IsFile(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The full path of the interpreter that runs the command: the one a CMD prompt of the system
// would be. Under WOW64 the system directory is the 32-bit one, whose cmd.exe would run the
// command as a 32-bit process sees the system (x86, Program Files (x86), the 32-bit registry
// view, nothing that lives only in the native System32); WOW64 names the native System32
// "Sysnative" for 32-bit processes. When that file is not there (a WOW64 without the alias),
// the system directory's cmd.exe. Empty, with the error set, when no folder can be read.
std::wstring InterpreterPath() {
  if (RunsUnderWow64()) {
    wchar_t windowsDirectory[MAX_PATH];
    UINT length = GetSystemWindowsDirectoryW(windowsDirectory, MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
      std::wstring native(windowsDirectory, length);
      if (native.back() != L'\\') native += L'\\';  // a Windows folder at a drive's root
      native += L"Sysnative\\cmd.exe";
      if (IsFile(native)) return native;
    }
  }
  wchar_t systemDirectory[MAX_PATH];
  UINT length = GetSystemDirectoryW(systemDirectory, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return std::wstring();
  return std::wstring(systemDirectory, length) + L"\\cmd.exe";
}

std::wstring WideText(const TText& text) {
  if (text.Empty()) return std::wstring();
  uint32_t codePage = ResolveCodePage(text.CodePage);
  int length = static_cast<int>(text.Length());
  int wide = MultiByteToWideChar(codePage, MultiByteFlagsFor(codePage), text.Bytes.data(), length,
                                 nullptr, 0);
  if (wide <= 0) return std::wstring();
  std::wstring result(wide, L'\0');
  MultiByteToWideChar(codePage, MultiByteFlagsFor(codePage), text.Bytes.data(), length,
                      result.data(), wide);
  return result;
}

// Whether a quoted command names an existing file (relative to the current directory), which
// CMD.EXE must then run with its quotes on.
bool NamesFile(const TText& path) { return !path.Empty() && IsFile(WideText(path)); }

// The interpreter's command line, in a buffer of the tool's own, NUL-ended, since CreateProcessW
// may write into it.
TStepFailureRec ProcessCommandLine(const TText& commandLine, std::wstring* line) {
  *line = WideText(InterpreterCommandLine(commandLine, NamesFile));
  if (line->empty()) return StepFailed("MultiByteToWideChar", GetLastError());
  // Windows refuses a longer line with this error; Wine starts the process with the line cut to
  // the limit, which would run another command than the one reported. Refused here either way.
  if (line->size() > ProcessCommandLineLimit) {
    return StepFailed("CreateProcessW", ERROR_FILENAME_EXCED_RANGE);
  }
  return TStepFailureRec{};
}

// The system's interpreter, by its full path: without one, CreateProcessW would look in the
// tool's folder and the current directory first, and run any CMD.EXE found there.
TStepFailureRec Interpreter(std::wstring* path) {
  *path = InterpreterPath();
  if (path->empty()) return StepFailed("GetSystemDirectoryW", GetLastError());
  return TStepFailureRec{};
}

/// The pipe of one run: the tool's end, read overlapped, the command's end, and the event of the
/// tool's reads.
struct TOutputPipeRec {
  TOwnedHandle ReadEnd;
  TOwnedHandle WriteEnd;
  TOwnedHandle ReadDone;
};

// Makes the pipe. One instance, and only if the name is new: a pipe someone else made under the
// name is never joined, and the name's random part keeps anyone from taking it first.
TStepFailureRec OpenOutputPipe(TOutputPipeRec& pipe) {
  std::wstring pipeName;
  SECURITY_ATTRIBUTES notInherited = {sizeof notInherited, nullptr, FALSE};
  for (int attempt = 0; attempt < PipeNameTries && !pipe.ReadEnd.Valid(); ++attempt) {
    pipeName =
        L"\\\\.\\pipe\\chronex-" + std::to_wstring(GetCurrentProcessId()) + L"-" + UnguessableHex();
    pipe.ReadEnd.Reset(CreateNamedPipeW(
        pipeName.c_str(),
        PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
        PipeBufferSize, PipeBufferSize, 0, &notInherited));
    if (!pipe.ReadEnd.Valid() && GetLastError() != ERROR_ACCESS_DENIED &&
        GetLastError() != ERROR_PIPE_BUSY) {
      break;  // not a name taken: another name would fail the same way
    }
  }
  if (!pipe.ReadEnd.Valid()) return StepFailed("CreateNamedPipeW", GetLastError());

  // The command's end: inherited, synchronous; FILE_READ_ATTRIBUTES lets the command ask what
  // its standard output is.
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  pipe.WriteEnd.Reset(CreateFileW(pipeName.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES, 0,
                                  &inherited, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!pipe.WriteEnd.Valid()) return StepFailed("CreateFileW", GetLastError());

  pipe.ReadDone.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!pipe.ReadDone.Valid()) return StepFailed("CreateEventW", GetLastError());
  return TStepFailureRec{};
}

// Starts the interpreter with the pipe's write end as its standard output and error, and the
// tool's standard input, in the job when there is one; closes the write end in the tool. A run
// interrupted before the interpreter is let run (the event `interrupt` is set) never runs it.
TStepFailureRec StartInterpreter(const std::wstring& interpreter, std::wstring& commandLine,
                                 TOutputPipeRec& pipe, TCommandJob& job, HANDLE interrupt,
                                 TOwnedHandle& process, TOwnedHandle& thread) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = StdInputHandle;
  startup.hStdOutput = pipe.WriteEnd.Get();
  startup.hStdError = pipe.WriteEnd.Get();
  SECURITY_ATTRIBUTES processAttributes = {sizeof processAttributes, nullptr, FALSE};
  SECURITY_ATTRIBUTES threadAttributes = {sizeof threadAttributes, nullptr, FALSE};
  PROCESS_INFORMATION started = {};
  // Started suspended when there is a job, so that it is in the job before it starts anything.
  DWORD creationFlags = CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT | NORMAL_PRIORITY_CLASS |
                        (job.Held() ? CREATE_SUSPENDED : 0);
  BOOL ok;
  DWORD startError;
  {
    // The command's output goes only into the pipe. The tool's own standard output and error,
    // inherited, would be held open by any process the command leaves running, and whoever reads
    // the tool's output would wait for that process's end. Its standard input stays inheritable:
    // that is the command's too.
    TInheritanceWithheld output(StdOutputHandle != StdInputHandle ? StdOutputHandle : nullptr);
    TInheritanceWithheld error(StdErrorHandle != StdInputHandle ? StdErrorHandle : nullptr);
    ok = CreateProcessW(interpreter.c_str(), commandLine.data(), &processAttributes,
                        &threadAttributes, TRUE, creationFlags, nullptr, nullptr, &startup,
                        &started);
    startError = GetLastError();
  }
  // Only the command may hold its end now, so that the pipe ends when the command's side is done.
  pipe.WriteEnd.Close();
  if (!ok) return StepFailed("CreateProcessW", startError);
  process.Reset(started.hProcess);
  thread.Reset(started.hThread);
#ifdef CHRONEX_START_PAUSE
  Sleep(CHRONEX_START_PAUSE);  // a test build: the interpreter made, not yet let run
#endif
  if (DWORD error = job.Admit(process.Get(), thread.Get(), interrupt)) {
    return StepFailed("ResumeThread", error);
  }
  return TStepFailureRec{};
}

// What the run gave, once the collection is over. `ended` is false for an interrupted
// interpreter that the system had not finished ending within the wait.
TRunResultRec RunResult(TPipeReaderRec& reader, HANDLE process, const char* interruptedBy,
                        bool ended, int32_t commandExitStatus) {
  TRunResultRec result;
  result.Started = true;
  // The end is the signalled process handle, so an exit code of 259 (STILL_ACTIVE) is a status
  // like any other here. An interpreter the system has not finished ending within the wait has
  // been ended all the same: its status is the interruption's, never STILL_ACTIVE.
  DWORD exitCode = 0;
  if (!ended) {
    result.CommandExitStatus = static_cast<int32_t>(InterruptExitCode);
  } else {
    result.CommandExitStatus =
        GetExitCodeProcess(process, &exitCode) ? static_cast<int32_t>(exitCode) : commandExitStatus;
  }
  // The writer only reads the store: its counts, the capture's own, do not change any more.
  const TCaptureStoreRec& captured = reader.Captured->Store;
  result.OutputCut = captured.Cut != TCaptureCut::None;
  result.BytesKept = CapturedSize(captured);
  result.BytesDiscarded = captured.Discarded;
  result.InterruptedBy = AnsiText(interruptedBy);
  return result;
}

TRunResultRec StartAndCollect(const TText& commandLine, int32_t commandExitStatus,
                              TCaptureFeedRec& captured) {
  std::wstring processCommandLine;
  std::wstring interpreter;
  TOutputPipeRec pipe;
  TCommandJob job;
  TOwnedHandle process;
  TOwnedHandle thread;
  TStepFailureRec failure = ProcessCommandLine(commandLine, &processCommandLine);
  if (failure.Step == nullptr) failure = Interpreter(&interpreter);
  if (failure.Step == nullptr) failure = OpenOutputPipe(pipe);
  if (failure.Step != nullptr) return FailedStart(failure, commandExitStatus);

  // Armed before the interpreter exists: a Ctrl+C from here on ends the run with a report, and
  // one that comes before the interpreter runs keeps it from running at all (Admit).
  HANDLE interrupt = ArmInterrupt();
  failure =
      StartInterpreter(interpreter, processCommandLine, pipe, job, interrupt, process, thread);
  if (failure.Step != nullptr) return DisarmedAfter(FailedStart(failure, commandExitStatus));

  TPipeReaderRec reader;
  reader.Pipe = pipe.ReadEnd.Get();
  reader.Overlapped.hEvent = pipe.ReadDone.Get();
  reader.Captured = &captured;
  Collect(reader, process.Get(), interrupt, job);
  // An interruption that came as the interpreter ended still ends what it left running.
  const char* interruptedBy = DisarmInterrupt();
  bool ended = *interruptedBy == '\0' || job.EndTree(process.Get(), InterruptExitCode);
  return RunResult(reader, process.Get(), interruptedBy, ended, commandExitStatus);
}

}  // namespace

TRunResultRec RunCommandCaptured(const TText& commandLine, int32_t commandExitStatus,
                                 TCaptureFeedRec& captured) {
  // Only the start allocates, besides the capture store, which takes a refusal as the end of its
  // memory part: memory refused here is a start that failed.
  try {
    return StartAndCollect(commandLine, commandExitStatus, captured);
  } catch (const std::bad_alloc&) {
    return DisarmedAfter(
        FailedStart(StepFailed("memory", ERROR_NOT_ENOUGH_MEMORY), commandExitStatus));
  }
}

TRunResultRec RunCommandCaptured(const TText& commandLine, int32_t commandExitStatus,
                                 uint64_t captureLimit, uint64_t memoryBudget) {
  TCaptureFeedRec captured;
  captured.Store = NewCaptureStore(captureLimit, memoryBudget);
  TRunResultRec result = RunCommandCaptured(commandLine, commandExitStatus, captured);
  result.CapturedOutput = std::move(captured.Store);
  return result;
}

TText WindowsErrorMessage(uint32_t errorCode) {
  char* message = nullptr;
  DWORD length =
      FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                         FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
                     nullptr, errorCode, 0, reinterpret_cast<char*>(&message), 0, nullptr);
  std::string text(message != nullptr ? message : "", message != nullptr ? length : 0);
  if (message != nullptr) LocalFree(message);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\n')) {
    text.pop_back();
  }
  return AnsiText(text);
}
