#pragma once
// The program's numbered texts in English, Japanese and Simplified Chinese (UTF-8), and the current
// text language.
#include <cstddef>
#include <string>

namespace vx::app {

// Text languages, as Windows language identifiers.
inline constexpr int kLangEnglish = 1033;
inline constexpr int kLangJapanese = 1041;
inline constexpr int kLangChinese = 2052;

// UI language choices (the language dialog's numbering).
inline constexpr int kUiNone = 0;
inline constexpr int kUiChinese = 1;
inline constexpr int kUiEnglish = 2;
inline constexpr int kUiJapanese = 3;

// Text numbers the run logic names.
inline constexpr int kTextAddFolder = 135;
inline constexpr int kTextFolderNotEnumerated = 136;
inline constexpr int kTextNotice = 137;
inline constexpr int kTextUnencrypted = 159;
inline constexpr int kTextWaiting = 164;
inline constexpr int kTextConverting = 165;
inline constexpr int kTextSuccess = 166;
inline constexpr int kTextWrong = 190;
inline constexpr int kTextNotice2 = 217;
inline constexpr int kTextNotEnoughMemory = 225;
inline constexpr int kTextOtherError = 227;
inline constexpr int kTextCancel = 234;
inline constexpr int kTextBesideWarning = 236;
inline constexpr int kTextOverwriteQuestion = 237;
inline constexpr int kTextFailed = 238;
inline constexpr int kTextStart = 243;
inline constexpr int kTextOutputPathEmpty = 244;
inline constexpr int kTextListEmpty = 245;
inline constexpr int kTextSpecifiedFolder = 247;
inline constexpr int kTextInvalidFile = 250;
inline constexpr int kTextHeapError = 251;
inline constexpr int kTextSameFolder = 269;
inline constexpr int kTextAlreadyRunning = 301;
inline constexpr int kTextMutexFailed = 303;

// Process-wide UI language (kUi*), written on user action and read by threads when they start.
void SetUiLanguage(int ui_language);
int UiLanguage();
// The text language of a UI language choice; kUiNone gives 0 (keep the current one).
int TextLanguageOf(int ui_language);

// The current text language of the calling thread (kLang*). Before a thread sets it, it is the
// process default (SetDefaultTextLanguage; English unless changed).
void SetTextLanguage(int lang_id);
int TextLanguage();
void SetDefaultTextLanguage(int lang_id);
// Sets the calling thread's text language from the UI language (every thread does so when it starts);
// with no UI language chosen the thread keeps the process default.
void ApplyUiLanguage();

// The text of a number in a language; nullptr when the number has no text. A language other than the
// three falls back to English.
const char* TextOf(int number, int lang_id);

// Copies the text of `number` in the calling thread's text language into `buffer` (capacity bytes,
// always NUL-terminated, a UTF-8 sequence is never cut). Returns 1 when found, 0 otherwise (the buffer
// is then empty).
int LoadText(char* buffer, std::size_t capacity, int number);
// The same as a string; empty when the number has no text.
std::string LoadText(int number);

// The text language for a POSIX locale name ("ja_JP.UTF-8" → Japanese, "zh_CN" → Chinese, anything
// else English).
int TextLanguageForLocale(const char* locale_name);

}  // namespace vx::app
