// The two settings a timed run takes from the environment, for scripts and CI: CHRONEX_EXIT (end
// with the command's status) and CHRONEX_RECORD (append a record of the run to a file). Read and
// checked before the command starts, so that a wrong one keeps it from running. Portable: the
// environment comes in as a function.
#ifndef CHRONEX_APP_RUN_SETTINGS_H_
#define CHRONEX_APP_RUN_SETTINGS_H_

#include <string>

#include "app/run_end.h"

/// The value CHRONEX_EXIT takes, as the usage of scripts spells it (letters in any case).
constexpr const char* ExitSettingStatus = "status";

/// What the settings ask of a run.
struct TRunSettingsRec {
  /// CHRONEX_EXIT=status: a run that would end with 0 ends with the command's status.
  bool EndWithStatus = false;
  /// CHRONEX_RECORD: the file to append the run's record to, UTF-8; empty for none.
  std::string RecordPath;
};

/// The value of an environment variable as UTF-8; false when it is not set.
using TEnvironmentFunction = bool (*)(const std::string& name, std::string* value);

/// Reads CHRONEX_EXIT and CHRONEX_RECORD through `variable`. A variable set to nothing counts as
/// not set, as CMD.EXE's `set NAME=` removes it. False, with the line for standard error, when
/// CHRONEX_EXIT holds anything but "status" (a typo must not let a failing command pass): the
/// command must not run then.
bool ReadRunSettings(TEnvironmentFunction variable, TRunSettingsRec* settings,
                     TComplaintRec* refusal);

#endif  // CHRONEX_APP_RUN_SETTINGS_H_
