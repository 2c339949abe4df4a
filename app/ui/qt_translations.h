#pragma once
// Qt's own texts (the buttons of its message boxes, its file dialogs, the context menus of its
// fields) in the language of the program's texts.
namespace vx::ui {

// Installs Qt's translation for a text language (kLang*), replacing the one installed before;
// English needs none. False when Qt's translation files are not installed (Qt then speaks English).
bool UseQtTranslations(int text_language);

}  // namespace vx::ui
