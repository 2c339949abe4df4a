#include "app/ui/app_shell.h"

#include <QApplication>
#include <QDir>
#include <cstdio>

#include "app/run/texts.h"
#include "app/ui/app_paths.h"
#include "app/ui/folio_zeph_wnd.h"
#include "app/ui/platform/system.h"
#include "app/ui/toolkit/skin_store.h"
#include "app/ui/ui_texts.h"

namespace vx::ui {

LocaleChoice ChooseByLocale(int language_id) {
  switch (language_id) {
    case platform::kLangEnglish:
      return {"FolioSkin+icon_en.zip", vx::app::kUiEnglish};
    case platform::kLangJapanese:
      return {"FolioSkin+icon_jp.zip", vx::app::kUiJapanese};
    case platform::kLangChinese:
      return {"FolioSkin+icon_cn.zip", vx::app::kUiChinese};
    default:
      return {QString(), vx::app::kUiNone};
  }
}

int RunApplication(vx::app::EngineApi& engine) {
  // Texts before anything else: the system's language, English when it has no table.
  const int system_language = platform::system_language_id();
  const bool has_table = system_language == platform::kLangEnglish ||
                         system_language == platform::kLangJapanese || system_language == platform::kLangChinese;
  vx::app::SetDefaultTextLanguage(has_table ? system_language : vx::app::kLangEnglish);

  platform::SingleInstanceLock lock(kInstanceLockName);
  if (lock.state() == platform::SingleInstanceLock::State::failed) {
    ShowMessage(nullptr, vx::app::kTextMutexFailed, vx::app::kTextNotice, platform::MessageStyle::information);
  } else if (lock.state() == platform::SingleInstanceLock::State::already_running) {
    ShowMessage(nullptr, vx::app::kTextAlreadyRunning, vx::app::kTextNotice, platform::MessageStyle::information);
    lock.release();
    return -1;
  }

  AppPaths& paths = app_paths();
  if (paths.program_dir.isEmpty()) paths.program_dir = QCoreApplication::applicationDirPath();
  if (paths.startup_dir.isEmpty()) paths.startup_dir = QDir::currentPath();
  SkinStore& skin = SkinStore::instance();
  skin.set_resource_path(paths.skin_dir());

  const LocaleChoice choice = ChooseByLocale(system_language);
  skin.set_archive(choice.archive);

  int code = 0;
  {
    FolioZephWnd window(engine);
    vx::app::SetUiLanguage(choice.ui_language);
    if (!window.create()) {
      std::fprintf(stderr, "vellumex: %s\n", qPrintable(window.error()));
      return 1;
    }
    window.resize(600, 320);
    window.centre_window();
    window.show();
    code = QApplication::exec();
  }
  platform::remove_temp_etc();
  return code;
}

}  // namespace vx::ui
