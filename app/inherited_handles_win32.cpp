// Choosing the handles the interpreter inherits.
#include "app/inherited_handles_win32.h"

namespace {

// A console handle of Windows 7 is a pseudo-handle (its two low bits set), which a handle list
// refuses. It names an entry of the process's own console: the interpreter, started with a hidden
// console of its own (CREATE_NO_WINDOW), finds that console's input under it, not the tool's, so
// a command that reads the console gets no typing there (nor under Wine, where the same start
// gets none either; Windows 8 and later, whose console handles are real ones, are not verified).
bool IsConsolePseudoHandle(HANDLE handle) { return (reinterpret_cast<uintptr_t>(handle) & 3) == 3; }

}  // namespace

void ChooseInheritedHandles(HANDLE writeEnd, HANDLE input, TInheritedHandlesRec& handles) {
  handles.List[handles.Count++] = writeEnd;
  handles.Input = input;
  if (input == nullptr || input == INVALID_HANDLE_VALUE || IsConsolePseudoHandle(input)) return;
  // A handle in the list must be inheritable; the tool's own stays as it is.
  DWORD flags = 0;
  if (!GetHandleInformation(input, &flags)) {
    handles.Input = nullptr;  // not a handle: the command gets no input, not a stray value
    return;
  }
  if ((flags & HANDLE_FLAG_INHERIT) == 0) {
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), input, GetCurrentProcess(), &copy, 0, TRUE,
                         DUPLICATE_SAME_ACCESS)) {
      handles.Input = nullptr;
      return;
    }
    handles.InputCopy.Reset(copy);
    handles.Input = copy;
  }
  // The same handle twice makes the list invalid; the write end is new, so never the input.
  if (handles.Input != writeEnd) handles.List[handles.Count++] = handles.Input;
}
