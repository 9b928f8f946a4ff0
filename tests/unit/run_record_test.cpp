// The run record's line, field by field and whole, with stand-in zones for the offsets; and the
// settings that ask for it, read from a stand-in environment.
#include "app/run_record.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "app/report.h"
#include "app/run_settings.h"
#include "core/datetime.h"
#include "core/utf8.h"
#include "tests/unit/regional_formats_fixture.h"

namespace {

/// An instant in UTC, as TMomentRec counts it.
int64_t UtcAt(int year, int month, int day, int hour, int minute, int second, int millisecond) {
  return int64_t{EncodeDate(year, month, day)} * MillisecondsPerDay +
         ((int64_t{hour} * 60 + minute) * 60 + second) * 1000 + millisecond;
}

// Summer time in Central Europe ends at 01:00 UTC on 27 October 2024: 03:00 local becomes 02:00.
const int64_t AutumnChange = UtcAt(2024, 10, 27, 1, 0, 0, 0);
int32_t EndOfSummer(int64_t utc) { return utc < AutumnChange ? 120 : 60; }
// ... and begins at 01:00 UTC on 31 March 2024: 02:00 local becomes 03:00.
const int64_t SpringChange = UtcAt(2024, 3, 31, 1, 0, 0, 0);
int32_t StartOfSummer(int64_t utc) { return utc < SpringChange ? 60 : 120; }
int32_t Utc(int64_t) { return 0; }
int32_t Newfoundland(int64_t) { return -210; }
int32_t Nepal(int64_t) { return 345; }
int32_t NewYork(int64_t) { return -300; }

std::string Shown(const std::string& bytes) {
  std::string shown;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F) {
      shown += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      shown += hex;
    }
  }
  return shown;
}

TEST(JsonString, EscapesWhatJsonAsksAndKeepsEveryCharacter) {
  struct Case {
    const char* what;
    TText text;
    std::string json;
  } cases[] = {
      {"empty", TText{"", CodePageUtf8}, "\"\""},
      {"quotes and backslashes, as a command line has them",
       TText{"\"C:\\R&D\\x.exe\" a\\\\b \"c d\"", CodePageUtf8},
       "\"\\\"C:\\\\R&D\\\\x.exe\\\" a\\\\\\\\b \\\"c d\\\"\""},
      {"tab, line ends and the other control characters",
       TText{std::string("a\tb\r\nc\x01\x1F\x7F", 9), CodePageUtf8},
       "\"a\\tb\\r\\nc\\u0001\\u001f\x7F\""},
      {"a NUL byte", TText{std::string("a\0b", 3), CodePageUtf8}, "\"a\\u0000b\""},
      {"beyond ASCII: two, three and four bytes, as they are",
       TText{"caf\xC3\xA9 \xE2\x82\xAC \xE2\x98\x83 \xF0\x9F\x98\x80", CodePageUtf8},
       "\"caf\xC3\xA9 \xE2\x82\xAC \xE2\x98\x83 \xF0\x9F\x98\x80\""},
      {"an ANSI text made UTF-8", AnsiText("caf\xE9 \x80"), "\"caf\xC3\xA9 \xE2\x82\xAC\""},
      {"bytes that are no UTF-8: a cut sequence, a stray byte, an overlong form, a surrogate",
       TText{"a\xC3 b\xFF c\xC0\xAF d\xED\xA0\x80 e\xE2\x82", CodePageUtf8},
       "\"a\xEF\xBF\xBD b\xEF\xBF\xBD c\xEF\xBF\xBD\xEF\xBF\xBD "
       "d\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
       " e\xEF\xBF\xBD\xEF\xBF\xBD\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Shown(JsonString(c.text)), Shown(c.json)) << c.what;
  }
}

// Whatever the bytes, the string is one line of valid UTF-8 that a JSON reader takes: random texts
// of bytes drawn mostly from the awkward ones (controls, quotes, backslashes, UTF-8 lead and
// continuation bytes).
TEST(JsonString, AnyBytesGiveOneLineOfValidUtf8) {
  static const char Awkward[] = "\0\x01\t\n\r\x1F\"\\a\x7F\x80\xBF\xC0\xC3\xE2\xED\xF0\xF4\xF5\xFF";
  const std::string awkward(Awkward, sizeof Awkward - 1);
  std::mt19937 random(35);
  for (int round = 0; round < 2000; ++round) {
    std::string bytes(random() % 12, '\0');
    for (char& c : bytes) c = awkward[random() % awkward.size()];
    std::string json = JsonString(TText{bytes, CodePageUtf8});
    ASSERT_TRUE(IsValidUtf8(json)) << Shown(bytes);
    for (unsigned char c : json) ASSERT_GE(c, 0x20) << Shown(bytes);
    ASSERT_EQ(json.front(), '"');
    ASSERT_EQ(json.back(), '"');
  }
}

class IsoLocalTimeTest : public RegionalFormatsTest {};

TEST_F(IsoLocalTimeTest, TheOffsetInForceAtEachInstant) {
  struct Case {
    const char* what;
    int64_t utc;
    TOffsetRule rule;
    const char* iso;
  } cases[] = {
      {"UTC", UtcAt(2024, 5, 24, 13, 2, 51, 123), Utc, "2024-05-24T13:02:51.123+00:00"},
      {"east of UTC", UtcAt(2024, 5, 24, 13, 2, 51, 123), EndOfSummer,
       "2024-05-24T15:02:51.123+02:00"},
      {"west of UTC, into the day before", UtcAt(2024, 1, 1, 3, 0, 0, 7), NewYork,
       "2023-12-31T22:00:00.007-05:00"},
      {"half an hour west", UtcAt(2024, 2, 29, 12, 0, 0, 0), Newfoundland,
       "2024-02-29T08:30:00.000-03:30"},
      {"three quarters of an hour east", UtcAt(2024, 12, 31, 18, 15, 0, 999), Nepal,
       "2025-01-01T00:00:00.999+05:45"},
      {"the last millisecond of summer time", AutumnChange - 1, EndOfSummer,
       "2024-10-27T02:59:59.999+02:00"},
      {"the first of winter time: an hour earlier on the clock", AutumnChange, EndOfSummer,
       "2024-10-27T02:00:00.000+01:00"},
      {"the last millisecond of winter time", SpringChange - 1, StartOfSummer,
       "2024-03-31T01:59:59.999+01:00"},
      {"the first of summer time: an hour later on the clock", SpringChange, StartOfSummer,
       "2024-03-31T03:00:00.000+02:00"},
  };
  for (const Case& c : cases) {
    TMomentRec moment = MomentAt(c.utc, c.rule);
    EXPECT_EQ(IsoLocalTime(moment), c.iso) << c.what;
    // The same local time the report shows of the moment.
    std::string report =
        RenderDateTime(AnsiText("yyyy-mm-dd\"T\"hh:nn:ss.zzz"), LocalDateTimeOf(moment), false)
            .Bytes;
    EXPECT_EQ(IsoLocalTime(moment).substr(0, 23), report) << c.what;
  }
}

// A run as the main routine fills its record.
TRunRecordRec Record(int64_t startUtc, int64_t endUtc, TOffsetRule rule) {
  TRunRecordRec record;
  record.CommandLine = TText{"echo \"h\xC3\xA9\" & exit /b 3", CodePageUtf8};
  record.Start = MomentAt(startUtc, rule);
  record.End = MomentAt(endUtc, rule);
  record.ElapsedMilliseconds = ElapsedMillisecondsBetween(record.Start, record.End);
  record.Version = AnsiText("1.0.0.70");
  return record;
}

TEST_F(IsoLocalTimeTest, TheWholeLine) {
  const int64_t start = UtcAt(2024, 5, 24, 13, 2, 51, 123);
  TRunRecordRec run = Record(start, start + 10333, EndOfSummer);
  run.CommandExitStatus = 3;
  run.OutputBytes = 6;
  run.OutputKept = 6;

  // Across the end of summer time: the local times an hour less apart than the run was long.
  TRunRecordRec acrossTheChange =
      Record(AutumnChange - 1800000, AutumnChange + 1800001, EndOfSummer);
  acrossTheChange.CommandExitStatus = -1073741819;  // a negative status, as the report shows it

  TRunRecordRec failedStart = Record(start, start, EndOfSummer);
  failedStart.ExitCode = 1;
  failedStart.Messages.push_back(MessageLine(
      AnsiText("CHRONEX"),
      {{AnsiText("the command could not be started: CreateProcessW failed with error 2: "),
        AnsiText("Le fichier sp\xE9"
                 "cifi\xE9 est introuvable.")}}));

  TRunRecordRec cut = Record(start, start + 1, Utc);
  cut.CommandExitStatus = 3;
  cut.ExitCode = 2;
  cut.OutputBytes = 100000;
  cut.OutputKept = 4096;
  cut.Messages.push_back(MessageLine(
      AnsiText("CHRONEXCUT"), {{AnsiText("the command's output was cut after 4096 bytes")}}));
  cut.Messages.push_back(
      MessageLine(AnsiText("CHRONEXCUT"), {{AnsiText("the run was \"ended\"")}}));

  const std::string command = "{\"command_line\":\"echo \\\"h\xC3\xA9\\\" & exit /b 3\",";
  struct Case {
    const char* what;
    TRunRecordRec record;
    std::string line;
  } cases[] = {
      {"a run", run,
       command + "\"start\":\"2024-05-24T15:02:51.123+02:00\","
                 "\"end\":\"2024-05-24T15:03:01.456+02:00\",\"elapsed_ms\":10333,\"status\":3,"
                 "\"exit_code\":0,\"output_bytes\":6,\"output_kept\":6,\"messages\":[],"
                 "\"version\":\"1.0.0.70\"}\r\n"},
      {"across the end of summer time: the elapsed time is the run's", acrossTheChange,
       command + "\"start\":\"2024-10-27T02:30:00.000+02:00\","
                 "\"end\":\"2024-10-27T02:30:00.001+01:00\",\"elapsed_ms\":3600001,"
                 "\"status\":-1073741819,\"exit_code\":0,\"output_bytes\":0,\"output_kept\":0,"
                 "\"messages\":[],\"version\":\"1.0.0.70\"}\r\n"},
      {"a failed start, with the system's text made UTF-8", failedStart,
       command + "\"start\":\"2024-05-24T15:02:51.123+02:00\","
                 "\"end\":\"2024-05-24T15:02:51.123+02:00\",\"elapsed_ms\":0,\"status\":0,"
                 "\"exit_code\":1,\"output_bytes\":0,\"output_kept\":0,\"messages\":[\"CHRONEX: the"
                 " command could not be started: CreateProcessW failed with error 2: Le fichier"
                 " sp\xC3\xA9"
                 "cifi\xC3\xA9 est introuvable.\"],\"version\":\"1.0.0.70\"}\r\n"},
      {"a cut output, two lines on standard error", cut,
       command + "\"start\":\"2024-05-24T13:02:51.123+00:00\","
                 "\"end\":\"2024-05-24T13:02:51.124+00:00\",\"elapsed_ms\":1,\"status\":3,"
                 "\"exit_code\":2,\"output_bytes\":100000,\"output_kept\":4096,\"messages\":["
                 "\"CHRONEXCUT: the command's output was cut after 4096 bytes\","
                 "\"CHRONEXCUT: the run was \\\"ended\\\"\"],\"version\":\"1.0.0.70\"}\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Shown(RunRecordLine(c.record)), Shown(c.line)) << c.what;
  }
}

TEST(EndWithFailedRecord, TwoUnlessTheRunEndedWithAFailureOfItsOwn) {
  struct Case {
    const char* what;
    int32_t exitCode;
    bool toolFailed;
    int32_t after;
  } cases[] = {
      {"a run that went well", 0, false, 2},
      {"a run that ended with the command's status", 3, false, 2},
      {"a status of 2 from the command", 2, false, 2},
      {"a failed start", 1, true, 1},
      {"an interruption", -1073741510, true, -1073741510},
  };
  for (const Case& c : cases) {
    TRunEndRec ending;
    ending.ExitCode = c.exitCode;
    ending.ToolFailed = c.toolFailed;
    ending.Complaints.push_back({{AnsiText("before")}});
    EndWithFailedRecord(ending, RecordWriteComplaint("R:\\r.jsonl", 112, AnsiText("Disk full.")));
    EXPECT_EQ(ending.ExitCode, c.after) << c.what;
    ASSERT_EQ(ending.Complaints.size(), 2u) << c.what;
    EXPECT_EQ(MessageLine(AnsiText("CHRONEX"), ending.Complaints[1]).Bytes,
              "CHRONEX: the run's record could not be written to R:\\r.jsonl: error 112: Disk "
              "full.")
        << c.what;
  }
}

TEST(RecordOpenComplaint, NamesThePathAndTheError) {
  TComplaintRec complaint =
      RecordOpenComplaint("Z:\\\xE2\x98\x83\\r.jsonl", 3, AnsiText("The path was not found."));
  EXPECT_EQ(MessageLine(AnsiText("CHRONEX"), complaint).Bytes,
            "CHRONEX: the record file Z:\\\xE2\x98\x83\\r.jsonl (CHRONEX_RECORD) could not be "
            "opened, so the command was not run: error 3: The path was not found.");
}

std::map<std::string, std::string> Environment;

bool StandInVariable(const std::string& name, std::string* value) {
  auto found = Environment.find(name);
  if (found == Environment.end()) return false;
  *value = found->second;
  return true;
}

TEST(ReadRunSettings, StatusOrNothingAndARecordPath) {
  const std::string refused =
      "\", so the command was not run: it takes \"status\" (end with the command's status) or "
      "nothing";
  struct Case {
    const char* what;
    std::map<std::string, std::string> environment;
    bool accepted;
    bool endWithStatus;
    std::string recordPath;
    std::string refusal;
  } cases[] = {
      {"neither set", {}, true, false, "", ""},
      {"both set to nothing: as if not set",
       {{"CHRONEX_EXIT", ""}, {"CHRONEX_RECORD", ""}},
       true,
       false,
       "",
       ""},
      {"status", {{"CHRONEX_EXIT", "status"}}, true, true, "", ""},
      {"status in any case", {{"CHRONEX_EXIT", "STATUS"}}, true, true, "", ""},
      {"Status", {{"CHRONEX_EXIT", "Status"}}, true, true, "", ""},
      {"a typo", {{"CHRONEX_EXIT", "stauts"}}, false, false, "", "stauts"},
      {"the blank that `set CHRONEX_EXIT=status & ...` leaves",
       {{"CHRONEX_EXIT", "status "}},
       false,
       false,
       "",
       "status "},
      {"a number", {{"CHRONEX_EXIT", "1"}}, false, false, "", "1"},
      {"a wrong value beyond ASCII, as typed",
       {{"CHRONEX_EXIT", "st\xC3\xA4tus"}},
       false,
       false,
       "",
       "st\xC3\xA4tus"},
      {"a record path beyond the ANSI code page",
       {{"CHRONEX_RECORD", "C:\\\xE2\x98\x83\\runs.jsonl"}},
       true,
       false,
       "C:\\\xE2\x98\x83\\runs.jsonl",
       ""},
      {"both",
       {{"CHRONEX_EXIT", "status"}, {"CHRONEX_RECORD", "r.jsonl"}},
       true,
       true,
       "r.jsonl",
       ""},
  };
  for (const Case& c : cases) {
    Environment = c.environment;
    TRunSettingsRec settings;
    settings.RecordPath = "left over";
    TComplaintRec refusal;
    EXPECT_EQ(ReadRunSettings(StandInVariable, &settings, &refusal), c.accepted) << c.what;
    if (c.accepted) {
      EXPECT_EQ(settings.EndWithStatus, c.endWithStatus) << c.what;
      EXPECT_EQ(settings.RecordPath, c.recordPath) << c.what;
    } else {
      EXPECT_EQ(MessageLine(AnsiText("CHRONEX"), refusal).Bytes,
                "CHRONEX: CHRONEX_EXIT is \"" + c.refusal + refused)
          << c.what;
    }
  }
  Environment.clear();
}

}  // namespace
