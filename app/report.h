// The report of a timed run, written to OutChannel a line at a time, so that its first three
// items can be read while the command runs.
#ifndef CHRONEX_APP_REPORT_H_
#define CHRONEX_APP_REPORT_H_

#include <cstdint>

#include "core/datetime.h"
#include "core/text.h"

/// How the report shows a moment (Fri 05/24/2024 at 15:02:51.123) and an interval (27:04:05.006).
extern const TText ReportTimePattern;
extern const TText ReportElapsedPattern;

/// Items 1 to 3: an empty line, the command line, and the start line with an empty line after it.
void WriteReportOpening(const TText& commandLine, DateTimeValue startTime);

/// How writing item 4 went: whole, or cut where the store's file could not be read (ReadError,
/// the system's error code) or memory for a conversion was refused (MemoryRefused). Item 4, the
/// captured output and a line end, is written by the output writer (output_writer.h) as it comes:
/// as it came, but on a console whose code page is not the ANSI one, where its UTF-8 lines are
/// shown from UTF-8, the others from ANSI.
struct TCapturedWriteRec {
  bool Whole = true;
  /// The count of captured bytes read and written before a failed read; unknown (0) when memory
  /// was refused.
  uint64_t Written = 0;
  uint32_t ReadError = 0;
  bool MemoryRefused = false;
};

/// Items 5 to 8: start, end and elapsed times, and the ERRORLEVEL line with the command's
/// status and the tool's exit code, each of the last two followed by an empty line. The elapsed
/// time is given apart from the two local times, which may differ in their offsets from UTC.
void WriteReportClosing(DateTimeValue startTime, DateTimeValue endTime, DateTimeValue elapsed,
                        int32_t commandExitStatus, int32_t exitCode);

#endif  // CHRONEX_APP_REPORT_H_
