// The run record's file: its opening to append, and the one write of a line.
#include "app/run_record_win32.h"

#include "app/wide_text_win32.h"
#include "core/win32.h"

bool OpenRecordFile(const std::string& path, TRecordFileRec* file, uint32_t* error) {
  file->Path = path;
  std::wstring wide = WideFromUtf8(path);
  // Append access alone (no FILE_WRITE_DATA): the system moves each write to the end of the file
  // at the moment it is made, so two tools appending at once each write whole lines.
  HANDLE handle = CreateFileW(wide.c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    *error = GetLastError();
    return false;
  }
  file->Handle.Reset(handle);
  return true;
}

bool AppendRecordLine(const TRecordFileRec& file, const std::string& line, uint32_t* error) {
  DWORD written = 0;
  if (!WriteFile(file.Handle.Get(), line.data(), static_cast<DWORD>(line.size()), &written,
                 nullptr)) {
    *error = GetLastError();
    return false;
  }
  if (written != line.size()) {
    *error = ERROR_DISK_FULL;  // a short write: the only cause a file on a disk gives
    return false;
  }
  return true;
}
