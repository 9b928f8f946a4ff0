// The spill file on Windows: a new file of a name no one can guess, in the user's temporary
// folder, shared with no one, inherited by no process, and deleted by the system when its last
// handle closes, however the tool ends.
#include <algorithm>
#include <new>
#include <string>

#include "app/capture_store.h"
#include "app/unguessable_win32.h"
#include "core/codepage.h"
#include "core/win32.h"

namespace {

// Names tried before giving up: a clash of 64 random bits is someone's doing, not chance.
constexpr int NameTries = 4;

std::string Utf8Path(const std::wstring& path) {
  int length = WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr,
                                   0, nullptr, nullptr);
  std::string bytes(length > 0 ? length : 0, '\0');
  if (length > 0) {
    WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), bytes.data(),
                        length, nullptr, nullptr);
  }
  return bytes;
}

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
    HANDLE file =
        CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, &notInherited, CREATE_NEW,
                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      *path = Utf8Path(name);
      return file;
    }
    *error = GetLastError();
    if (*error != ERROR_FILE_EXISTS && *error != ERROR_ALREADY_EXISTS) return nullptr;
  }
  return nullptr;
}

OVERLAPPED At(uint64_t offset) {
  OVERLAPPED position = {};
  position.Offset = static_cast<DWORD>(offset);
  position.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return position;
}

bool AppendToSpill(void* file, uint64_t offset, const char* bytes, size_t count, uint32_t* error) {
  while (count > 0) {
    OVERLAPPED position = At(offset);
    DWORD written = 0;
    DWORD piece = static_cast<DWORD>(std::min<size_t>(count, 1u << 30));
    if (!WriteFile(file, bytes, piece, &written, &position)) {
      *error = GetLastError();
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
    OVERLAPPED position = At(offset);
    DWORD read = 0;
    DWORD piece = static_cast<DWORD>(std::min<size_t>(count, 1u << 30));
    if (!ReadFile(file, bytes, piece, &read, &position)) {
      *error = GetLastError();
      return false;
    }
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
