#include "app/report.h"

#include <new>

#include "core/channel.h"
#include "core/program_info.h"

const TText ReportTimePattern = AnsiText("ddd mm/dd/yyyy \"at\" hh:nn:ss.zz");
const TText ReportElapsedPattern = AnsiText("[hh]:nn:ss.zz");

namespace {

// The display name and a 20-byte label whose colons line up with the other labels'.
void Label(std::string_view label) {
  WriteText(OutChannel, ProgramInfo.ProgramDisplayName);
  WriteLiteral(OutChannel, label);
}

void TimeLine(std::string_view label, DateTimeValue value, bool blankAfter) {
  Label(label);
  WriteText(OutChannel, RenderDateTime(ReportTimePattern, value, false));
  if (blankAfter) WriteLiteral(OutChannel, "\r\n");
  EndLine(OutChannel);
}

}  // namespace

void WriteReportOpening(const TText& commandLine, DateTimeValue startTime) {
  EndLine(OutChannel);
  Label(" :  Command Line :  ");
  WriteText(OutChannel, commandLine);
  EndLine(OutChannel);
  TimeLine(" :    Start Line :  ", startTime, true);
}

namespace {

// The store as the channel reads a text in pieces, with the error of a failed read.
struct TStoreReadingRec {
  const TCaptureStoreRec* Store = nullptr;
  uint32_t Error = 0;
};

bool ReadStore(const void* context, uint64_t offset, char* bytes, size_t count) {
  auto* reading = static_cast<TStoreReadingRec*>(const_cast<void*>(context));
  return ReadCaptured(*reading->Store, offset, bytes, count, &reading->Error);
}

}  // namespace

TCapturedWriteRec WriteCapturedOutput(const TCaptureStoreRec& captured) {
  TStoreReadingRec reading{&captured, 0};
  TTextSourceRec source;
  source.Length = CapturedSize(captured);
  source.CodePage = CodePageAnsi;
  source.Read = ReadStore;
  source.Context = &reading;
  TCapturedWriteRec outcome;
  try {
    outcome.Written = WriteMixedSource(OutChannel, source);
    outcome.Whole = outcome.Written == source.Length;
    outcome.ReadError = reading.Error;
  } catch (const std::bad_alloc&) {
    // A conversion's few hundred kilobytes refused, after a capture that took all memory there
    // was (no temporary file could be had): the report goes on without the rest.
    outcome = TCapturedWriteRec{false, 0, 0, true};
  }
  EndLine(OutChannel);
  return outcome;
}

void WriteReportClosing(DateTimeValue startTime, DateTimeValue endTime, DateTimeValue elapsed,
                        int32_t commandExitStatus, int32_t exitCode) {
  TimeLine(" :    Start Time :  ", startTime, false);
  TimeLine(" :      End Time :  ", endTime, false);
  Label(" :  Elapsed Time :  ");
  WriteText(OutChannel, RenderDateTime(ReportElapsedPattern, elapsed, true));
  WriteLiteral(OutChannel, "\r\n");
  EndLine(OutChannel);
  WriteLiteral(OutChannel, "ERRORLEVEL = ");
  WriteInteger(OutChannel, commandExitStatus);
  WriteLiteral(OutChannel, " [");
  WriteInteger(OutChannel, exitCode);
  WriteLiteral(OutChannel, "]\r\n");
  EndLine(OutChannel);
}
