#pragma once
// Folders the program works with: its own folder (setting.ini when the folder is writable), its
// data folder (doc/, skin/: the program's folder in a build tree, ../share/vellumex when installed), the user's configuration folder (setting.ini otherwise) and the current directory at
// start-up (OutPutSet.ini). Set once at start-up; tests point them elsewhere.
#include <QString>
#include <optional>

namespace vx::ui {

struct AppPaths {
  QString program_dir;
  QString startup_dir;
  QString config_dir;  // empty: $XDG_CONFIG_HOME/vellumex (~/.config/vellumex)
  // Whether the program's folder takes the settings; unset: asked of the system (tests that run as
  // root, who may write anywhere, set it).
  std::optional<bool> program_dir_writable;

  // The settings file: setting.ini beside the program when that folder can be written, otherwise
  // setting.ini in the configuration folder, which takes over the program folder's older file the
  // first time it is used.
  QString setting_ini() const;
  QString output_set_ini() const;  // start-up folder + OutPutSet.ini
  // The folder holding doc/ and skin/: the program's folder when it has skin/, else the installed
  // tree's share/vellumex beside bin/.
  QString data_dir() const;
  QString skin_dir() const;        // data folder + skin
  QString help_document(int text_language) const;
  QString user_config_dir() const;
};

AppPaths& app_paths();

}  // namespace vx::ui
