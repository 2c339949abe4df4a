#include "app/ui/app_paths.h"

#include <QDir>

#include "app/run/texts.h"

namespace vx::ui {

AppPaths& app_paths() {
  static AppPaths paths;
  return paths;
}

QString AppPaths::setting_ini() const { return QDir(program_dir).filePath("setting.ini"); }
QString AppPaths::output_set_ini() const { return QDir(startup_dir).filePath("OutPutSet.ini"); }
QString AppPaths::skin_dir() const { return QDir(program_dir).filePath("skin"); }

QString AppPaths::help_document(int text_language) const {
  const char* name = "doc/Vellumex_En.doc";
  if (text_language == vx::app::kLangJapanese) name = "doc/Vellumex_JP.doc";
  if (text_language == vx::app::kLangChinese) name = "doc/Vellumex_Cn.doc";
  return QDir(program_dir).filePath(name);
}

}  // namespace vx::ui
