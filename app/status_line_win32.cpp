// The status line on the Windows console: standard error asked whether it is a console, the
// line cut to the console's width less one column (a line that wraps cannot be taken back), and
// written with WriteConsoleW, past the output channels: it is not the report, and a write that
// fails ends the status line, never the run.
#include <string>

#include "app/status_line.h"
#include "core/clock.h"
#include "core/codepage.h"
#include "core/process.h"
#include "core/win32.h"

namespace {

// One run at a time, written by the output writer's thread alone while the command runs.
TStatusLineRec Status;

// The columns the line may take: the console's width less one, 0 when it cannot be read. With
// the cursor's column, which must be the first one for the line to show.
size_t UsableColumns(SHORT* cursorColumn = nullptr) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(StdErrorHandle, &info) || info.dwSize.X < 2) return 0;
  if (cursorColumn != nullptr) *cursorColumn = info.dwCursorPosition.X;
  return static_cast<size_t>(info.dwSize.X) - 1;
}

bool WriteToConsole(const std::string& utf8) {
  int length = static_cast<int>(utf8.size());
  int wide = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
  if (wide <= 0) return false;
  std::wstring text(static_cast<size_t>(wide), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, text.data(), wide);
  DWORD written = 0;
  return WriteConsoleW(StdErrorHandle, text.data(), static_cast<DWORD>(wide), &written, nullptr) &&
         written == static_cast<DWORD>(wide);
}

}  // namespace

void PrepareRunStatus(const TText& displayName) {
  Status = TStatusLineRec{};
  DWORD mode = 0;
  // A file, a pipe or NUL as standard error gets nothing, whether there is a console or not.
  if (StdErrorHandle == nullptr || StdErrorHandle == INVALID_HANDLE_VALUE ||
      !GetConsoleMode(StdErrorHandle, &mode)) {
    return;
  }
  uint32_t codePage = ResolveCodePage(displayName.CodePage);
  Status.DisplayName = codePage == CodePageUtf8
                           ? displayName.Bytes
                           : ConvertCodePage(displayName.Bytes, codePage, CodePageUtf8);
  Status.Active = true;
}

void StartRunStatus(const TMomentRec& start) {
  Status.StartUtcMilliseconds = start.UtcMilliseconds;
  Status.DueUtcMilliseconds = start.UtcMilliseconds + StatusLineDelay;
}

uint32_t UpdateRunStatus(uint64_t bytesCaptured) {
  if (!Status.Active) return StatusNeverDue;
  // The report's clock (CurrentMoment reads it, with the local offset that is not needed here).
  int64_t now = ReadUtcClock();
  uint32_t wait = StatusWait(Status, now);
  if (wait > 0) return wait;
  SHORT cursorColumn = 0;
  size_t columns = UsableColumns(&cursorColumn);
  // The line takes the row back with a carriage return: on a row that holds something already
  // (a prompt without its line end) it would wipe that out. Then there is no status line.
  if (!Status.Shown && cursorColumn != 0) {
    Status.Active = false;
    return StatusNeverDue;
  }
  std::string line = StatusRewrite(Status, now, bytesCaptured, columns);
  if (!line.empty() && !WriteToConsole(line)) {
    Status.Active = false;  // the console has gone: the run goes on without the line
    return StatusNeverDue;
  }
  return StatusWait(Status, now);
}

void HideRunStatus() {
  if (!Status.Active || !Status.Shown) return;
  size_t columns = UsableColumns();
  WriteToConsole(StatusErasure(columns > 0 ? columns : Status.Columns));
  Status.Shown = false;
  Status.Columns = 0;
  Status.DueUtcMilliseconds = ReadUtcClock();
}

void EraseRunStatus() {
  if (Status.Active && Status.Shown) {
    // The whole row but its last column: the line and whatever the terminal put after it (an
    // echoed ^C). A console narrowed since gets no more than its width, so nothing wraps.
    size_t columns = UsableColumns();
    WriteToConsole(StatusErasure(columns > 0 ? columns : Status.Columns));
  }
  Status = TStatusLineRec{};
}
