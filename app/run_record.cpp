// The run record's line: JSON escaping, ISO 8601 local times with their offsets, the fields in
// order; and the lines that say a record could not be had.
#include "app/run_record.h"

#include <cstdio>

#include "core/codepage.h"
#include "core/datetime.h"
#include "core/utf8.h"

namespace {

std::string Utf8Bytes(const TText& text) {
  uint32_t codePage = ResolveCodePage(text.CodePage);
  return codePage == CodePageUtf8 ? text.Bytes
                                  : ConvertCodePage(text.Bytes, codePage, CodePageUtf8);
}

// The length of the UTF-8 sequence that a lead byte opens; 0 for a byte that opens none.
size_t LeadLength(unsigned char c) {
  return c < 0x80                 ? 1
         : c >= 0xC2 && c <= 0xDF ? 2
         : c >= 0xE0 && c <= 0xEF ? 3
         : c >= 0xF0 && c <= 0xF4 ? 4
                                  : 0;
}

void AppendEscaped(std::string& out, std::string_view utf8) {
  static constexpr char Hex[] = "0123456789abcdef";
  for (size_t i = 0; i < utf8.size();) {
    auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      if (c == '"' || c == '\\') {
        out += '\\';
        out += static_cast<char>(c);
      } else if (c == '\n') {
        out += "\\n";
      } else if (c == '\r') {
        out += "\\r";
      } else if (c == '\t') {
        out += "\\t";
      } else if (c < 0x20) {
        out += "\\u00";
        out += Hex[c >> 4];
        out += Hex[c & 15];
      } else {
        out += static_cast<char>(c);
      }
      ++i;
      continue;
    }
    size_t length = LeadLength(c);
    if (length != 0 && i + length <= utf8.size() && IsValidUtf8(utf8.substr(i, length))) {
      out.append(utf8.substr(i, length));
      i += length;
    } else {
      out += "\xEF\xBF\xBD";  // U+FFFD for a byte that starts no whole sequence
      ++i;
    }
  }
}

// A whole number with at least `width` digits.
std::string Digits(int64_t value, int width) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%0*lld", width, static_cast<long long>(value));
  return buffer;
}

void AppendField(std::string& line, const char* name, const std::string& json) {
  if (line.size() > 1) line += ',';
  line += '"';
  line += name;
  line += "\":";
  line += json;
}

TText Words(const std::string& words) { return AnsiText(words); }

TText PathText(const std::string& path) { return TText{path, CodePageUtf8}; }

}  // namespace

std::string JsonString(const TText& text) {
  std::string out = "\"";
  AppendEscaped(out, Utf8Bytes(text));
  out += '"';
  return out;
}

std::string IsoLocalTime(const TMomentRec& moment) {
  // Decoded from the very value the report renders, so that both show the same digits.
  TDateTimePartsRec parts = DecodeDateTime(LocalDateTimeOf(moment));
  int32_t offset = moment.OffsetMinutes;
  char sign = offset < 0 ? '-' : '+';
  if (offset < 0) offset = -offset;
  return Digits(parts.Year, 4) + '-' + Digits(parts.Month, 2) + '-' + Digits(parts.Day, 2) + 'T' +
         Digits(parts.Hour, 2) + ':' + Digits(parts.Minute, 2) + ':' + Digits(parts.Second, 2) +
         '.' + Digits(parts.Millisecond, 3) + sign + Digits(offset / 60, 2) + ':' +
         Digits(offset % 60, 2);
}

std::string RunRecordLine(const TRunRecordRec& record) {
  std::string line = "{";
  AppendField(line, "command_line", JsonString(record.CommandLine));
  AppendField(line, "start", '"' + IsoLocalTime(record.Start) + '"');
  AppendField(line, "end", '"' + IsoLocalTime(record.End) + '"');
  AppendField(line, "elapsed_ms", std::to_string(record.ElapsedMilliseconds));
  AppendField(line, "status", std::to_string(record.CommandExitStatus));
  AppendField(line, "exit_code", std::to_string(record.ExitCode));
  AppendField(line, "output_bytes", std::to_string(record.OutputBytes));
  AppendField(line, "output_kept", std::to_string(record.OutputKept));
  std::string messages = "[";
  for (const TText& message : record.Messages) {
    if (messages.size() > 1) messages += ',';
    messages += JsonString(message);
  }
  messages += ']';
  AppendField(line, "messages", messages);
  AppendField(line, "version", JsonString(record.Version));
  line += "}\r\n";
  return line;
}

TComplaintRec RecordOpenComplaint(const std::string& path, uint32_t error, const TText& message) {
  return {{Words("the record file "), PathText(path),
           Words(" (CHRONEX_RECORD) could not be opened, so the command was not run: error " +
                 std::to_string(error) + ": "),
           message}};
}

TComplaintRec RecordWriteComplaint(const std::string& path, uint32_t error, const TText& message) {
  return {{Words("the run's record could not be written to "), PathText(path),
           Words(": error " + std::to_string(error) + ": "), message}};
}

TText MessageLine(const TText& displayName, const TComplaintRec& complaint) {
  std::string line = Utf8Bytes(displayName) + ": ";
  for (const TText& part : complaint.Parts) line += Utf8Bytes(part);
  return TText{line, CodePageUtf8};
}

void EndWithFailedRecord(TRunEndRec& ending, const TComplaintRec& complaint) {
  if (!ending.ToolFailed) ending.ExitCode = ExitCodeRecordFailed;
  ending.ToolFailed = true;
  ending.Complaints.push_back(complaint);
}
