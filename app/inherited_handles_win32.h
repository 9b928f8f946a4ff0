// The handles the interpreter inherits, and no other handle of the tool: the pipe's write end and
// the tool's standard input, as the start's handle list names them.
#ifndef CHRONEX_APP_INHERITED_HANDLES_WIN32_H_
#define CHRONEX_APP_INHERITED_HANDLES_WIN32_H_

#include "app/owned_handle_win32.h"
#include "core/win32.h"

/// The handles of one start. Anything else the tool was given inheritable (a pipe its parent reads
/// to the end, say) would be held open by every process the command leaves running.
struct TInheritedHandlesRec {
  /// The interpreter's standard input: the tool's, an inheritable copy of it, or nullptr when the
  /// tool's is no handle.
  HANDLE Input = nullptr;
  /// The copy, when the tool's own was not inheritable; closed once the interpreter has started.
  TOwnedHandle InputCopy;
  /// The handle list: the write end, then the input when the list may hold it; no handle twice.
  HANDLE List[2] = {};
  DWORD Count = 0;
};

/// Chooses the handles for a start whose standard output and error are writeEnd (inheritable) and
/// whose standard input is the tool's `input`. An input the list cannot hold (a console
/// pseudo-handle of Windows 7) is handed over as it is, outside the list; the tool's own input
/// stays as it was.
void ChooseInheritedHandles(HANDLE writeEnd, HANDLE input, TInheritedHandlesRec& handles);

#endif  // CHRONEX_APP_INHERITED_HANDLES_WIN32_H_
