#pragma once
// Start-up and exit of the window program: the single-instance rule, the skin and UI language
// from the system locale, the main window, the message loop and the clean-up at exit.
#include <QString>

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

// Lock name of the single-instance rule.
inline constexpr char kInstanceLockName[] = "Vellumex";

// The whole program once a QApplication exists: returns the exit code (0 after the message loop,
// -1 when another instance runs, 1 when the main window cannot be built).
int RunApplication(vx::app::EngineApi& engine);

}  // namespace vx::ui
