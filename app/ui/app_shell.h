#pragma once
// Start-up and exit of the window program: the single-instance rule, the skin and UI language
// from the system locale, the main window, the message loop and the clean-up at exit.
#include <QString>
#include <QStringList>

namespace vx::app {
class EngineApi;
}

namespace vx::ui {

struct LocaleChoice {
  QString archive;  // skin archive, empty: the skin folder
  int ui_language;  // 1 Chinese, 2 English, 3 Japanese, 0 none
};
// The skin archive and UI language for a system language identifier.
LocaleChoice ChooseByLocale(int language_id);
// At start-up: the language the user chose last (kept in the settings), else the system's.
LocaleChoice ChooseAtStart(int system_language_id);

// Lock name of the single-instance rule.
inline constexpr char kInstanceLockName[] = "Vellumex";

// The whole program once a QApplication exists: returns the exit code (0 after the message loop,
// -1 when another instance runs and nothing could be handed to it, 0 when the files were handed
// over, 1 when the main window cannot be built). `files`: drawings and folders of the command line,
// added to the list (or handed to the running instance).
int RunApplication(vx::app::EngineApi& engine, const QStringList& files = {});

// The files and folders of a command line (arguments that are not options), made absolute.
QStringList CommandLineFiles(const QStringList& arguments);

}  // namespace vx::ui
