// The settings for scripts and CI read from the environment, and the line that refuses a wrong one.
#include "app/run_settings.h"

#include "core/text.h"

bool ReadRunSettings(TEnvironmentFunction variable, TRunSettingsRec* settings,
                     TComplaintRec* refusal) {
  *settings = TRunSettingsRec{};
  std::string exit;
  if (variable("CHRONEX_EXIT", &exit) && !exit.empty()) {
    // Compared whole: "status " with the blank that `set CHRONEX_EXIT=status & ...` leaves is
    // refused, and the line shows it between the quotes.
    if (UpperCaseAscii(exit) != UpperCaseAscii(ExitSettingStatus)) {
      *refusal = {{AnsiText("CHRONEX_EXIT is \""), TText{exit, CodePageUtf8},
                   AnsiText("\", so the command was not run: it takes \"status\" (end with the"
                            " command's status) or nothing")}};
      return false;
    }
    settings->EndWithStatus = true;
  }
  std::string record;
  if (variable("CHRONEX_RECORD", &record)) settings->RecordPath = record;
  return true;
}
