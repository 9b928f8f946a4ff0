// The run record: the one line of JSON that a timed run appends to the file CHRONEX_RECORD names,
// for a program to read, and the lines on standard error when that file cannot be opened or
// written. Portable: the file itself is opened and written in run_record_win32.cpp.
#ifndef CHRONEX_APP_RUN_RECORD_H_
#define CHRONEX_APP_RUN_RECORD_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/run_end.h"
#include "core/moment.h"
#include "core/text.h"

/// What a record line tells of one run, each field as the report shows it.
struct TRunRecordRec {
  /// The command line as typed, as the interpreter runs it (BuildCommandLine); any code page.
  TText CommandLine;
  /// The report's two instants.
  TMomentRec Start;
  TMomentRec End;
  /// The report's elapsed time (ElapsedMillisecondsBetween).
  int64_t ElapsedMilliseconds = 0;
  /// The report's ERRORLEVEL line: the command's status and, in brackets, the tool's exit code.
  int32_t CommandExitStatus = 0;
  int32_t ExitCode = 0;
  /// The bytes the command wrote, and those of them that the report holds.
  uint64_t OutputBytes = 0;
  uint64_t OutputKept = 0;
  /// The lines written on standard error after the report, each without its line end.
  std::vector<TText> Messages;
  /// The tool's file version (1.0.0.70).
  TText Version;
};

/// The text as a JSON string, quotes included: its bytes made UTF-8 from its code page; ", \ and
/// the control characters U+0000 to U+001F escaped, everything else as it is. Bytes that are not
/// valid UTF-8 in a UTF-8 text become U+FFFD, so that the line always parses.
std::string JsonString(const TText& text);

/// The moment's local date and time with the offset in force then, ISO 8601 to the millisecond:
/// 2024-05-24T15:02:51.123+02:00 (+00:00 for UTC). The same local time the report shows of it.
std::string IsoLocalTime(const TMomentRec& moment);

/// The record's line: one JSON object with the fields command_line, start, end, elapsed_ms,
/// status, exit_code, output_bytes, output_kept, messages and version, in that order, UTF-8,
/// ended by CR LF. Holds no other line end, so that a reader may split the file at LF.
std::string RunRecordLine(const TRunRecordRec& record);

/// The line on standard error after which a record cannot be had: the path (UTF-8) could not be
/// opened (before the start: the command is not run) or written (after the report), with the
/// system's error code and message.
TComplaintRec RecordOpenComplaint(const std::string& path, uint32_t error, const TText& message);
TComplaintRec RecordWriteComplaint(const std::string& path, uint32_t error, const TText& message);

/// A line on standard error after the report as the record keeps it: the display name, ": " and
/// the complaint's parts, made one UTF-8 text.
TText MessageLine(const TText& displayName, const TComplaintRec& complaint);

/// The exit code of a record that could not be written after a run that went well, or ended with
/// the command's status.
constexpr int32_t ExitCodeRecordFailed = ExitCodeOutputCut;

/// The end of a run whose record could not be written: ExitCodeRecordFailed, unless the run already
/// ended with a failure of the tool's own (a failed start, a cut output, an interruption), which
/// says more and is kept; the complaint follows the run's own.
void EndWithFailedRecord(TRunEndRec& ending, const TComplaintRec& complaint);

#endif  // CHRONEX_APP_RUN_RECORD_H_
