// How a timed run ends: the exit code chosen among the run's outcomes, and the one or two lines on
// standard error that say why it is not 0.
#include "app/run_end.h"

#include <string>

namespace {

int32_t ExitCodeOf(const TRunResultRec& run, const TCapturedWriteRec& shown) {
  // A Ctrl+C that the tool kept from ending it is reported, whatever else happened: also one that
  // came as a start failed.
  if (!run.InterruptedBy.Empty()) return ExitCodeInterrupted;
  if (!run.Started) return ExitCodeStartFailed;
  if (run.OutputCut || run.MemoryRefused || !shown.Whole) return ExitCodeOutputCut;
  return 0;
}

TText Words(const std::string& words) { return AnsiText(words); }

// The spill file's path as the text it is.
TText SpillPathText(const TCaptureStoreRec& captured) {
  return TText{captured.SpillPath, CodePageUtf8};
}

// The one line, if any, that says why the start failed or the output is not whole.
void AddFailure(TRunEndRec& end, const TRunResultRec& run, const TCaptureStoreRec& captured,
                const TCapturedWriteRec& shown, TErrorMessageFunction errorMessage) {
  if (!run.Started) {
    end.Complaints.push_back({{Words("the command could not be started: " + run.FailedStep.Bytes +
                                     " failed with error " + std::to_string(run.ErrorCode) + ": "),
                               errorMessage(run.ErrorCode)}});
  } else if (shown.MemoryRefused) {
    end.Complaints.push_back(
        {{Words("the command's output was cut while it was written: there was no memory left to"
                " convert it")}});
  } else if (!shown.Whole) {
    end.Complaints.push_back(
        {{Words("the command's output was cut after " + std::to_string(shown.Written) +
                " bytes: reading it back from the temporary file "),
          SpillPathText(captured),
          Words(" failed with error " + std::to_string(shown.ReadError) + ": "),
          errorMessage(shown.ReadError)}});
  } else if (run.OutputCut && captured.Cut == TCaptureCut::Disk) {
    end.Complaints.push_back(
        {{Words("the command's output was cut after " + std::to_string(run.BytesKept) +
                " bytes: the disk of the temporary file "),
          SpillPathText(captured),
          Words(" ran out of room: error " + std::to_string(captured.SpillError) + ": "),
          errorMessage(captured.SpillError)}});
  } else if (run.OutputCut) {
    end.Complaints.push_back(
        {{Words("the command's output was cut after " + std::to_string(run.BytesKept) +
                " bytes: there was no room to keep more")}});
  }
}

}  // namespace

TRunEndRec DecideRunEnd(const TRunResultRec& run, const TCaptureStoreRec& captured,
                        const TCapturedWriteRec& shown, TErrorMessageFunction errorMessage,
                        bool endWithStatus) {
  TRunEndRec end;
  end.ExitCode = ExitCodeOf(run, shown);
  end.ToolFailed = end.ExitCode != 0;
  if (!end.ToolFailed && endWithStatus) end.ExitCode = run.CommandExitStatus;
  AddFailure(end, run, captured, shown, errorMessage);
  if (run.MemoryRefused) {
    end.Complaints.push_back(
        {{Words("the run was ended after " + std::to_string(run.BytesKept) +
                " bytes of output: there was no memory left to go on; the command and the"
                " processes it started were ended")}});
  }
  if (!run.InterruptedBy.Empty()) {
    end.Complaints.push_back(
        {{Words("the run was interrupted by " + run.InterruptedBy.Bytes +
                (run.Started ? ": the command and the processes it started were ended" : ""))}});
  }
  return end;
}
