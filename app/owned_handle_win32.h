// The Win32 files' holder of one HANDLE, closed when the holder goes.
#ifndef CHRONEX_APP_OWNED_HANDLE_WIN32_H_
#define CHRONEX_APP_OWNED_HANDLE_WIN32_H_

#include "core/win32.h"

/// A HANDLE closed when its holder goes; NULL and INVALID_HANDLE_VALUE hold nothing.
class TOwnedHandle {
 public:
  explicit TOwnedHandle(HANDLE handle = nullptr) : Handle(handle) {}
  ~TOwnedHandle() { Close(); }
  TOwnedHandle(const TOwnedHandle&) = delete;
  TOwnedHandle& operator=(const TOwnedHandle&) = delete;

  HANDLE Get() const { return Handle; }
  bool Valid() const { return Handle != nullptr && Handle != INVALID_HANDLE_VALUE; }
  void Close() {
    if (Valid()) CloseHandle(Handle);
    Handle = nullptr;
  }
  void Reset(HANDLE handle) {
    Close();
    Handle = handle;
  }

 private:
  HANDLE Handle;
};

#endif  // CHRONEX_APP_OWNED_HANDLE_WIN32_H_
