// The command runner's Windows side: the system's CMD.EXE started with its output in a named pipe
// of its own, the pipe read overlapped while the interpreter runs, so that the main thread wakes
// the moment data arrives or the interpreter ends, then the pipe's last bytes read without waiting.
// The loop writes nothing and waits for no write: what it reads goes into the capture store, and
// the output writer (output_writer_win32.cpp) takes it on from there.
#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "app/command_job.h"
#include "app/interrupt.h"
#include "app/output_pipe_win32.h"
#include "app/owned_handle_win32.h"
#include "app/program_search.h"
#include "app/runner.h"
#include "core/codepage.h"
#include "core/process.h"
#include "core/win32.h"

namespace {

// At most this many reads once the interpreter has ended: the bytes it left in the pipe, and what
// processes it started have written meanwhile; anything later is not waited for.
constexpr int FinalReads = 250;

// Where every read goes, to be appended to the capture store (the copy costs far less than the
// read). Static, so that draining after memory has run out needs none; one run at a time, whose
// capture alone reads the pipe.
char ReadArea[65536];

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

// Whether this 32-bit process runs under WOW64, on 64-bit Windows.
bool RunsUnderWow64() {
  BOOL wow64 = FALSE;
  return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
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

// Whether a lone quoted command names a program, found as the interpreter will find it (which
// under WOW64 is the native one), which CMD.EXE must then run with its quotes on.
bool NamesProgram(const TText& text) { return NamesProgramOnThisSystem(text, RunsUnderWow64()); }

// The interpreter's command line, in a buffer of the tool's own, NUL-ended, since CreateProcessW
// may write into it.
TStepFailureRec ProcessCommandLine(const TText& commandLine, std::wstring* line) {
  *line = WideText(InterpreterCommandLine(commandLine, NamesProgram));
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

// Makes the output pipe (output_pipe_win32.cpp).
TStepFailureRec OutputPipe(TOutputPipeRec& pipe) {
  uint32_t error = 0;
  const char* step = OpenOutputPipe(pipe, &error);
  return step != nullptr ? StepFailed(step, error) : TStepFailureRec{};
}

#ifdef CHRONEX_START_PAUSE
// A test build's pause between the interpreter's creation and its start: until a Ctrl+C has come
// or the file that the environment variable CHRONEX_START_PAUSE_FILE names exists (the test's
// signal), polled; 60 s at most, so that a test that fails leaves nothing waiting.
void PauseBeforeStart(HANDLE interrupt) {
  wchar_t file[MAX_PATH] = L"";
  if (GetEnvironmentVariableW(L"CHRONEX_START_PAUSE_FILE", file, MAX_PATH) >= MAX_PATH) file[0] = 0;
  for (int waited = 0; waited < 60000; waited += 10) {
    if (interrupt == nullptr) {
      Sleep(10);
    } else if (WaitForSingleObject(interrupt, 10) == WAIT_OBJECT_0) {
      return;
    }
    if (file[0] != L'\0' && GetFileAttributesW(file) != INVALID_FILE_ATTRIBUTES) return;
  }
}
#endif

/// The handles the interpreter inherits, and no other handle of the tool: the pipe's write end
/// and the tool's standard input. Anything else the tool was given inheritable (a pipe its parent
/// reads to the end, say) would be held open by every process the command leaves running.
struct TInheritedHandlesRec {
  /// The interpreter's standard input: the tool's, or an inheritable copy of it.
  HANDLE Input = nullptr;
  /// The copy, when the tool's own was not inheritable; closed once the interpreter has started.
  TOwnedHandle InputCopy;
  HANDLE List[2] = {};
  DWORD Count = 0;
};

// A console handle of Windows 7 is a pseudo-handle (its two low bits set), which a handle list
// refuses; the interpreter reaches that console through its own all the same. Later systems'
// console handles are real ones.
bool IsConsolePseudoHandle(HANDLE handle) { return (reinterpret_cast<uintptr_t>(handle) & 3) == 3; }

void ChooseInheritedHandles(HANDLE writeEnd, TInheritedHandlesRec& handles) {
  handles.List[handles.Count++] = writeEnd;
  HANDLE input = StdInputHandle;
  handles.Input = input;
  if (input == nullptr || input == INVALID_HANDLE_VALUE || IsConsolePseudoHandle(input)) return;
  // A handle in the list must be inheritable; the tool's own stays as it is.
  DWORD flags = 0;
  if (!GetHandleInformation(input, &flags)) {
    handles.Input = nullptr;  // not a handle: the command gets no input, not a stray value
    return;
  }
  if ((flags & HANDLE_FLAG_INHERIT) == 0) {
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), input, GetCurrentProcess(), &copy, 0, TRUE,
                         DUPLICATE_SAME_ACCESS)) {
      handles.Input = nullptr;
      return;
    }
    handles.InputCopy.Reset(copy);
    handles.Input = copy;
  }
  // The same handle twice makes the list invalid; the write end is new, so never the input.
  if (handles.Input != writeEnd) handles.List[handles.Count++] = handles.Input;
}

/// A process attribute list holding one attribute, deleted when the holder goes.
class TAttributeList {
 public:
  TAttributeList() {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    Buffer.resize(size);
    List = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(Buffer.data());
    if (!InitializeProcThreadAttributeList(List, 1, 0, &size)) List = nullptr;
  }
  ~TAttributeList() {
    if (List != nullptr) DeleteProcThreadAttributeList(List);
  }
  TAttributeList(const TAttributeList&) = delete;
  TAttributeList& operator=(const TAttributeList&) = delete;

  /// nullptr when the list could not be made.
  LPPROC_THREAD_ATTRIBUTE_LIST Get() const { return List; }

 private:
  std::vector<char> Buffer;
  LPPROC_THREAD_ATTRIBUTE_LIST List = nullptr;
};

// Starts the interpreter with the pipe's write end as its standard output and error, and the
// tool's standard input, in the job when there is one; closes the write end in the tool. It
// inherits those handles and no other. A run interrupted before the interpreter is let run (the
// event `interrupt` is set) never runs it.
TStepFailureRec StartInterpreter(const std::wstring& interpreter, std::wstring& commandLine,
                                 TOutputPipeRec& pipe, TCommandJob& job, HANDLE interrupt,
                                 TOwnedHandle& process, TOwnedHandle& thread) {
  TInheritedHandlesRec inherited;
  ChooseInheritedHandles(pipe.WriteEnd.Get(), inherited);
  TAttributeList attributes;
  if (attributes.Get() == nullptr) {
    return StepFailed("InitializeProcThreadAttributeList", GetLastError());
  }
  if (!UpdateProcThreadAttribute(attributes.Get(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                 inherited.List, inherited.Count * sizeof(HANDLE), nullptr,
                                 nullptr)) {
    return StepFailed("UpdateProcThreadAttribute", GetLastError());
  }
  STARTUPINFOEXW startup = {};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = inherited.Input;
  startup.StartupInfo.hStdOutput = pipe.WriteEnd.Get();
  startup.StartupInfo.hStdError = pipe.WriteEnd.Get();
  startup.lpAttributeList = attributes.Get();
  SECURITY_ATTRIBUTES processAttributes = {sizeof processAttributes, nullptr, FALSE};
  SECURITY_ATTRIBUTES threadAttributes = {sizeof threadAttributes, nullptr, FALSE};
  PROCESS_INFORMATION started = {};
  // Started suspended when there is a job, so that it is in the job before it starts anything.
  DWORD creationFlags = CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT | NORMAL_PRIORITY_CLASS |
                        EXTENDED_STARTUPINFO_PRESENT | (job.Held() ? CREATE_SUSPENDED : 0);
  BOOL ok =
      CreateProcessW(interpreter.c_str(), commandLine.data(), &processAttributes, &threadAttributes,
                     TRUE, creationFlags, nullptr, nullptr, &startup.StartupInfo, &started);
  DWORD startError = GetLastError();
  // Only the command may hold its end now, so that the pipe ends when the command's side is done.
  pipe.WriteEnd.Close();
  inherited.InputCopy.Close();
  if (!ok) return StepFailed("CreateProcessW", startError);
  process.Reset(started.hProcess);
  thread.Reset(started.hThread);
#ifdef CHRONEX_START_PAUSE
  PauseBeforeStart(interrupt);  // a test build: the interpreter made, not yet let run
#endif
  if (DWORD error = job.Admit(process.Get(), thread.Get(), interrupt)) {
    return StepFailed("ResumeThread", error);
  }
  return TStepFailureRec{};
}

// What the run gave, once the collection is over. `ended` is false for an interpreter the tool
// ended (with endCode) that the system had not finished ending within the wait.
TRunResultRec RunResult(TPipeReaderRec& reader, HANDLE process, const char* interruptedBy,
                        bool ended, uint32_t endCode, int32_t commandExitStatus) {
  TRunResultRec result;
  result.Started = true;
  // The end is the signalled process handle, so an exit code of 259 (STILL_ACTIVE) is a status
  // like any other here. An interpreter the system has not finished ending within the wait has
  // been ended all the same: its status is the one it was ended with, never STILL_ACTIVE.
  DWORD exitCode = 0;
  if (!ended) {
    result.CommandExitStatus = static_cast<int32_t>(endCode);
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

// Collects as Collect does, unless memory is refused on the way (as the spill file is made): then
// the read in flight is stopped, what it got kept if memory allows, and false returned; the caller
// ends the command's tree. What was captured before stays.
bool CollectWhileMemoryLasts(TPipeReaderRec& reader, HANDLE process, HANDLE interrupt,
                             TCommandJob& job) {
  try {
    Collect(reader, process, interrupt, job);
    return true;
  } catch (const std::bad_alloc&) {
  }
  if (reader.Pending) {
    CancelIoEx(reader.Pipe, &reader.Overlapped);
    try {
      FinishRead(reader, true);
    } catch (const std::bad_alloc&) {
      // the read's bytes are lost; the read itself is over
    }
  }
  return false;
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
  if (failure.Step == nullptr) failure = OutputPipe(pipe);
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
  bool memoryLasted = CollectWhileMemoryLasts(reader, process.Get(), interrupt, job);
  // An interruption that came as the interpreter ended still ends what it left running. Memory
  // refused while the command ran ends it too: the output could no longer be collected, and the
  // job's end would otherwise leave the tree running unwatched.
  const char* interruptedBy = DisarmInterrupt();
  uint32_t endCode = *interruptedBy != '\0' ? InterruptExitCode : MemoryRefusedExitCode;
  bool ended = (*interruptedBy == '\0' && memoryLasted) || job.EndTree(process.Get(), endCode);
  TRunResultRec result =
      RunResult(reader, process.Get(), interruptedBy, ended, endCode, commandExitStatus);
  result.MemoryRefused = !memoryLasted;
  return result;
}

}  // namespace

TRunResultRec RunCommandCaptured(const TText& commandLine, int32_t commandExitStatus,
                                 TCaptureFeedRec& captured) {
  // Memory refused before the interpreter runs is a start that failed; once it runs, a refusal
  // ends the run in StartAndCollect, with what was captured.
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
