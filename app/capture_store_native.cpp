// The spill file of the native build: a new file in TMPDIR (or /tmp), unlinked at once, so that
// it is gone when its descriptor closes. Lets the store's logic run natively against a real file.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "app/capture_store.h"

namespace {

// The descriptor as a file handle: one above it, so that descriptor 0 is no null handle.
void* HandleOf(int fd) { return reinterpret_cast<void*>(static_cast<intptr_t>(fd) + 1); }
int DescriptorOf(void* file) { return static_cast<int>(reinterpret_cast<intptr_t>(file) - 1); }

void* CreateSpill(std::string* path, uint32_t* error) {
  const char* folder = getenv("TMPDIR");
  std::string name =
      std::string(folder != nullptr && *folder ? folder : "/tmp") + "/chronex-XXXXXX";
  int fd = mkstemp(name.data());
  if (fd < 0) {
    *error = static_cast<uint32_t>(errno);
    return nullptr;
  }
  unlink(name.c_str());
  *path = name;
  return HandleOf(fd);
}

bool AppendToSpill(void* file, uint64_t offset, const char* bytes, size_t count, uint32_t* error) {
  while (count > 0) {
    ssize_t written = pwrite(DescriptorOf(file), bytes, count, static_cast<off_t>(offset));
    if (written <= 0) {
      *error = written < 0 ? static_cast<uint32_t>(errno) : ENOSPC;
      return false;
    }
    bytes += written;
    count -= static_cast<size_t>(written);
    offset += static_cast<uint64_t>(written);
  }
  return true;
}

bool ReadSpill(void* file, uint64_t offset, char* bytes, size_t count, uint32_t* error) {
  while (count > 0) {
    ssize_t read = pread(DescriptorOf(file), bytes, count, static_cast<off_t>(offset));
    if (read <= 0) {
      *error = read < 0 ? static_cast<uint32_t>(errno) : EIO;
      return false;
    }
    bytes += read;
    count -= static_cast<size_t>(read);
    offset += static_cast<uint64_t>(read);
  }
  return true;
}

void CloseSpill(void* file) { close(DescriptorOf(file)); }

}  // namespace

const TSpillFileOpsRec PlatformSpillFile = {CreateSpill, AppendToSpill, ReadSpill, CloseSpill};
