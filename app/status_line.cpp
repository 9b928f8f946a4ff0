// The portable half of the status line: its text, its cut, its pace and its erasure.
#include "app/status_line.h"

#include <algorithm>

std::string CapturedSizeText(uint64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  static const char* const units[] = {"KB", "MB", "GB", "TB"};
  uint64_t unit = 1024;
  size_t index = 0;
  while (index + 1 < std::size(units) && bytes / unit >= 1024) {
    unit *= 1024;
    ++index;
  }
  // Tenths, cut: 1023.99 KB stays 1023.9 KB rather than becoming 1024.0 KB.
  uint64_t tenths = bytes / unit * 10 + bytes % unit * 10 / unit;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " " + units[index];
}

std::string ElapsedSecondsText(int64_t milliseconds) {
  int64_t seconds = std::max<int64_t>(milliseconds, 0) / 1000;
  auto twoDigits = [](int64_t value) { return (value < 10 ? "0" : "") + std::to_string(value); };
  return twoDigits(seconds / 3600) + ":" + twoDigits(seconds / 60 % 60) + ":" +
         twoDigits(seconds % 60);
}

std::string StatusLineText(std::string_view displayName, int64_t elapsedMilliseconds,
                           uint64_t bytes) {
  return std::string(displayName) + " : running " + ElapsedSecondsText(elapsedMilliseconds) +
         " . " + CapturedSizeText(bytes) + " captured";
}

std::string CutToColumns(std::string_view text, size_t columns, size_t* used) {
  size_t at = 0;
  size_t taken = 0;
  while (at < text.size()) {
    unsigned char lead = static_cast<unsigned char>(text[at]);
    size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    size_t width = length <= 2 ? 1 : 2;
    if (taken + width > columns || at + length > text.size()) break;
    at += length;
    taken += width;
  }
  *used = taken;
  return std::string(text.substr(0, at));
}

std::string StatusErasure(size_t columns) {
  if (columns == 0) return std::string();
  return "\r" + std::string(columns, ' ') + "\r";
}

void StartStatusLine(TStatusLineRec& status, const TMomentRec& start) {
  status.StartMilliseconds = start.MonotonicMicroseconds / 1000;
  status.DueMilliseconds = status.StartMilliseconds + StatusLineDelay;
}

uint32_t StatusWait(const TStatusLineRec& status, int64_t nowMilliseconds) {
  if (!status.Active) return StatusNeverDue;
  int64_t left = status.DueMilliseconds - nowMilliseconds;
  if (left <= 0 || left > StatusLinePeriod) return 0;
  return static_cast<uint32_t>(left);
}

std::string StatusRewrite(TStatusLineRec& status, int64_t nowMilliseconds, uint64_t bytes,
                          size_t columns) {
  status.DueMilliseconds = nowMilliseconds + StatusLinePeriod;
  size_t used = 0;
  std::string text = CutToColumns(
      StatusLineText(status.DisplayName, nowMilliseconds - status.StartMilliseconds, bytes),
      columns, &used);
  if (used == 0) return std::string();
  // A shorter line than the one before (a unit changed, the console narrowed) leaves no tail.
  size_t tail =
      status.Shown && status.Columns > used ? std::min(status.Columns, columns) - used : 0;
  status.Shown = true;
  status.Columns = used;
  status.Text = text;
  return "\r" + text + std::string(tail, ' ');
}
