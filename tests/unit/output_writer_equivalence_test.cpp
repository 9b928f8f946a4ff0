// The output writer gives the very bytes of one write after the end, whatever pieces the capture
// comes in and whenever the writer takes its turns: in every kind of channel, console code page
// and ANSI code page. A table of the cuts that matter, then random captures and schedules from a
// fixed seed, printed so that a failure can be made again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tests/writer_equivalence.h"

namespace {

// The bytes around the first difference, readable, for a failure's message.
std::string FirstDifference(const std::string& written, const std::string& onePass) {
  size_t at = 0;
  while (at < written.size() && at < onePass.size() && written[at] == onePass[at]) ++at;
  auto visible = [&](const std::string& bytes) {
    std::string out;
    size_t from = at > 16 ? at - 16 : 0;
    for (size_t i = from; i < bytes.size() && i < at + 16; ++i) {
      unsigned char c = static_cast<unsigned char>(bytes[i]);
      char hex[8];
      std::snprintf(hex, sizeof hex, c >= 0x20 && c < 0x7F && c != '\\' ? "%c" : "\\x%02X", c);
      out += hex;
    }
    return "[" + out + "]";
  };
  return "at byte " + std::to_string(at) + " of " + std::to_string(written.size()) + " and " +
         std::to_string(onePass.size()) + ": the writer " + visible(written) + ", one pass " +
         visible(onePass);
}

std::string Describe(const TWriterRunRec& run) {
  return std::string(run.Kind.Name) + ", console " + std::to_string(run.ConsoleCodePage) +
         ", ANSI " + std::to_string(run.AnsiCodePage);
}

// Runs the writer and checks it against one pass.
void ExpectOnePass(const TWriterRunRec& run, const std::string& what) {
  TWriterOutcomeRec outcome = RunWriter(run);
  EXPECT_TRUE(outcome.Written == outcome.OnePass)
      << what << "; " << Describe(run) << "; " << FirstDifference(outcome.Written, outcome.OnePass);
  EXPECT_TRUE(outcome.Whole) << what << "; " << Describe(run);
  EXPECT_EQ(HandOverShapeFault(run, outcome), "") << what << "; " << Describe(run);
}

std::string Times(std::string_view unit, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) out += unit;
  return out;
}

TEST(OutputWriterEquivalence, CutsThatMatterGiveTheBytesOfOnePass) {
  const std::string snowmen = Times("\xE2\x98\x83", 65535);  // cut by 64 KiB pieces
  struct Case {
    const char* what;
    uint32_t ansi;
    std::vector<std::string> pieces;  // each fed, then a turn of the writer
  } cases[] = {
      {"a UTF-8 character cut between two writes", 1252, {"caf\xC3", "\xA9 ok\r\n"}},
      {"a line UTF-8 in one write, ANSI in the next", 1252, {"caf\xC3\xA9 ", "caf\xE9\r\n"}},
      {"a 4-byte character cut after each byte", 1252, {"a\xF0", "\x9F", "\x98", "\x80!\n"}},
      {"the UTF-8 half alone, the ANSI half after the end", 1252, {"\xE2\x82\xAC ", "\x80"}},
      {"a prompt, then the answer's line", 1252, {"Name? ", "caf\xC3", "\xA9\r\n"}},
      {"progress redrawn, then a cut character", 1252, {"50%\r60%\r\xC3", "\xA9\r\n"}},
      {"NUL and a lone CR inside a cut line", 1252, {std::string("a\0\r\xE2", 4), "\x98\x83\n"}},
      {"a double-byte character cut", 932, {"\x93", "\xFA\r\n\x82", "\xA0"}},
      {"a trail byte in ASCII's range cut from its lead", 950, {"x\xA4", "\x40\n"}},
      {"a long UTF-8 line in pieces of 64 KiB",
       1252,
       {snowmen.substr(0, 65536), snowmen.substr(65536, 65536), snowmen.substr(131072) + "\r\n"}},
      {"a line past the channel's pieces, UTF-8 then ANSI",
       1252,
       {Times("caf\xC3\xA9 ", 12000), Times("caf\xE9 ", 100) + "\n"}},
      {"a long ANSI line ending after the end", 1252, {Times("caf\xE9 ", 14000)}},
  };
  for (const Case& c : cases) {
    for (const TChannelKindRec& kind : ChannelKinds) {
      for (uint32_t console : ConsoleCodePages) {
        TWriterRunRec run;
        run.Kind = kind;
        run.ConsoleCodePage = console;
        run.AnsiCodePage = c.ansi;
        run.MemoryBudget = 100000;  // the long lines go on in the spill file
        for (const std::string& piece : c.pieces) {
          run.Capture += piece;
          run.Steps.push_back(TWriterStepRec{piece.size(), true, WriterLookWhileRunning});
        }
        ExpectOnePass(run, c.what);
      }
    }
  }
}

// A random run: a capture of short units and, seldom, long ones (so that it stays fast), fed in
// pieces of 1 byte to 200 KB (as many small ones as large ones), the writer taking a turn after
// most of them, looking at little or at as much as its thread does.
TWriterRunRec RandomRun(std::mt19937& random, const std::vector<std::string>& units,
                        const std::vector<std::string>& longUnits) {
  auto below = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
  TWriterRunRec run;
  run.AnsiCodePage = AnsiCodePages[below(std::size(AnsiCodePages))];
  const uint64_t budgets[] = {64, 100000, DefaultCaptureMemoryBudget};
  run.MemoryBudget = budgets[below(3)];
  size_t count = 1 + below(200);
  for (size_t i = 0; i < count; ++i) {
    run.Capture += below(50) == 0 ? longUnits[below(longUnits.size())] : units[below(units.size())];
  }
  const uint64_t looks[] = {1, 7, 256, 4096, WriterLookWhileRunning};
  for (size_t fed = 0; fed < run.Capture.size();) {
    size_t size = static_cast<size_t>(
        std::exp(std::uniform_real_distribution<double>(0, std::log(200000.0))(random)));
    run.Steps.push_back(TWriterStepRec{size, below(4) != 0, looks[below(std::size(looks))]});
    fed += size;
  }
  return run;
}

TEST(OutputWriterEquivalence, RandomPiecesAndTurnsGiveTheBytesOfOnePass) {
  const uint32_t seed = 20261213;
  std::printf("OutputWriterEquivalence seed %u\n", seed);
  std::mt19937 random(seed);
  const std::vector<std::string> units = ShortCaptureUnits();
  const std::vector<std::string> longUnits = LongCaptureUnits();
  for (const TChannelKindRec& kind : ChannelKinds) {
    for (uint32_t console : ConsoleCodePages) {
      for (int i = 0; i < 6; ++i) {
        TWriterRunRec run = RandomRun(random, units, longUnits);
        run.Kind = kind;
        run.ConsoleCodePage = console;
        ExpectOnePass(run, "seed " + std::to_string(seed) + ", run " + std::to_string(i));
      }
    }
  }
}

TEST(OutputWriterEquivalence, AConsoleGetsLargeHandOversFilesAndPipes256Bytes) {
  // 39-byte lines in pieces of 390,000 bytes, the writer looking at 64 KiB a turn: at a console
  // calls far larger than 256 bytes and none larger than a hand-over; a file or a pipe the calls of
  // 256 bytes as before; the same bytes everywhere.
  const std::string lines = Times("0123456789abcdefghijklmnopqrstuvwxyzA\r\n", 10000);
  for (const TChannelKindRec& kind : ChannelKinds) {
    TWriterRunRec run;
    run.Kind = kind;
    run.ConsoleCodePage = 850;
    for (int i = 0; i < 4; ++i) {
      run.Capture += lines;
      run.Steps.push_back(TWriterStepRec{lines.size(), true, WriterLookWhileRunning});
      run.Steps.push_back(TWriterStepRec{0, true, WriterLookWhileRunning});
    }
    TWriterOutcomeRec outcome = RunWriter(run);
    std::string what = Describe(run);
    EXPECT_TRUE(outcome.Written == outcome.OnePass) << what;
    EXPECT_EQ(HandOverShapeFault(run, outcome), "") << what;
    size_t limit = kind.Console ? ConsoleHandOverSize : ChannelBufferSize;
    size_t full = 0;  // hand-overs of a whole buffer, but for the end of a line cut off
    for (size_t size : outcome.HandOvers) full += size > limit - 39 ? 1 : 0;
    EXPECT_GT(full * 10, outcome.HandOvers.size() * 9) << what;
    EXPECT_LT(outcome.HandOvers.size(), kind.Console ? 200u : 10000u) << what;
  }
}

}  // namespace
