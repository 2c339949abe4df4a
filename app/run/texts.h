#pragma once
// The program's numbered texts in English, Japanese and Simplified Chinese (UTF-8), and the current
// text language.
#include <cstddef>
#include <initializer_list>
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
inline constexpr int kTextCantCreate = 308;
inline constexpr int kTextNoTextFound = 319;
// Texts of this program beyond the original tables.
inline constexpr int kTextNoText = 400;            // state: the drawing holds no text
inline constexpr int kTextSkipped = 401;           // state: not converted by the user's choice
inline constexpr int kTextNotReached = 402;        // state: the run stopped before this row
inline constexpr int kTextSummaryCounts = 403;     // "Converted: %1, without text: %2, ..."
inline constexpr int kTextAllConverted = 404;      // "All %1 files were converted."
inline constexpr int kTextNotAllConverted = 405;
inline constexpr int kTextYes = 406;
inline constexpr int kTextYesToAll = 407;
inline constexpr int kTextNo = 408;
inline constexpr int kTextNoToAll = 409;
inline constexpr int kTextOutputIsDrawing = 410;   // reason: the output name is a drawing's
inline constexpr int kTextNotOverwritten = 411;    // reason: an output of that name exists
inline constexpr int kTextRetryFailed = 412;
inline constexpr int kTextOpenOutputFolder = 413;
inline constexpr int kTextProgress = 414;          // "%1 of %2"
inline constexpr int kTextOutputFolderTitle = 415;
inline constexpr int kTextDropQueued = 416;
inline constexpr int kTextFilesRejected = 417;
inline constexpr int kTextAddDrawingsTitle = 418;
inline constexpr int kTextCountConverted = 419;    // "%1 converted"; 420 to 423 the other counts
inline constexpr int kTextCountNotReached = 423;
inline constexpr int kTextCantWrite = 221;
inline constexpr int kTextFinishedWithProblems = 430;  // caption of the closing message after failures
// Why a file was not added to the list.
inline constexpr int kTextReasonEmpty = 431;
inline constexpr int kTextReasonDamaged = 432;
inline constexpr int kTextReasonProtected = 433;
inline constexpr int kTextReasonNotDrawing = 434;
inline constexpr int kTextReasonNoDrawings = 435;
inline constexpr int kTextReasonUnreadable = 436;
inline constexpr int kTextReasonUnsupported = 437;
inline constexpr int kTextDropHere = 438;          // the empty list's hint
inline constexpr int kTextReplace = 439;           // answers of the overwrite question
inline constexpr int kTextSkip = 440;
inline constexpr int kTextApplyToAll = 441;
inline constexpr int kTextReplaceCaption = 442;
inline constexpr int kTextTextFileIs = 443;        // the overwrite question's details: "Text file: %1"
inline constexpr int kTextDrawingIs = 444;         // "Drawing: %1"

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

// A text with its placeholders "%1", "%2", ... replaced by the arguments in order.
std::string FormatText(int number, std::initializer_list<std::string> args);

// The text shown in the state column of a row: the state, and for a failed or skipped row its
// reason, without the exclamation marks of the two texts ("Failed: Invalid AutoCAD file").
std::string StateText(int state, int reason);

// The text language for a POSIX locale name ("ja_JP.UTF-8" → Japanese, "zh_CN" → Chinese, anything
// else English).
int TextLanguageForLocale(const char* locale_name);

}  // namespace vx::app
