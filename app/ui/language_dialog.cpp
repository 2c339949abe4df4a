/*
 * Runs the language dialog and the about dialog. The language combo's index maps to a UI language,
 * a skin archive and a text language. init_window preselects the language in use, and apply
 * switches all three and stores the choice. apply then reloads the main window's images and posts
 * it a rebuild message, hiding itself until a timer shows the main window and closes the dialog.
 * The about dialog fills a rich-text view with a fixed list of text numbers, the first as a
 * heading.
 */
#include "app/ui/language_dialog.h"

#include <QComboBox>
#include <QFile>
#include <QPointer>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <cstdlib>
#include <string>

#include "app/run/ini_file.h"
#include "app/run/texts.h"
#include "app/ui/app_paths.h"
#include "app/ui/qt_translations.h"
#include "app/ui/toolkit/skin_store.h"
#include "app/ui/ui_texts.h"
#include "app/ui/window_messages.h"

namespace vx::ui {

// Combo order is 0 Chinese, 1 English, 2 Japanese, as in index_of; any other index, -1 included,
// gives Japanese.
Zephlanguage::Choice Zephlanguage::choice_of(int index) {
  switch (index) {
    case 0:
      return {vx::app::kUiChinese, "FolioSkin+icon_cn.zip", vx::app::kLangChinese};
    case 1:
      return {vx::app::kUiEnglish, "FolioSkin+icon_en.zip", vx::app::kLangEnglish};
    default:
      return {vx::app::kUiJapanese, "FolioSkin+icon_jp.zip", vx::app::kLangJapanese};
  }
}

// Inverse of choice_of: kUiJapanese gives 2, and choice_of(2) yields Japanese again.
int Zephlanguage::index_of(int ui_language) {
  switch (ui_language) {
    case vx::app::kUiChinese:
      return 0;
    case vx::app::kUiJapanese:
      return 2;
    default:
      return 1;  // English, also when no language was chosen (the texts are then English)
  }
}

int Zephlanguage::stored_ui_language() {
  const auto stored = vx::app::ReadProfileString(QFile::encodeName(app_paths().setting_ini()).toStdString(),
                                                 "MainWnd", "Language");
  // An absent entry reads as no stored language.
  if (!stored) return vx::app::kUiNone;
  // atoi gives 0 for text that is not a number, so only the three known constants survive;
  // anything else becomes kUiNone.
  const int ui = std::atoi(stored->c_str());
  return ui == vx::app::kUiChinese || ui == vx::app::kUiEnglish || ui == vx::app::kUiJapanese ? ui : vx::app::kUiNone;
}

void Zephlanguage::init_window() {
  // The language in use is preselected.
  int ui = vx::app::UiLanguage();
  // With no UI language set, it follows the text language, with English as the fallback.
  if (ui == vx::app::kUiNone) {
    const int text = vx::app::TextLanguage();
    ui = text == vx::app::kLangJapanese ? vx::app::kUiJapanese
         : text == vx::app::kLangChinese ? vx::app::kUiChinese
                                         : vx::app::kUiEnglish;
  }
  if (auto* combo = pm_.find<QComboBox>("LanguageSel")) combo->setCurrentIndex(index_of(ui));
}

void Zephlanguage::notify(const Notify& msg) {
  if (msg.type != "click") return;
  if (msg.sender.compare("closebtn", Qt::CaseInsensitive) == 0 ||
      msg.sender.compare("cancelbtn", Qt::CaseInsensitive) == 0) {
    close();
  } else if (msg.sender.compare("savebtn", Qt::CaseInsensitive) == 0) {
    apply();
  }
}

void Zephlanguage::apply() {
  auto* combo = pm_.find<QComboBox>("LanguageSel");
  // Without the combo, index 0 (Chinese) is applied.
  const Choice choice = choice_of(combo ? combo->currentIndex() : 0);
  vx::app::SetUiLanguage(choice.ui_language);
  SkinStore::instance().set_archive(QString::fromUtf8(choice.archive));
  vx::app::SetTextLanguage(choice.text_language);
  UseQtTranslations(choice.text_language);
  // The next start speaks the chosen language too.
  vx::app::WriteProfileString(QFile::encodeName(app_paths().setting_ini()).toStdString(), "MainWnd", "Language",
                              std::to_string(choice.ui_language));

  // Guarded pointer, because the timer's lambda runs later and the owner may be gone by then.
  QPointer<QWidget> main = owner();
  if (main)
    if (PaintManager* pm = PaintManager::of(main)) pm->reload_images();
  hide();
  if (main) WindowBase::post_message(main, MSG_RELOAD_UI);
  // The rebuild runs from the message loop; show the main window again once it had its turn.
  QTimer::singleShot(100, this, [this, main] {
    if (main) main->show();
    close();
  });
}

void ZephAboutDialog::init_window() {
  auto* view = pm_.find<QTextEdit>("view_richedit");
  if (!view) return;
  view->clear();
  // The view shows the texts in this list's order, 297 before 296.
  for (int number : {293, 294, 295, 297, 296, 298, 299}) {
    QString text = LoadUiText(number);
    // A number with no UI text falls back to its about text.
    if (text.isEmpty()) text = AboutText(number);
    if (number == 293) {
      // Escaped so that the text shows literally and not as markup.
      view->append(QString("<p style='font-size:14pt; font-weight:600'>%1</p>").arg(text.toHtmlEscaped()));
    } else {
      view->append(text.toHtmlEscaped());
    }
  }
  // Opens at its top, with the program's name in view.
  view->moveCursor(QTextCursor::Start);
  view->ensureCursorVisible();
  if (QScrollBar* bar = view->verticalScrollBar()) bar->setValue(bar->minimum());
}

void ZephAboutDialog::notify(const Notify& msg) {
  if (msg.type == "click" && msg.sender.compare("closebtn", Qt::CaseInsensitive) == 0) close();
}

}  // namespace vx::ui
