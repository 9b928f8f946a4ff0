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
#include "app/run_record.h"
#include "app/run_record_win32.h"
#include "app/run_settings.h"
#include "app/runner.h"
#include "app/status_line.h"
#include "app/usage.h"
#include "app/wide_text_win32.h"
#include "core/banner.h"
#include "core/channel.h"
#include "core/core_state.h"
#include "core/datetime.h"
#include "core/moment.h"
#include "core/program_info.h"

namespace {

// The file version: the banner's, the version resource's (chronex.rc) and the record's.
const char* const FileVersion = "1.0.0.70";

// One line on standard error after the report: the display name and what went wrong, each part
// written as the text it is.
void Complain(const TComplaintRec& complaint) {
  WriteText(InfoChannel, ProgramInfo.ProgramDisplayName);
  WriteLiteral(InfoChannel, ": ");
  for (const TText& part : complaint.Parts) WriteText(InfoChannel, part);
  EndLine(InfoChannel);
}

// The record of the run, appended after the lines on standard error that it lists; a write that
// fails adds its own line and exit code, the report already written.
void AppendRecord(const TRecordFileRec& file, TRunRecordRec& record, TRunEndRec& ending) {
  for (const TComplaintRec& complaint : ending.Complaints) {
    record.Messages.push_back(MessageLine(ProgramInfo.ProgramDisplayName, complaint));
  }
  uint32_t error = 0;
  if (!AppendRecordLine(file, RunRecordLine(record), &error)) {
    TComplaintRec complaint = RecordWriteComplaint(file.Path, error, WindowsErrorMessage(error));
    EndWithFailedRecord(ending, complaint);
    Complain(complaint);
  }
}

// The settings for scripts and CI, read before anything of the run, and the record's file opened:
// false, with the line on standard error written and the exit code set, when a setting is wrong or
// the file cannot be opened, and the command must not run.
bool TakeRunSettings(TRunSettingsRec* settings, TRecordFileRec* recordFile) {
  TComplaintRec refusal;
  if (!ReadRunSettings(EnvironmentVariable, settings, &refusal)) {
    Complain(refusal);
    ExitCode = ExitCodeStartFailed;
    return false;
  }
  if (settings->RecordPath.empty()) return true;
  uint32_t error = 0;
  if (!OpenRecordFile(settings->RecordPath, recordFile, &error)) {
    Complain(RecordOpenComplaint(settings->RecordPath, error, WindowsErrorMessage(error)));
    ExitCode = ExitCodeStartFailed;
    return false;
  }
  return true;
}

// What the record tells of the run, each field as the report shows it; the messages are added as
// the record is appended.
TRunRecordRec RecordOfRun(const TRunResultRec& run, const TCapturedWriteRec& shown,
                          const TMomentRec& start, const TMomentRec& end, int32_t exitCode) {
  TRunRecordRec record;
  record.CommandLine = CommandLine;
  record.Start = start;
  record.End = end;
  record.ElapsedMilliseconds = ElapsedMillisecondsBetween(start, end);
  record.CommandExitStatus = CommandExitStatus;
  record.ExitCode = exitCode;
  record.OutputBytes = run.BytesKept + run.BytesDiscarded;
  record.OutputKept = shown.Whole ? run.BytesKept : shown.Written;
  record.Version = AnsiText(FileVersion);
  return record;
}

void TimedRun() {
  TRunSettingsRec settings;
  TRecordFileRec recordFile;
  if (!TakeRunSettings(&settings, &recordFile)) return;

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
  TRunEndRec ending =
      DecideRunEnd(run, CapturedOutput, shown, WindowsErrorMessage, settings.EndWithStatus);
  WriteReportClosing(startTime, LocalDateTimeOf(end), ElapsedBetween(start, end), CommandExitStatus,
                     ending.ExitCode);
  for (const TComplaintRec& complaint : ending.Complaints) Complain(complaint);
  if (recordFile.Handle.Valid()) {
    TRunRecordRec record = RecordOfRun(run, shown, start, end, ending.ExitCode);
    AppendRecord(recordFile, record, ending);
  }
  ExitCode = ending.ExitCode;
  InterruptReportWritten();
}

}  // namespace

void MainRoutine() {
  ExitCode = 0;
  ProgramInfo = SetProgramInfo(AnsiText("1.0.0"), AnsiText(FileVersion),
                               AnsiText("Time the Execution of a Command and its Arguments"), true);
  if (ClassifyFirstArgument()) {
    ShowProgramBanner(ProgramInfo, ExtendedHelp, true);
    if (FirstArgument.Bytes != "--INFO") ShowUsage();
    ExitCode = ExitCodeHelp;
    return;
  }
  TimedRun();
}
