/*
 * Switches Qt's own translation to the program's text language. The static translator from the
 * previous call is removed and deleted first, so at most one is ever installed. Japanese and
 * Simplified Chinese load the matching qtbase file from Qt's translations folder, and every other
 * language keeps Qt's built-in English.
 */
#include "app/ui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "app/run/texts.h"

namespace vx::ui {

bool UseQtTranslations(int text_language) {
  // One translator for the life of the program, used on the UI thread only.
  static QTranslator* translator = nullptr;
  if (translator) {
    QCoreApplication::removeTranslator(translator);
    delete translator;
    translator = nullptr;
  }
  const char* name = text_language == vx::app::kLangJapanese  ? "qtbase_ja"
                     : text_language == vx::app::kLangChinese ? "qtbase_zh_CN"
                                                              : nullptr;
  if (name == nullptr) return true;
  auto* loaded = new QTranslator;
  // On a failed load nothing is installed any more, because the old translator is already gone.
  if (!loaded->load(QString::fromLatin1(name), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete loaded;
    return false;
  }
  QCoreApplication::installTranslator(loaded);
  translator = loaded;
  return true;
}

}  // namespace vx::ui
