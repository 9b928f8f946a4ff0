// Fuzz target: the output writer against one write after the end. The input names the kind of
// channel, the console and ANSI code pages and the store's memory budget, then the capture (its
// bytes as they are, but that 0xFF and the byte after it stand for one of the short capture units
// or, after them, the long ones: characters of every length, long runs), then the schedule: the
// pieces the capture comes in and the writer's turns between them. What the writer's channel handed
// over must be, byte for byte, what one pass of the whole capture gives, and every byte must be
// written.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "tests/writer_equivalence.h"

namespace {

// The capture stops growing here, so that a run stays short whatever units the input names.
constexpr size_t MostCaptured = 400000;

std::string CaptureFrom(const std::string& described, const std::vector<std::string>& units) {
  std::string capture;
  for (size_t i = 0; i < described.size() && capture.size() < MostCaptured; ++i) {
    unsigned char byte = static_cast<unsigned char>(described[i]);
    if (byte == 0xFF && i + 1 < described.size()) {
      capture += units[static_cast<unsigned char>(described[++i]) % units.size()];
    } else {
      capture.push_back(described[i]);
    }
  }
  return capture;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  static const std::vector<std::string> units = [] {
    std::vector<std::string> all = ShortCaptureUnits();
    for (std::string& unit : LongCaptureUnits()) all.push_back(std::move(unit));
    return all;
  }();
  FuzzedDataProvider data(bytes, size);
  TWriterRunRec run;
  run.Kind = data.PickValueInArray(ChannelKinds);
  run.ConsoleCodePage = data.PickValueInArray(ConsoleCodePages);
  run.AnsiCodePage = data.PickValueInArray(AnsiCodePages);
  run.MemoryBudget = data.PickValueInArray({uint64_t{64}, uint64_t{100000}, uint64_t{1} << 26});
  run.Capture = CaptureFrom(data.ConsumeRandomLengthString(), units);
  // Each piece: a size class (1 to 2^17 bytes, about 200 KB at most), a size within it, whether
  // the writer takes a turn after it, and how much it looks at then.
  while (data.remaining_bytes() > 0) {
    unsigned bits = data.ConsumeIntegralInRange<unsigned>(0, 17);
    size_t feed = data.ConsumeIntegralInRange<size_t>(size_t{1} << bits >> 1, size_t{1} << bits);
    bool turn = data.ConsumeBool();
    uint64_t look = data.PickValueInArray(
        {uint64_t{1}, uint64_t{7}, uint64_t{256}, uint64_t{4096}, WriterLookWhileRunning});
    run.Steps.push_back(TWriterStepRec{feed, turn, look});
  }
  TWriterOutcomeRec outcome = RunWriter(run);
  std::string what = std::string(run.Kind.Name) + ", console " +
                     std::to_string(run.ConsoleCodePage) + ", ANSI " +
                     std::to_string(run.AnsiCodePage);
  if (outcome.Written != outcome.OnePass) {
    size_t at = 0;
    while (at < outcome.Written.size() && at < outcome.OnePass.size() &&
           outcome.Written[at] == outcome.OnePass[at]) {
      ++at;
    }
    size_t from = at > 16 ? at - 16 : 0;
    FuzzFailure(what + ": the writer's bytes differ from one pass at byte " + std::to_string(at) +
                ": " + Visible(outcome.Written.substr(from, 32)) + " against " +
                Visible(outcome.OnePass.substr(from, 32)));
  }
  if (!outcome.Whole) FuzzFailure(what + ": the writer did not write every byte");
  std::string shape = HandOverShapeFault(run, outcome);
  if (!shape.empty()) FuzzFailure(what + ": " + shape);
  return 0;
}
