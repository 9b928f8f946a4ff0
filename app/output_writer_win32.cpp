// The output writer's thread: while the command runs it waits for the capture store to grow,
// writes what may go to standard output, and keeps the status line below the output. The capture
// never waits for it: a console that writes slowly, a selection held in its window, or a reader
// of a pipe that does not read holds up this thread alone, never the command or its time.
#include <new>
#include <system_error>
#include <thread>

#include "app/output_writer.h"
#include "app/status_line.h"
#include "core/channel.h"

namespace {

// One run at a time.
TOutputWriterRec Writer;
std::thread WriterThread;

// Writes what may go now, looking at no more than `most` new bytes; whether anything was written.
// The status line, on the same console, goes off the screen first, so that the output never lands
// in the middle of it.
bool WriteWhatHasCome(const TFeedStateRec& state, uint64_t most = UINT64_MAX) {
  uint64_t end = WritableEnd(Writer, state, most);
  if (Writer.Stopped || end <= Writer.Written) return false;
  if (OutChannel.Console) HideRunStatus();
  WriteUpTo(Writer, OutChannel, end);
  return true;
}

void WriteAsItComes() {
  TCaptureFeedRec& feed = *Writer.Feed;
  uint64_t looked = 0;  // how much of the store there was when nothing more could be written
  uint32_t wait = UpdateRunStatus(0);
  for (;;) {
    TFeedStateRec state = WaitForFeed(feed, looked, wait);
    if (state.Ended) break;
    bool wrote = WriteWhatHasCome(state, WriterLookWhileRunning);
    // The status line goes below whole lines only: after a line's beginning it would take the
    // row back and wipe that out.
    wait = Writer.AtLineStart || !OutChannel.Console ? UpdateRunStatus(state.Read) : StatusNeverDue;
    if (!wrote) {
      // Wait for more; where lines are held back, once all that has come is looked at.
      looked = Writer.WholeLines && !Writer.Stopped ? Writer.Watch.Scanned : state.Kept;
    } else if (WaitForFeedEnd(feed, WriterPause)) {
      break;
    } else {
      looked = Writer.Written;  // look again at once: more may have come meanwhile
    }
  }
  // The command has ended: the screen ends as it would have without the status line, then the
  // rest, whole lines or not.
  EraseRunStatus();
  WriteWhatHasCome(FeedState(feed));
}

// The thread: WriteAsItComes, and if memory is refused on the way (a piece to look at, the
// status line's text), the writing ends as a conversion refused ends it, the command runs on, and
// the thread waits for its end, which the main thread may not wait for otherwise.
void WriterThreadMain() {
  try {
    WriteAsItComes();
    return;
  } catch (const std::bad_alloc&) {
  }
  Writer.Outcome = TCapturedWriteRec{false, 0, 0, true};
  Writer.Stopped = true;
  while (!WaitForFeedEnd(*Writer.Feed, StatusLinePeriod)) {
  }
  try {
    EraseRunStatus();
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace

void StartOutputWriter(TCaptureFeedRec& feed) {
  Writer = NewOutputWriter(feed, OutChannel);
  OutChannel.HoldFailure = true;
  // At a console item 4 goes in calls of many lines, which cost a console hardly more than one.
  BeginLargeHandOvers(OutChannel);
  try {
    WriterThread = std::thread(WriterThreadMain);
  } catch (const std::system_error&) {
    // No thread to be had: FinishOutputWriter writes it all after the end, as the one thread.
  } catch (const std::bad_alloc&) {
  }
}

TCapturedWriteRec FinishOutputWriter() {
  if (WriterThread.joinable()) {
    WriterThread.join();
  } else {
    EraseRunStatus();
    WriteWhatHasCome(FeedState(*Writer.Feed));
  }
  EndLargeHandOvers(OutChannel);
  TCapturedWriteRec outcome = Writer.Outcome;
  Writer = TOutputWriterRec{};
  return outcome;
}
