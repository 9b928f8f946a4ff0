// The spill file on Windows: a new file of a name no one can guess, in the user's temporary
// folder, shared with no one, inherited by no process, and deleted by the system when its last
// handle closes, however the tool ends. It is opened for overlapped calls: the system runs the
// calls on a handle opened without that one at a time, so that the capture's append would wait
// for the output writer's read of the same file.
#include <algorithm>
#include <new>
#include <string>

#include "app/capture_store.h"
#include "app/owned_handle_win32.h"
#include "app/unguessable_win32.h"
#include "app/wide_text_win32.h"
#include "core/codepage.h"
#include "core/win32.h"

namespace {

// Names tried before giving up: a clash of 64 random bits is someone's doing, not chance.
constexpr int NameTries = 4;

void* CreateSpill(std::string* path, uint32_t* error) {
#ifdef CHRONEX_SPILL_REFUSES_MEMORY
  throw std::bad_alloc();  // a test build: memory refused during the run, as the file is made
#endif
  wchar_t folder[MAX_PATH + 1];
  DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH) {
    *error = length == 0 ? GetLastError() : ERROR_BUFFER_OVERFLOW;
    return nullptr;
  }
  for (int attempt = 0; attempt < NameTries; ++attempt) {
    std::wstring name = std::wstring(folder, length) + L"chronex-" + UnguessableHex() + L".tmp";
    // CREATE_NEW: never an existing file, nor whatever a link planted under the name leads to.
    SECURITY_ATTRIBUTES notInherited = {sizeof notInherited, nullptr, FALSE};
    HANDLE file = CreateFileW(
        name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, &notInherited, CREATE_NEW,
        FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OVERLAPPED, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      *path = Utf8FromWide(name);
      return file;
    }
    *error = GetLastError();
    if (*error != ERROR_FILE_EXISTS && *error != ERROR_ALREADY_EXISTS) return nullptr;
  }
  return nullptr;
}

// The calling thread's event for its calls on the spill file: the file's handle is signalled by
// whichever call ends, and the two threads' calls may run at once. Made at the thread's first call
// (one for each thread, not for each call: under Wine every event made costs trips to the
// server), closed when the thread ends; nullptr, with the system's error code, when it cannot be
// made.
HANDLE ThreadEvent(uint32_t* error) {
  thread_local TOwnedHandle event;
  if (!event.Valid()) {
    event.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!event.Valid()) *error = GetLastError();
  }
  return event.Get();
}

// One read or write of count bytes at offset, waited for on the thread's event (the call resets
// it as it begins): the count done, or false with the system's error code.
bool Transfer(HANDLE file, bool write, uint64_t offset, char* bytes, DWORD count, DWORD* done,
              uint32_t* error) {
  OVERLAPPED position = {};
  position.Offset = static_cast<DWORD>(offset);
  position.OffsetHigh = static_cast<DWORD>(offset >> 32);
  position.hEvent = ThreadEvent(error);
  if (position.hEvent == nullptr) return false;
  BOOL started = write ? WriteFile(file, bytes, count, nullptr, &position)
                       : ReadFile(file, bytes, count, nullptr, &position);
  if ((started || GetLastError() == ERROR_IO_PENDING) &&
      GetOverlappedResult(file, &position, done, TRUE)) {
    return true;
  }
  *error = GetLastError();
  return false;
}

bool AppendToSpill(void* file, uint64_t offset, const char* bytes, size_t count, uint32_t* error) {
  while (count > 0) {
    DWORD written = 0;
    DWORD piece = static_cast<DWORD>(std::min<size_t>(count, 1u << 30));
    if (!Transfer(file, true, offset, const_cast<char*>(bytes), piece, &written, error)) {
      return false;
    }
    if (written == 0) {
      *error = ERROR_DISK_FULL;  // a write that takes nothing and names no reason
      return false;
    }
    bytes += written;
    count -= written;
    offset += written;
  }
  return true;
}

bool ReadSpill(void* file, uint64_t offset, char* bytes, size_t count, uint32_t* error) {
  while (count > 0) {
    DWORD read = 0;
    DWORD piece = static_cast<DWORD>(std::min<size_t>(count, 1u << 30));
    if (!Transfer(file, false, offset, bytes, piece, &read, error)) return false;
    if (read == 0) {
      *error = ERROR_HANDLE_EOF;
      return false;
    }
    bytes += read;
    count -= read;
    offset += read;
  }
  return true;
}

void CloseSpill(void* file) { CloseHandle(file); }

}  // namespace

const TSpillFileOpsRec PlatformSpillFile = {CreateSpill, AppendToSpill, ReadSpill, CloseSpill};
