// The main routine. It runs the command, so it is built into the Windows program only; what it
// prints (report.cpp, usage.cpp) is portable and tested natively too.
#include "app/main_routine.h"

#include <initializer_list>
#include <string>
#include <utility>

#include "app/command_line.h"
#include "app/front_end.h"
#include "app/interrupt.h"
#include "app/output_writer.h"
#include "app/report.h"
#include "app/runner.h"
#include "app/status_line.h"
#include "app/usage.h"
#include "core/banner.h"
#include "core/channel.h"
#include "core/core_state.h"
#include "core/datetime.h"
#include "core/moment.h"
#include "core/program_info.h"

namespace {

// One line on standard error after the report: the display name and what went wrong, in parts,
// each written as the text it is: the system's messages are ANSI, the spill file's path UTF-8.
void Complain(std::initializer_list<TText> parts) {
  WriteText(InfoChannel, ProgramInfo.ProgramDisplayName);
  WriteLiteral(InfoChannel, ": ");
  for (const TText& part : parts) WriteText(InfoChannel, part);
  EndLine(InfoChannel);
}

// The spill file's path as the text it is.
TText SpillPathText(const TCaptureStoreRec& captured) {
  return TText{captured.SpillPath, CodePageUtf8};
}

void TimedRun() {
  CommandLine = BuildCommandLine();
  // Whether a status line can show is asked before the start is read: it is not the run's time.
  PrepareRunStatus(ProgramInfo.ProgramDisplayName);
  // Both times from the UTC clock, each shown in the local offset of its own instant: the elapsed
  // time stays right when daylight saving time begins or ends during the run.
  TMomentRec start = CurrentMoment();
  DateTimeValue startTime = LocalDateTimeOf(start);
  WriteReportOpening(CommandLine, startTime);

  ReleaseCapture(CapturedOutput);
  TCaptureFeedRec captured;
  captured.Store = NewCaptureStore(CHRONEX_CAPTURE_LIMIT, CHRONEX_CAPTURE_MEMORY);
  StartRunStatus(start);
  // From here until FinishOutputWriter the writer alone writes standard output and the status
  // line, item 4 as it comes, while this thread starts and watches the command.
  StartOutputWriter(captured);
  TRunResultRec run = RunCommandCaptured(CommandLine, CommandExitStatus, captured);
  CommandExitStatus = run.CommandExitStatus;
  // The end is read the moment the command has ended, an interrupted one too, whatever the writer
  // has still to write: writing the output can take far longer than the command did (a console
  // prints slowly, a reader may not read), and that is chronex's time, not the command's.
  TMomentRec end = CurrentMoment();
  EndFeed(captured);
  TCapturedWriteRec shown = FinishOutputWriter();
  // A write that failed while the command ran ends chronex now, as it would have then.
  RaiseHeldFailure(OutChannel);
  EndLine(OutChannel);  // item 4's line end
  // Moved, not copied: a capture that took the memory there was leaves none for a copy.
  CapturedOutput = std::move(captured.Store);

  // A Ctrl+C that the tool kept from ending it is reported, whatever else happened: also one that
  // came as a start failed.
  if (!run.InterruptedBy.Empty()) {
    ExitCode = ExitCodeInterrupted;
  } else if (!run.Started) {
    ExitCode = ExitCodeStartFailed;
  } else if (run.OutputCut || run.MemoryRefused || !shown.Whole) {
    ExitCode = ExitCodeOutputCut;
  }
  WriteReportClosing(startTime, LocalDateTimeOf(end), ElapsedBetween(start, end), CommandExitStatus,
                     ExitCode);

  if (!run.Started) {
    Complain({AnsiText("the command could not be started: " + run.FailedStep.Bytes +
                       " failed with error " + std::to_string(run.ErrorCode) + ": "),
              WindowsErrorMessage(run.ErrorCode)});
  } else if (shown.MemoryRefused) {
    Complain(
        {AnsiText("the command's output was cut while it was written: there was no memory"
                  " left to convert it")});
  } else if (!shown.Whole) {
    Complain({AnsiText("the command's output was cut after " + std::to_string(shown.Written) +
                       " bytes: reading it back from the temporary file "),
              SpillPathText(CapturedOutput),
              AnsiText(" failed with error " + std::to_string(shown.ReadError) + ": "),
              WindowsErrorMessage(shown.ReadError)});
  } else if (run.OutputCut && CapturedOutput.Cut == TCaptureCut::Disk) {
    Complain(
        {AnsiText("the command's output was cut after " + std::to_string(run.BytesKept) +
                  " bytes: the disk of the temporary file "),
         SpillPathText(CapturedOutput),
         AnsiText(" ran out of room: error " + std::to_string(CapturedOutput.SpillError) + ": "),
         WindowsErrorMessage(CapturedOutput.SpillError)});
  } else if (run.OutputCut) {
    Complain({AnsiText("the command's output was cut after " + std::to_string(run.BytesKept) +
                       " bytes: there was no room to keep more")});
  }
  if (run.MemoryRefused) {
    Complain({AnsiText("the run was ended after " + std::to_string(run.BytesKept) +
                       " bytes of output: there was no memory left to go on; the command and the"
                       " processes it started were ended")});
  }
  if (!run.InterruptedBy.Empty()) {
    Complain(
        {AnsiText("the run was interrupted by " + run.InterruptedBy.Bytes +
                  (run.Started ? ": the command and the processes it started were ended" : ""))});
  }
  InterruptReportWritten();
}

}  // namespace

void MainRoutine() {
  ExitCode = 0;
  ProgramInfo = SetProgramInfo(AnsiText("1.0.0"), AnsiText("1.0.0.70"),
                               AnsiText("Time the Execution of a Command and its Arguments"), true);
  if (ClassifyFirstArgument()) {
    ShowProgramBanner(ProgramInfo, ExtendedHelp, true);
    if (FirstArgument.Bytes != "--INFO") ShowUsage();
    ExitCode = ExitCodeHelp;
    return;
  }
  TimedRun();
}
