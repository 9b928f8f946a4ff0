// The pipe that carries the command's output to the tool: a named pipe of a new, unguessable
// name that the current user alone may open, read overlapped at the tool's end.
#ifndef CHRONEX_APP_OUTPUT_PIPE_WIN32_H_
#define CHRONEX_APP_OUTPUT_PIPE_WIN32_H_

#include <cstdint>

#include "app/owned_handle_win32.h"

/// The pipe of one run: the tool's end, read overlapped, the command's end, and the event of the
/// tool's reads.
struct TOutputPipeRec {
  TOwnedHandle ReadEnd;
  TOwnedHandle WriteEnd;
  TOwnedHandle ReadDone;
};

/// Makes the pipe: the read end not inheritable, the write end inheritable (for the command,
/// which gets it through the start's handle list), both ends synchronous but the read end. The
/// pipe's security admits the process token's user alone: the default would let every local
/// account open it. nullptr, or the Windows call that failed with its error code in *error.
const char* OpenOutputPipe(TOutputPipeRec& pipe, uint32_t* error);

#endif  // CHRONEX_APP_OUTPUT_PIPE_WIN32_H_
