#pragma once
// Folders the program works with: its own folder (setting.ini, doc/, skin/) and the current
// directory at start-up (OutPutSet.ini). Set once at start-up; tests point them elsewhere.
#include <QString>

namespace vx::ui {

struct AppPaths {
  QString program_dir;
  QString startup_dir;

  QString setting_ini() const;     // program folder + setting.ini
  QString output_set_ini() const;  // start-up folder + OutPutSet.ini
  QString skin_dir() const;        // program folder + skin
  QString help_document(int text_language) const;
};

AppPaths& app_paths();

}  // namespace vx::ui
