// The main routine. It runs the command, so it is built into the Windows program only; what it
// prints (report.cpp, usage.cpp) and how a run ends (run_end.cpp) are portable and tested natively.
#include "app/main_routine.h"

#include <string>
#include <utility>

#include "app/command_line.h"
#include "app/front_end.h"
#include "app/interrupt.h"
#include "app/output_writer.h"
#include "app/report.h"
#include "app/run_end.h"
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

// One line on standard error after the report: the display name and what went wrong, each part
// written as the text it is.
void Complain(const TComplaintRec& complaint) {
  WriteText(InfoChannel, ProgramInfo.ProgramDisplayName);
  WriteLiteral(InfoChannel, ": ");
  for (const TText& part : complaint.Parts) WriteText(InfoChannel, part);
  EndLine(InfoChannel);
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

  // The exit code shows in the ERRORLEVEL line; the lines that say why follow the report.
  TRunEndRec ending = DecideRunEnd(run, CapturedOutput, shown, WindowsErrorMessage);
  ExitCode = ending.ExitCode;
  WriteReportClosing(startTime, LocalDateTimeOf(end), ElapsedBetween(start, end), CommandExitStatus,
                     ExitCode);
  for (const TComplaintRec& complaint : ending.Complaints) Complain(complaint);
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
