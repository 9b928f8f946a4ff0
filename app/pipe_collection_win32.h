// The collection of the command's output while the interpreter runs: the pipe read overlapped,
// so that the wait wakes the moment data arrives, the interpreter ends or the run is interrupted;
// then the pipe's last bytes read without waiting. It writes nothing and waits for no write: what
// it reads goes into the capture feed, and the output writer takes it on from there.
#ifndef CHRONEX_APP_PIPE_COLLECTION_WIN32_H_
#define CHRONEX_APP_PIPE_COLLECTION_WIN32_H_

#include "app/capture_feed.h"
#include "app/command_job.h"
#include "core/win32.h"

/// The tool's end of the pipe with its one overlapped read, kept pending while the command runs.
struct TPipeReaderRec {
  HANDLE Pipe = nullptr;
  OVERLAPPED Overlapped = {};
  bool Pending = false;
  /// Every process holding the command's end has closed it: nothing more can come.
  bool Broken = false;
  TCaptureFeedRec* Captured = nullptr;
};

/// Collects the output into reader.Captured until the interpreter (`process`) has ended, or until
/// an interruption (the event `interrupt`, when there is one), which ends the command's tree in
/// `job`; then empties the pipe, without waiting for processes the interpreter left running. When
/// memory is refused on the way (as the spill file is made), returns false: the read is over, the
/// bytes before kept, and the caller ends the command's tree. True otherwise.
bool CollectWhileMemoryLasts(TPipeReaderRec& reader, HANDLE process, HANDLE interrupt,
                             TCommandJob& job);

#endif  // CHRONEX_APP_PIPE_COLLECTION_WIN32_H_
