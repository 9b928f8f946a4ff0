// The status line on the Windows console: standard error asked whether it is a console, the
// line cut to the console's width less one column (a line that wraps cannot be taken back), and
// written with WriteConsoleW, past the output channels: it is not the report, and a write that
// fails ends the status line, never the run. So does anything else that writes to the console:
// once the cursor is not where the line left it, the line is taken back where it stands.
#include <string>

#include "app/status_line.h"
#include "core/clock.h"
#include "core/codepage.h"
#include "core/process.h"
#include "core/win32.h"

namespace {

// One run at a time, written by the output writer's thread alone while the command runs.
TStatusLineRec Status;

bool ReadConsoleState(CONSOLE_SCREEN_BUFFER_INFO* info) {
  return GetConsoleScreenBufferInfo(StdErrorHandle, info) != FALSE;
}

// The columns the line may take: the console's width less one, 0 when that leaves none.
size_t UsableColumns(const CONSOLE_SCREEN_BUFFER_INFO& info) {
  return info.dwSize.X < 2 ? 0 : static_cast<size_t>(info.dwSize.X) - 1;
}

bool CursorWhereTheLineLeftIt(const CONSOLE_SCREEN_BUFFER_INFO& info) {
  return info.dwCursorPosition.Y == Status.Row && info.dwCursorPosition.X == Status.Column;
}

std::wstring Utf16(const std::string& utf8) {
  int length = static_cast<int>(utf8.size());
  int wide = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
  if (wide <= 0) return std::wstring();
  std::wstring text(static_cast<size_t>(wide), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, text.data(), wide);
  return text;
}

bool WriteToConsole(const std::string& utf8) {
  std::wstring text = Utf16(utf8);
  DWORD written = 0;
  return !text.empty() &&
         WriteConsoleW(StdErrorHandle, text.data(), static_cast<DWORD>(text.size()), &written,
                       nullptr) &&
         written == static_cast<DWORD>(text.size());
}

// Something else wrote to the console (a command that reads it echoes what is typed there, Enter
// included): a carriage return would write the line again on the cursor's row and leave the old
// one standing. The line is blanked where it stands instead, the cursor left where the other
// writer put it: on its row, or higher up when a line end on the console's last row has scrolled
// it, the nearest row within the window that still begins with it. Where none does (written
// over, scrolled out of the window, wide characters that read back otherwise) it is left alone.
void EraseWhereItStands(const CONSOLE_SCREEN_BUFFER_INFO& info) {
  std::wstring text = Utf16(Status.Text);
  std::wstring there(text.size(), L'\0');
  for (SHORT row = static_cast<SHORT>(Status.Row); !text.empty() && row >= info.srWindow.Top;
       --row) {
    COORD start = {0, row};
    DWORD count = 0;
    if (ReadConsoleOutputCharacterW(StdErrorHandle, there.data(), static_cast<DWORD>(there.size()),
                                    start, &count) &&
        count == text.size() && there == text) {
      FillConsoleOutputCharacterW(StdErrorHandle, L' ', count, start, &count);
      return;
    }
  }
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

void StartRunStatus(const TMomentRec& start) { StartStatusLine(Status, start); }

uint32_t UpdateRunStatus(uint64_t bytesCaptured) {
  if (!Status.Active) return StatusNeverDue;
  // The counter the start was read with: a step of the clock does not show on the line.
  int64_t now = ReadMonotonicClock() / 1000;
  uint32_t wait = StatusWait(Status, now);
  if (wait > 0) return wait;
  CONSOLE_SCREEN_BUFFER_INFO info;
  bool known = ReadConsoleState(&info);
  // The line takes the row back with a carriage return: on a row that holds something already
  // (a prompt without its line end) it would wipe that out. Then there is no status line.
  if (known && (Status.Shown ? !CursorWhereTheLineLeftIt(info) : info.dwCursorPosition.X != 0)) {
    if (Status.Shown) EraseWhereItStands(info);
    Status.Active = false;
    return StatusNeverDue;
  }
  std::string line = StatusRewrite(Status, now, bytesCaptured, known ? UsableColumns(info) : 0);
  if (!line.empty()) {
    if (!WriteToConsole(line)) {
      Status.Active = false;  // the console has gone: the run goes on without the line
      return StatusNeverDue;
    }
    // Unknown, the place makes the next update take the line back and stop.
    Status.Row = Status.Column = -1;
    if (ReadConsoleState(&info)) {
      Status.Row = info.dwCursorPosition.Y;
      Status.Column = info.dwCursorPosition.X;
    }
  }
  return StatusWait(Status, now);
}

namespace {

// Takes the line off the screen: on its row, or where it stands when the cursor is no longer
// where the line left it (then false: something else writes to the console, and the line stops).
bool TakeBack() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  bool known = ReadConsoleState(&info);
  if (known && !CursorWhereTheLineLeftIt(info)) {
    EraseWhereItStands(info);
    return false;
  }
  // The whole row but its last column: the line and whatever the terminal put after it (an
  // echoed ^C). A console narrowed since gets no more than its width, so nothing wraps.
  size_t columns = known ? UsableColumns(info) : 0;
  WriteToConsole(StatusErasure(columns > 0 ? columns : Status.Columns));
  return true;
}

}  // namespace

void HideRunStatus() {
  if (!Status.Active || !Status.Shown) return;
  Status.Active = TakeBack();
  Status.Shown = false;
  Status.Columns = 0;
  Status.DueMilliseconds = ReadMonotonicClock() / 1000;
}

void EraseRunStatus() {
  if (Status.Active && Status.Shown) TakeBack();
  Status = TStatusLineRec{};
}
