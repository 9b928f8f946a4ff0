// The status line of a long run: while the command runs, one line on standard error, when that is
// a console, rewritten in place once a second: the display name, the time so far and how much
// output has come in. It is erased before the report goes on, so that the screen ends as it would
// without it. This header holds the portable half (the line's text, its cut to the console's
// width, its pace and its erasure) and declares the Windows half, status_line_win32.cpp, which
// asks the console and writes to it.
#ifndef CHRONEX_APP_STATUS_LINE_H_
#define CHRONEX_APP_STATUS_LINE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/moment.h"
#include "core/text.h"

/// How long the command runs before the line first shows, and how often it is rewritten, in
/// milliseconds.
constexpr int64_t StatusLineDelay = 1000;
constexpr int64_t StatusLinePeriod = 1000;

/// The wait that means no status line is ever due (the value of INFINITE).
constexpr uint32_t StatusNeverDue = 0xFFFFFFFF;

/// The output so far: "N bytes" below 1 KB, else one decimal (cut, not rounded) of KB, MB, GB
/// or TB, 1024 to the next: "14.2 MB".
std::string CapturedSizeText(uint64_t bytes);

/// Whole seconds as hh:nn:ss, the hours counting on past a day ("25:00:00"); 00:00:00 for
/// anything below a second, a negative time (a clock set back) included.
std::string ElapsedSecondsText(int64_t milliseconds);

/// The line's whole text (UTF-8): "<name> : running hh:nn:ss . <size> captured".
std::string StatusLineText(std::string_view displayName, int64_t elapsedMilliseconds,
                           uint64_t bytes);

/// The longest start of a UTF-8 text that fits in `columns` columns, cut between characters.
/// A character of one or two bytes counts one column, a longer one two, so that a wide character
/// never makes the line longer than counted (a narrow one only makes it shorter).
/// *used is set to the columns the start takes.
std::string CutToColumns(std::string_view text, size_t columns, size_t* used);

/// What takes the line back: a carriage return, `columns` blanks, a carriage return; empty for 0.
std::string StatusErasure(size_t columns);

/// The status line of one run.
struct TStatusLineRec {
  /// Standard error is a console, no write to it has failed, and nothing else has moved the
  /// cursor from where the line left it.
  bool Active = false;
  /// ProgramDisplayName in UTF-8.
  std::string DisplayName;
  /// The run's start (the report's own), and when the line is next due, in milliseconds of the
  /// monotonic counter (TMomentRec::MonotonicMicroseconds / 1000): the line counts the time the
  /// run takes, which a step of the clock does not change.
  int64_t StartMilliseconds = 0;
  int64_t DueMilliseconds = 0;
  /// The line is on the screen, `Columns` wide, its text (UTF-8) `Text`; the Windows half keeps
  /// where writing it left the console's cursor.
  bool Shown = false;
  size_t Columns = 0;
  std::string Text;
  int32_t Row = -1;
  int32_t Column = -1;
};

/// The run starts at `start`: the line counts from its counter reading and first shows
/// StatusLineDelay later.
void StartStatusLine(TStatusLineRec& status, const TMomentRec& start);

/// Milliseconds until the line is due at nowMilliseconds (a counter reading, as
/// StartMilliseconds), 0 when it is due now; StatusNeverDue when it is not active. Never more
/// than StatusLinePeriod.
uint32_t StatusWait(const TStatusLineRec& status, int64_t nowMilliseconds);

/// The bytes (UTF-8) that write the line anew at nowMilliseconds, cut to `columns` columns: a
/// carriage return, the text, and blanks over what is left of a longer line before; the next
/// time it is due is set. Empty when not even one column is there; the line is then due again a
/// period later all the same.
std::string StatusRewrite(TStatusLineRec& status, int64_t nowMilliseconds, uint64_t bytes,
                          size_t columns);

// The Windows half: one status line for the process, in status_line_win32.cpp.

/// Before the run's start is read (what it costs is not the run's): a status line may show when
/// standard error is a console.
void PrepareRunStatus(const TText& displayName);

/// The run starts at `start`, the moment the report takes as its start.
void StartRunStatus(const TMomentRec& start);

/// The output writer's turn, at every pass of its wait loop: shows or rewrites the line when it is
/// due, with the bytes of output read so far. Returns the milliseconds until it is next due, to
/// bound the writer's waits: StatusNeverDue without a status line. A failed write ends the status
/// line, never the run; so does a cursor that is no longer where the line left it (a command that
/// reads the console echoed a line typed there), after the line is erased where it stands.
uint32_t UpdateRunStatus(uint64_t bytesCaptured);

/// Output is about to go to the console: erases the line, if it is on the screen, and makes it
/// due at once, so that the next UpdateRunStatus shows it again below the output. A cursor that
/// is no longer where the line left it ends the line, as in UpdateRunStatus.
void HideRunStatus();

/// The command has ended: erases the line, if it is on the screen (where it stands, when the
/// cursor is no longer where the line left it), and ends the status line.
void EraseRunStatus();

#endif  // CHRONEX_APP_STATUS_LINE_H_
