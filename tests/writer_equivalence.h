// The output writer set beside one write after the end: a capture fed to the store in pieces, the
// writer taking its turns between them as its thread does, and what its channel handed over
// against one pass of the whole capture through a fresh channel of the same kind. Shared by the
// unit test (a table and random cases) and the fuzz target, which build the captures and the
// schedules their own ways. The writer's channel hands over as the product's does: at a console in
// large hand-overs (BeginLargeHandOvers), elsewhere in 256-byte ones; HandOverShapeFault checks
// each hand-over's size and end.
#ifndef CHRONEX_TESTS_WRITER_EQUIVALENCE_H_
#define CHRONEX_TESTS_WRITER_EQUIVALENCE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/capture_feed.h"
#include "app/output_writer.h"
#include "core/channel.h"
#include "core/character_tail.h"
#include "core/codepage.h"

/// Where standard output may go: what the channel is bound to.
struct TChannelKindRec {
  const char* Name;
  /// The handle is a console.
  bool Console;
  /// The process has a console: the channel converts to the console's code page.
  bool AtConsole;
};

/// Every kind of channel, in this one place, for every test that goes over them. A file and a
/// pipe differ only in their handles, which the recording hand-over stands in for: both are
/// listed, so that a channel that comes to tell them apart is tried with each.
inline constexpr TChannelKindRec ChannelKinds[] = {
    {"console", true, true},
    {"file at a console", false, true},
    {"pipe at a console", false, true},
    {"no console", false, false},
};

/// The console code pages tried: Western OEM ones, the ANSI one, UTF-8, a double-byte one.
inline constexpr uint32_t ConsoleCodePages[] = {437, 850, 1252, 65001, 932};

/// The ANSI code pages tried: the Western one and the double-byte ones.
inline constexpr uint32_t AnsiCodePages[] = {1252, 932, 936, 949, 950};

/// Short pieces of captures: characters of every length in UTF-8, ANSI bytes that are no UTF-8,
/// double-byte characters, line ends, NUL.
inline std::vector<std::string> ShortCaptureUnits() {
  return {
      "a",
      "word ",
      "\r",
      "\n",
      "\r\n",
      std::string(1, '\0'),
      "\xC3\xA9",          // e acute, 2 bytes
      "\xE2\x82\xAC",      // euro sign, 3 bytes
      "\xE2\x98\x83",      // snowman, 3 bytes
      "\xF0\x9F\x98\x80",  // a face, 4 bytes
      "\xE9",              // e acute in 1252
      "\x80",              // the euro sign in 1252
      "\xFF",
      "\xC3",      // a UTF-8 lead byte alone
      "\x93\xFA",  // 932: a kanji
      "\x82\xA0",  // 932: a hiragana
      "\xB1",      // 932: a half-width katakana, one byte
      "\xC4\xE3",  // 936
      "\xB0\xA1",  // 949
      "\xA4\x40",  // 950: a trail byte in ASCII's range
  };
}

/// Long pieces of captures: runs longer than the channel's buffer (256 bytes) and than the pieces
/// the store and the channel read (64 KiB).
inline std::vector<std::string> LongCaptureUnits() {
  auto times = [](std::string_view unit, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) out += unit;
    return out;
  };
  return {
      times("x", 300),
      times("caf\xC3\xA9 ", 14000),              // 84,000 bytes of UTF-8
      times("caf\xE9 ", 14000),                  // 70,000 bytes of ANSI
      times("\x82\xA0", 35000),                  // 70,000 bytes of 932
      times("\xE2\x98\x83", 300) + "caf\xE9\n",  // UTF-8, then ANSI, on one line
  };
}

/// One step of a schedule: the capture hands the store Feed more bytes; then, when Turn, the
/// writer takes a turn, looking at no more than Look new bytes, as its thread does.
struct TWriterStepRec {
  size_t Feed = 0;
  bool Turn = true;
  uint64_t Look = WriterLookWhileRunning;
};

/// A run of the writer: where it writes, the capture, and how it comes. After the last step the
/// rest of the capture comes at once, the feed ends, and the writer writes the rest, as its thread
/// does after the command's end.
struct TWriterRunRec {
  TChannelKindRec Kind = ChannelKinds[0];
  uint32_t ConsoleCodePage = 850;
  uint32_t AnsiCodePage = 1252;
  /// The store's memory budget: a small one puts the rest in the spill file.
  uint64_t MemoryBudget = DefaultCaptureMemoryBudget;
  std::string Capture;
  std::vector<TWriterStepRec> Steps;
};

/// What the writer's channel handed over, and what one pass of the whole capture gives; and
/// whether the writer ended whole, every byte written.
struct TWriterOutcomeRec {
  std::string Written;
  /// The size of each of the writer's hand-overs, in order.
  std::vector<size_t> HandOvers;
  std::string OnePass;
  bool Whole = false;
};

namespace writer_equivalence {

// Where a channel's hand-overs go, the channel's handle: their bytes and, when wanted, their sizes.
struct TRecordingRec {
  std::string* Bytes = nullptr;
  std::vector<size_t>* Sizes = nullptr;
};

inline bool Record(void* handle, const char* bytes, size_t count, uint32_t*) {
  auto* recording = static_cast<TRecordingRec*>(handle);
  recording->Bytes->append(bytes, count);
  if (recording->Sizes != nullptr) recording->Sizes->push_back(count);
  return true;
}

inline void Bind(TChannelRec& channel, TRecordingRec* recording, const TWriterRunRec& run) {
  BindChannel(channel, recording, run.Kind.AtConsole ? run.ConsoleCodePage : CodePageAnsi,
              "standard output");
  channel.Console = run.Kind.Console;
  channel.HandOver = Record;
  channel.HoldFailure = true;
}

}  // namespace writer_equivalence

/// Runs the writer as the run says, and one pass of the whole capture beside it. Sets the ANSI
/// code page for the run and puts the old one back.
inline TWriterOutcomeRec RunWriter(const TWriterRunRec& run) {
  uint32_t ansi = AnsiCodePage;
  AnsiCodePage = run.AnsiCodePage;
  TWriterOutcomeRec outcome;

  TCaptureFeedRec feed;
  feed.Store = NewCaptureStore(DefaultCaptureLimit, run.MemoryBudget);
  TChannelRec channel;
  writer_equivalence::TRecordingRec recording{&outcome.Written, &outcome.HandOvers};
  writer_equivalence::Bind(channel, &recording, run);
  TOutputWriterRec writer = NewOutputWriter(feed, channel);
  BeginLargeHandOvers(channel);  // as StartOutputWriter: at a console only
  std::string_view rest = run.Capture;
  for (const TWriterStepRec& step : run.Steps) {
    std::string_view piece = rest.substr(0, step.Feed);
    rest.remove_prefix(piece.size());
    if (!piece.empty()) FeedCaptured(feed, piece);
    if (!step.Turn) continue;
    uint64_t end = WritableEnd(writer, FeedState(feed), step.Look);
    if (!writer.Stopped && end > writer.Written) WriteUpTo(writer, channel, end);
  }
  if (!rest.empty()) FeedCaptured(feed, rest);
  EndFeed(feed);
  WriteUpTo(writer, channel, WritableEnd(writer, FeedState(feed)));
  EndLargeHandOvers(channel);  // as FinishOutputWriter
  FlushChannel(channel);
  outcome.Whole = writer.Outcome.Whole && !writer.Stopped && writer.Written == run.Capture.size();
  ReleaseCapture(feed.Store);

  TChannelRec once;
  writer_equivalence::TRecordingRec onePass{&outcome.OnePass, nullptr};
  writer_equivalence::Bind(once, &onePass, run);
  WriteMixedText(once, AnsiText(run.Capture));
  FlushChannel(once);

  AnsiCodePage = ansi;
  return outcome;
}

/// What is wrong with the shape of the writer's hand-overs, or empty: a file or a pipe gets calls
/// of at most the channel's 256 bytes; a console calls of at most ConsoleHandOverSize, each but the
/// last (the capture's own end may cut a character) ending with a whole character in the console's
/// code page, read from the call's first byte.
inline std::string HandOverShapeFault(const TWriterRunRec& run, const TWriterOutcomeRec& outcome) {
  size_t most = run.Kind.Console ? ConsoleHandOverSize : ChannelBufferSize;
  uint32_t codePage = ResolveCodePage(run.Kind.AtConsole ? run.ConsoleCodePage : CodePageAnsi);
  size_t at = 0;
  for (size_t i = 0; i < outcome.HandOvers.size(); ++i) {
    size_t size = outcome.HandOvers[i];
    if (size > most) {
      return "hand-over " + std::to_string(i) + " of " + std::to_string(size) + " bytes";
    }
    if (run.Kind.Console && i + 1 < outcome.HandOvers.size() &&
        IncompleteCharacterTail(outcome.Written.data() + at, size, codePage) != 0) {
      return "hand-over " + std::to_string(i) + " ends inside a character";
    }
    at += size;
  }
  return std::string();
}

#endif  // CHRONEX_TESTS_WRITER_EQUIVALENCE_H_
