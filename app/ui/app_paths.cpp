/*
 * Resolves the program's file locations from the fields of the single AppPaths that app_paths
 * returns. setting_ini chooses between the program's folder and user_config_dir, and data_dir
 * chooses between the program's folder and the installed share/vellumex. skin_dir and
 * help_document build on data_dir.
 */
#include "app/ui/app_paths.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "app/run/texts.h"

namespace vx::ui {

AppPaths& app_paths() {
  static AppPaths paths;
  return paths;
}

QString AppPaths::user_config_dir() const {
  if (!config_dir.isEmpty()) return config_dir;
  QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored like an unset one, and both give ~/.config/vellumex.
  if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::home().filePath(".config");
  return QDir(base).filePath("vellumex");
}

QString AppPaths::setting_ini() const {
  const QString beside = QDir(program_dir).filePath("setting.ini");
  const QByteArray folder = QFile::encodeName(program_dir);
  const QByteArray file = QFile::encodeName(beside);
  // The program's folder when the file can be written there (an installed program's folder
  // cannot).
  const bool file_exists = ::access(file.constData(), F_OK) == 0;
  // An existing file must itself be writable; when there is none, the folder must be writable,
  // since the file would be created there.
  const bool writable = program_dir_writable.has_value()
                            ? *program_dir_writable
                            : (file_exists ? ::access(file.constData(), W_OK) == 0
                                           : ::access(folder.constData(), W_OK) == 0);
  if (!program_dir.isEmpty() && writable) return beside;
  const QString config = user_config_dir();
  QDir().mkpath(config);
  const QString own = QDir(config).filePath("setting.ini");
  // The older file is copied only when the configuration folder has none yet, so later starts keep
  // the user's own copy.
  if (!QFileInfo::exists(own) && file_exists) QFile::copy(beside, own);
  return own;
}

QString AppPaths::output_set_ini() const { return QDir(startup_dir).filePath("OutPutSet.ini"); }
QString AppPaths::data_dir() const {
  const QDir own(program_dir);
  if (own.exists("skin")) return program_dir;
  // For example, a program_dir of /usr/bin gives /usr/share/vellumex.
  const QString shared = QDir::cleanPath(own.filePath("../share/vellumex"));
  return QDir(shared).exists("skin") ? shared : program_dir;
}

QString AppPaths::skin_dir() const { return QDir(data_dir()).filePath("skin"); }

QString AppPaths::help_document(int text_language) const {
  const char* name = "doc/Vellumex_En.html";
  // Any other language gets the English document.
  if (text_language == vx::app::kLangJapanese) name = "doc/Vellumex_JP.html";
  if (text_language == vx::app::kLangChinese) name = "doc/Vellumex_Cn.html";
  return QDir(data_dir()).filePath(name);
}

}  // namespace vx::ui
