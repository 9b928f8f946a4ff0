// Reading the command's output from the pipe while the interpreter runs, and waiting for its end.
#include "app/pipe_collection_win32.h"

#include <algorithm>
#include <new>
#include <string_view>

#include "app/interrupt.h"

namespace {

// At most this many reads once the interpreter has ended: the bytes it left in the pipe, and what
// processes it started have written meanwhile; anything later is not waited for.
constexpr int FinalReads = 250;

// Where every read goes, to be appended to the capture store (the copy costs far less than the
// read). Static, so that draining after memory has run out needs none; one run at a time, whose
// capture alone reads the pipe.
char ReadArea[65536];

void Account(TPipeReaderRec& reader, DWORD count) {
  if (count > 0) FeedCaptured(*reader.Captured, std::string_view(ReadArea, count));
}

enum class TReadStart { Completed, Pending, Broken, Failed };

// Starts a read of at most `wanted` bytes (and at most ReadArea's size). A read that completes
// at once is accounted here.
TReadStart StartRead(TPipeReaderRec& reader, DWORD wanted) {
  DWORD size = std::min<DWORD>(wanted, sizeof ReadArea);
  if (ReadFile(reader.Pipe, ReadArea, size, nullptr, &reader.Overlapped)) {
    DWORD count = 0;
    GetOverlappedResult(reader.Pipe, &reader.Overlapped, &count, FALSE);
    Account(reader, count);
    return TReadStart::Completed;
  }
  switch (GetLastError()) {
    case ERROR_IO_PENDING:
      reader.Pending = true;
      return TReadStart::Pending;
    case ERROR_BROKEN_PIPE:
      reader.Broken = true;
      return TReadStart::Broken;
    default:
      return TReadStart::Failed;
  }
}

// Takes the result of the pending read; wait says whether to wait for it. False when the read
// failed (Broken set when the failure is the pipe's end).
bool FinishRead(TPipeReaderRec& reader, bool wait) {
  DWORD count = 0;
  bool ok = GetOverlappedResult(reader.Pipe, &reader.Overlapped, &count, wait ? TRUE : FALSE);
  if (!ok && GetLastError() == ERROR_BROKEN_PIPE) reader.Broken = true;
  reader.Pending = false;
  Account(reader, count);
  return ok;
}

// Reads what the pipe holds, at most maxReads times, each for what PeekNamedPipe reports, so
// that no read waits.
void ReadAvailable(TPipeReaderRec& reader, int maxReads) {
  for (int i = 0; i < maxReads; ++i) {
    DWORD available = 0;
    if (!PeekNamedPipe(reader.Pipe, nullptr, 0, nullptr, &available, nullptr) || available == 0) {
      return;
    }
    if (StartRead(reader, available) == TReadStart::Pending) FinishRead(reader, true);
  }
}

// Waits up to `milliseconds` for the interpreter's end or an interruption (the event, when there
// is one): WAIT_OBJECT_0 for either, WAIT_TIMEOUT, or WAIT_FAILED.
DWORD WaitForEnd(HANDLE process, HANDLE interrupt, DWORD milliseconds) {
  HANDLE waits[2] = {process, interrupt};
  DWORD result = WaitForMultipleObjects(interrupt != nullptr ? 2 : 1, waits, FALSE, milliseconds);
  return result == WAIT_OBJECT_0 + 1 ? WAIT_OBJECT_0 : result;
}

// Collects the output until the interpreter has ended, or until an interruption, which ends the
// command's tree; then empties the pipe.
void Collect(TPipeReaderRec& reader, HANDLE process, HANDLE interrupt, TCommandJob& job) {
  for (;;) {
    DWORD result;
    if (!reader.Pending && !reader.Broken) {
      TReadStart start = StartRead(reader, MAXDWORD);
      if (start == TReadStart::Completed || start == TReadStart::Failed) {
        // After a read that completed at once, only a look at the process, then the next read;
        // after a failed one, a short wait before trying again.
        result = WaitForEnd(process, interrupt, start == TReadStart::Completed ? 0 : 10);
        if (result == WAIT_TIMEOUT) continue;
        break;
      }
    }
    if (reader.Pending) {
      // The process comes first: were the pipe first, a process the interpreter started that
      // writes without pause would keep the end from being seen.
      HANDLE waits[3] = {process, reader.Overlapped.hEvent, interrupt};
      result = WaitForMultipleObjects(interrupt != nullptr ? 3 : 2, waits, FALSE, INFINITE);
    } else {
      result = WaitForEnd(process, interrupt, INFINITE);  // the pipe has ended
    }
    if (result != WAIT_OBJECT_0 + 1) break;
    if (!FinishRead(reader, false) && !reader.Broken &&
        WaitForEnd(process, interrupt, 10) != WAIT_TIMEOUT) {
      break;  // a failed read, then a short wait as above
    }
  }
  // Here the process has ended, or the run was interrupted (or, with valid handles never, a wait
  // failed: ending the run beats a loop that spins). Nothing of an interrupted tree writes again.
  if (interrupt != nullptr && WaitForSingleObject(interrupt, 0) == WAIT_OBJECT_0) {
    job.EndTree(process, InterruptExitCode);
  }
  if (reader.Pending) {
    // A process the interpreter started may hold the pipe open for long; what the read got
    // before the cancel is kept.
    CancelIoEx(reader.Pipe, &reader.Overlapped);
    FinishRead(reader, true);
  }
  if (!reader.Broken) ReadAvailable(reader, FinalReads);
}

}  // namespace

bool CollectWhileMemoryLasts(TPipeReaderRec& reader, HANDLE process, HANDLE interrupt,
                             TCommandJob& job) {
  // Memory is refused only as a read's bytes are fed (Account), always after the read is over
  // (StartRead's that completed at once, or FinishRead's, which clears Pending first): the pipe
  // has no read in flight here, whatever the refusal interrupted.
  try {
    Collect(reader, process, interrupt, job);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}
