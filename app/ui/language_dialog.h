#pragma once
// The language chooser: switches the UI language and the skin archive while the program runs,
// then has the main window rebuilt; the choice is kept for the next start.
#include "app/ui/zeph_window_impl_base.h"

namespace vx::ui {

class Zephlanguage : public ZephWindowImplBase {
  Q_OBJECT
 public:
  Zephlanguage() { setWindowTitle("Zephlanguage"); }
  void notify(const Notify& msg) override;

  struct Choice {
    int ui_language;
    const char* archive;
    int text_language;
  };
  // The choice of each item of the language list (0 Chinese, 1 English, 2 Japanese).
  static Choice choice_of(int index);
  // The item of a UI language (kUi*); English for none.
  static int index_of(int ui_language);
  // The UI language chosen last (kept in the settings), kUiNone when none was chosen.
  static int stored_ui_language();

 protected:
  QString window_class_name() const override { return "LanguageChoose"; }
  QString skin_file() const override { return "LanguageChoose.xml"; }
  void init_window() override;
  void accept_default() override { apply(); }

 private:
  void apply();
};

class ZephAboutDialog : public ZephWindowImplBase {
  Q_OBJECT
 public:
  ZephAboutDialog() { setWindowTitle("AboutDialog"); }
  void notify(const Notify& msg) override;

 protected:
  QString window_class_name() const override { return "ZephAboutDialog"; }
  QString skin_file() const override { return "about_wnd.xml"; }
  void init_window() override;
};

}  // namespace vx::ui
