/*
 * Starts the desktop application. RunApplication sets the text language from the system, then
 * either takes the single-instance lock or hands the files to the running window. It then fills in
 * app_paths and picks the skin archive and UI language through ChooseAtStart before creating
 * FolioZephWnd. While QApplication::exec runs, the InstanceChannel passes files from later starts
 * to the window; CommandLineFiles supplies the absolute paths for both routes.
 */
#include "app/ui/app_shell.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSessionManager>
#include <cstdio>

#include "app/run/ini_file.h"
#include "app/run/texts.h"
#include "app/ui/app_icon.h"
#include "app/ui/app_paths.h"
#include "app/ui/folio_zeph_wnd.h"
#include "app/ui/platform/instance_channel.h"
#include "app/ui/language_dialog.h"
#include "app/ui/platform/system.h"
#include "app/ui/qt_translations.h"
#include "app/ui/toolkit/skin_store.h"
#include "app/ui/ui_texts.h"

namespace vx::ui {

// Only the three languages that have a skin archive map to one; any other gives an empty archive
// and kUiNone.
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

LocaleChoice ChooseAtStart(int system_language_id) {
  // A UI language stored by the language dialog wins over the system's language.
  if (const int stored = Zephlanguage::stored_ui_language(); stored != vx::app::kUiNone) {
    const Zephlanguage::Choice chosen = Zephlanguage::choice_of(Zephlanguage::index_of(stored));
    return {QString::fromUtf8(chosen.archive), chosen.ui_language};
  }
  return ChooseByLocale(system_language_id);
}

QStringList CommandLineFiles(const QStringList& arguments) {
  QStringList files;
  bool only_files = false;
  // Index 0 is the program itself and is skipped.
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    // After a bare -- every argument is a file, even one starting with -.
    if (!only_files && a == "--") {
      only_files = true;
      continue;
    }
    if (!only_files && a.startsWith('-')) continue;  // Qt's own options (-platform, -style ...)
    // Absolute, cleaned paths stay valid when handed to a running instance with another current
    // directory.
    files << QDir::cleanPath(QFileInfo(a).absoluteFilePath());
  }
  return files;
}

int RunApplication(vx::app::EngineApi& engine, const QStringList& files) {
  // Texts before anything else: the system's language, English when it has no table.
  const int system_language = platform::system_language_id();
  const bool has_table = system_language == platform::kLangEnglish ||
                         system_language == platform::kLangJapanese || system_language == platform::kLangChinese;
  vx::app::SetDefaultTextLanguage(has_table ? system_language : vx::app::kLangEnglish);

  platform::SingleInstanceLock lock(kInstanceLockName);
  // A failed lock only warns; the program still runs, but it does not listen on the channel.
  if (lock.state() == platform::SingleInstanceLock::State::failed) {
    ShowMessage(nullptr, vx::app::kTextMutexFailed, vx::app::kTextNotice, platform::MessageStyle::information);
  } else if (lock.state() == platform::SingleInstanceLock::State::already_running) {
    // The running window takes the files (and comes to the front); without files there is nothing
    // to hand over, and the second start says why it ends.
    const bool handed = platform::InstanceChannel::send(kInstanceLockName, files);
    // The second start ends quietly only when it had files and handing them over succeeded;
    // otherwise it shows the notice and returns -1.
    if (handed && !files.isEmpty()) {
      lock.release();
      return 0;
    }
    ShowMessage(nullptr, vx::app::kTextAlreadyRunning, vx::app::kTextNotice, platform::MessageStyle::information);
    lock.release();
    return -1;
  }

  AppPaths& paths = app_paths();
  // Paths set beforehand, as tests do, are kept; only empty ones are filled in.
  if (paths.program_dir.isEmpty()) paths.program_dir = QCoreApplication::applicationDirPath();
  if (paths.startup_dir.isEmpty()) paths.startup_dir = QDir::currentPath();
  SkinStore& skin = SkinStore::instance();
  skin.set_resource_path(paths.skin_dir());
  QApplication::setWindowIcon(AppIcon());

  const LocaleChoice choice = ChooseAtStart(system_language);
  // A UI language with a text table overrides the system-based default; a TextLanguageOf result of
  // 0 keeps that default.
  if (const int text = vx::app::TextLanguageOf(choice.ui_language); text != 0) vx::app::SetDefaultTextLanguage(text);
  skin.set_archive(choice.archive);
  // The same fallback applies to Qt's own translations.
  UseQtTranslations(vx::app::TextLanguageOf(choice.ui_language) != 0 ? vx::app::TextLanguageOf(choice.ui_language)
                                                                     : vx::app::TextLanguage());

  int code = 0;
  {
    FolioZephWnd window(engine);
    vx::app::SetUiLanguage(choice.ui_language);
    if (!window.create()) {
      std::fprintf(stderr, "vellumex: %s\n", qPrintable(window.error()));
      // Returning here destroys the window on leaving the block, and remove_temp_etc is not
      // reached on this path.
      return 1;
    }
    window.setWindowIcon(AppIcon());
    // Size and position as the user left them, else the layout's size in the middle of the screen.
    const auto stored = vx::app::ReadProfileString(QFile::encodeName(paths.setting_ini()).toStdString(), "MainWnd",
                                                   "Geometry");
    // A stored geometry that is unreadable or rejected falls back like a missing one: the layout's
    // size when it is valid, else 600 by 320, centred.
    if (!stored || !window.restore_geometry(QString::fromStdString(*stored))) {
      window.resize(window.paint_manager().attributes().size.isValid() ? window.paint_manager().attributes().size
                                                                      : QSize(600, 320));
      window.centre_window();
    }
    window.show();

    platform::InstanceChannel channel(kInstanceLockName);
    // Only the instance that acquired the lock listens, so later starts can reach only that
    // window.
    if (lock.state() == platform::SingleInstanceLock::State::acquired) channel.listen();
    QObject::connect(&channel, &platform::InstanceChannel::received, &window, [&window](const QStringList& paths) {
      window.showNormal();
      window.raise();
      window.activateWindow();
      window.drop_paths(paths);
    });
    // The end of the session closes the window like any other close, keeping the settings.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, &window, [&window] { window.save_settings(); });
    // Command-line files are opened only once the window is shown and the channel is connected.
    if (!files.isEmpty()) window.drop_paths(files);
    code = QApplication::exec();
  }
  // Runs after the window is destroyed at the end of the block.
  platform::remove_temp_etc();
  return code;
}

}  // namespace vx::ui
