// The command runner's Windows side: one run's steps in order (the interpreter's line and path,
// the pipe, the start, the collection) and what the run gave, a failed step, memory refused or an
// interruption included. The start is interpreter_start_win32.cpp's, the collection
// pipe_collection_win32.cpp's.
#include <new>
#include <string>

#include "app/interpreter_path_win32.h"
#include "app/interpreter_start_win32.h"
#include "app/interrupt.h"
#include "app/output_pipe_win32.h"
#include "app/owned_handle_win32.h"
#include "app/pipe_collection_win32.h"
#include "app/program_search.h"
#include "app/runner.h"
#include "core/codepage.h"
#include "core/win32.h"

namespace {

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

// The interpreter's command line, in a buffer of the tool's own, NUL-ended, since CreateProcessW
// may write into it.
TStepFailureRec ProcessCommandLine(const TText& commandLine, std::wstring* line) {
  *line = WideText(InterpreterCommandLine(commandLine, NamesProgramOnThisSystem));
  if (line->empty()) return StepFailed("MultiByteToWideChar", GetLastError());
  // Windows refuses a longer line with this error; Wine starts the process with the line cut to
  // the limit, which would run another command than the one reported. Refused here either way.
  if (line->size() > ProcessCommandLineLimit) {
    return StepFailed("CreateProcessW", ERROR_FILENAME_EXCED_RANGE);
  }
  return TStepFailureRec{};
}

// The system's interpreter, by its full path (interpreter_path_win32.h): without one,
// CreateProcessW would look in the tool's folder and the current directory first, and run any
// CMD.EXE found there.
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

// Starts the interpreter (interpreter_start_win32.cpp).
TStepFailureRec Started(const std::wstring& interpreter, std::wstring& commandLine,
                        TOutputPipeRec& pipe, TCommandJob& job, HANDLE interrupt,
                        TOwnedHandle& process, TOwnedHandle& thread) {
  uint32_t error = 0;
  const char* step =
      StartInterpreter(interpreter, commandLine, pipe, job, interrupt, process, thread, &error);
  return step != nullptr ? StepFailed(step, error) : TStepFailureRec{};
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
  failure = Started(interpreter, processCommandLine, pipe, job, interrupt, process, thread);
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
