// Running the command through the command interpreter and capturing what it writes. This header
// holds the portable half (the interpreter's command line) and declares the Windows half, which
// runner_win32.cpp implements (the interpreter's start and the pipe's collection in files of their
// own, interpreter_start_win32.h and pipe_collection_win32.h); the captured bytes are kept in a
// capture store (capture_store.h).
#ifndef CHRONEX_APP_RUNNER_H_
#define CHRONEX_APP_RUNNER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/capture_feed.h"
#include "app/capture_store.h"
#include "core/text.h"

/// The text wrapped in double quotes when it holds a blank (byte 32) and no double quote (byte
/// 34); the text unchanged otherwise. A tab is no blank, and nothing inside is escaped. Not the
/// same rule as QuoteIfNeeded: an empty text stays empty, a semicolon causes no quoting.
TText QuoteIfBlank(const TText& text);

/// The command line for CreateProcessW: QuoteIfBlank of the executable, then for each parameter
/// in order a blank and QuoteIfBlank of the parameter. Each text is taken in its own code page;
/// the result is UTF-8, so that it holds every character of them all (ANSI and UTF-8 texts meet
/// here: the interpreter's name and the command line typed).
TText ComposeProcessCommandLine(const TText& executable, const std::vector<TText>& parameters);

/// The command line that runs commandLine through the interpreter as it runs at a CMD prompt:
/// CMD.EXE, /C, a blank and the line. After /C, CMD.EXE takes off the first and the last quote of
/// a line that begins with one, unless the line holds exactly two, with none of & < > ( ) @ ^ |
/// between them, a blank between them and a program's name inside. So a line that does not begin
/// with a quote follows /C as it is (CMD.EXE /C dir \), and one that begins with a quote is
/// wrapped in a pair for CMD.EXE to take off ("C:\R&D\x.exe" a). A line that is one quoted
/// argument alone ("dir | sort") follows as it is, so that CMD.EXE runs what is inside, unless
/// namesProgram says that the inside names a program (NamesProgram in program_search.h: after
/// %NAME% is expanded, in the current directory or on PATH): then it is wrapped, and the program
/// runs whole, as at a prompt, where CMD.EXE would cut its name at a & or a blank.
TText InterpreterCommandLine(const TText& commandLine, bool (*namesProgram)(const TText& text));

/// The most characters the interpreter's command line may have (in UTF-16), the NUL that ends it
/// aside: the limit of CreateProcessW.
constexpr size_t ProcessCommandLineLimit = 32766;

/// The status the interpreter is ended with when memory runs out during the run: the system's
/// own code for it (STATUS_NO_MEMORY).
constexpr uint32_t MemoryRefusedExitCode = 0xC0000017;

/// What one run of the command gave.
struct TRunResultRec {
  /// The bytes the command wrote to standard output and standard error, merged in the order
  /// written, unchanged (NUL bytes included); ANSI. Empty when nothing was written or the start
  /// failed. In memory up to its budget, the rest in the store's spill file.
  TCaptureStoreRec CapturedOutput;
  /// The interpreter's exit code, its 32 bits taken as a signed number; the value the caller
  /// passed in when the start failed.
  int32_t CommandExitStatus = 0;
  /// Whether the interpreter was started; when not, the next two say why.
  bool Started = false;
  /// The Windows error code of the step that failed (WindowsErrorMessage gives its text).
  uint32_t ErrorCode = 0;
  /// The Windows call that failed, e.g. "CreateProcessW"; "memory" when memory was refused.
  TText FailedStep;
  /// Whether output was dropped: the command wrote more than the capture limit, more than memory
  /// would hold without a spill file, or more than the disk would take (CapturedOutput.Cut says
  /// which). CapturedOutput then holds the first BytesKept bytes.
  bool OutputCut = false;
  uint64_t BytesKept = 0;
  /// The bytes read after the cut and dropped.
  uint64_t BytesDiscarded = 0;
  /// Memory was refused while the command ran (the output could no longer be collected): the
  /// command and every process it started were ended, the interpreter with the status
  /// MemoryRefusedExitCode unless it had ended before. CapturedOutput holds what was read until
  /// then.
  bool MemoryRefused = false;
  /// What interrupted the run (Ctrl+C, Ctrl+Break, the console's closing, logoff, shutdown), in
  /// words; empty when nothing did. The command and every process it started were then ended,
  /// the interpreter with the status 0xC000013A unless it had ended before.
  TText InterruptedBy;
};

/// Runs commandLine (UTF-8 from the front end; any code page will do) through the system's own
/// CMD.EXE /C (on 64-bit Windows the native one), with the tool's standard input, and both its
/// output streams into one pipe, and returns once the interpreter has ended: what it wrote and
/// its exit status. Keeps at most captureLimit bytes of output, the first memoryBudget of them in
/// memory and the rest in a temporary file; what is not kept is read and dropped, so the command
/// never waits on a full pipe. Returns at once when the start fails, with
/// commandExitStatus unchanged and the failure's step and error code; an interpreter's line
/// longer than ProcessCommandLineLimit fails as CreateProcessW fails it on Windows (error 206).
/// Processes the interpreter starts are not waited for: what they write after the interpreter has
/// ended and the pipe has been emptied is lost. They run in a job with the interpreter: an
/// interruption (interrupt.h) ends them all and the run, and so do memory refused while the
/// command runs and the tool's own end; after a normal end they run on. The interpreter inherits
/// the pipe and the tool's standard input and no other handle of the tool. Throws nothing; every
/// handle of the run is closed on return.
TRunResultRec RunCommandCaptured(const TText& commandLine, int32_t commandExitStatus,
                                 uint64_t captureLimit,
                                 uint64_t memoryBudget = DefaultCaptureMemoryBudget);

/// The same, with the output fed into `captured` (its store made by the caller, with its limit
/// and budget) as it comes, for a reader on another thread; the result's CapturedOutput stays
/// empty. The feed is not ended here: the caller does that once it has read the end time.
TRunResultRec RunCommandCaptured(const TText& commandLine, int32_t commandExitStatus,
                                 TCaptureFeedRec& captured);

/// The system's message text for a Windows error code, on one line, with trailing blanks
/// removed; ANSI. Empty when the system has no text for the code.
TText WindowsErrorMessage(uint32_t errorCode);

#endif  // CHRONEX_APP_RUNNER_H_
