#include "app/run_end.h"

#include <string>

namespace {

int32_t ExitCodeOf(const TRunResultRec& run, const TCapturedWriteRec& shown) {
  // A Ctrl+C that the tool kept from ending it is reported, whatever else happened: also one that
  // came as a start failed.
  if (!run.InterruptedBy.Empty()) return ExitCodeInterrupted;
  if (!run.Started) return ExitCodeStartFailed;
  if (run.OutputCut || !shown.Whole) return ExitCodeOutputCut;
  return 0;
}

// The one line, if any, that says why the start failed or the output is not whole.
void AddFailure(TRunEndRec& end, const TRunResultRec& run, const TCaptureStoreRec& captured,
                const TCapturedWriteRec& shown, TErrorMessageFunction errorMessage) {
  if (!run.Started) {
    end.Complaints.push_back({"the command could not be started: " + run.FailedStep.Bytes +
                                  " failed with error " + std::to_string(run.ErrorCode) + ": ",
                              errorMessage(run.ErrorCode)});
  } else if (shown.MemoryRefused) {
    end.Complaints.push_back(
        {"the command's output was cut while it was written: there was no memory left to"
         " convert it",
         TText{}});
  } else if (!shown.Whole) {
    end.Complaints.push_back(
        {"the command's output was cut after " + std::to_string(shown.Written) +
             " bytes: reading it back from the temporary file " + captured.SpillPath +
             " failed with error " + std::to_string(shown.ReadError) + ": ",
         errorMessage(shown.ReadError)});
  } else if (run.OutputCut && captured.Cut == TCaptureCut::Disk) {
    end.Complaints.push_back(
        {"the command's output was cut after " + std::to_string(run.BytesKept) +
             " bytes: the disk of the temporary file " + captured.SpillPath +
             " ran out of room: error " + std::to_string(captured.SpillError) + ": ",
         errorMessage(captured.SpillError)});
  } else if (run.OutputCut) {
    end.Complaints.push_back({"the command's output was cut after " +
                                  std::to_string(run.BytesKept) +
                                  " bytes: there was no room to keep more",
                              TText{}});
  }
}

}  // namespace

TRunEndRec DecideRunEnd(const TRunResultRec& run, const TCaptureStoreRec& captured,
                        const TCapturedWriteRec& shown, TErrorMessageFunction errorMessage) {
  TRunEndRec end;
  end.ExitCode = ExitCodeOf(run, shown);
  AddFailure(end, run, captured, shown, errorMessage);
  if (!run.InterruptedBy.Empty()) {
    end.Complaints.push_back(
        {"the run was interrupted by " + run.InterruptedBy.Bytes +
             (run.Started ? ": the command and the processes it started were ended" : ""),
         TText{}});
  }
  return end;
}
