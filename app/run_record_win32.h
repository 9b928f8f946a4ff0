// The run record's file: opened to append before the command starts, one line written to it after
// the report. Windows only; the line itself is made in run_record.h.
#ifndef CHRONEX_APP_RUN_RECORD_WIN32_H_
#define CHRONEX_APP_RUN_RECORD_WIN32_H_

#include <cstdint>
#include <string>

#include "app/owned_handle_win32.h"

/// The record file of a run; holds nothing when no record is kept.
struct TRecordFileRec {
  /// The path as the setting gave it, UTF-8, for messages.
  std::string Path;
  TOwnedHandle Handle;
};

/// Opens the file at path (UTF-8, taken as UTF-16 so that any character works), made when it is
/// not there, for appending only: every write goes to the end as it then is, whatever other
/// processes append meanwhile, and others may read, write and delete it. Not inherited by the
/// command. False, with the system's error code, when it cannot be opened.
bool OpenRecordFile(const std::string& path, TRecordFileRec* file, uint32_t* error);

/// Appends the line in a single write, so that lines of processes appending at the same time
/// never mix. False, with the system's error code, when it is not written whole.
bool AppendRecordLine(const TRecordFileRec& file, const std::string& line, uint32_t* error);

#endif  // CHRONEX_APP_RUN_RECORD_WIN32_H_
