/*
 * Serves the numbered texts of the table in the calling thread's language and builds messages from
 * them. A thread's language is its own thread-local choice, falling back to a process-wide
 * default; the UI language is a separate process-wide value that ApplyUiLanguage copies into the
 * thread. Lookups binary-search TextRows, so the table must stay in ascending number. LoadText,
 * FormatText and StateText all go through TextOf with TextLanguage().
 */
#include "app/run/texts.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "app/run/text_table.h"

namespace vx::app {

namespace {
// Atomic because any thread may read them while another writes.
std::atomic<int> g_ui_language{kUiNone};
std::atomic<int> g_default_language{kLangEnglish};
// 0: the thread has not chosen a language yet and follows the process default.
thread_local int t_text_language = 0;

// lower_bound depends on the rows being sorted by number; a number absent from the table gives
// nullptr.
const TextRow* FindRow(int number) {
  auto rows = TextRows();
  auto it = std::lower_bound(rows.begin(), rows.end(), number,
                             [](const TextRow& row, int n) { return row.number < n; });
  return (it != rows.end() && it->number == number) ? &*it : nullptr;
}

// Length of the longest prefix of `text` of at most `limit` bytes that ends on a UTF-8 character
// boundary.
std::size_t Utf8Prefix(const char* text, std::size_t length, std::size_t limit) {
  // Because end starts at limit < length, text[end] is always within the text. Example: "ab"
  // followed by a 3-byte character at bytes 2 to 4, with limit 4, steps back from 4 to 2 and keeps
  // "ab".
  if (length <= limit) return length;
  std::size_t end = limit;
  // Step back over continuation bytes so the cut falls before a lead byte.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return end;
}
}  // namespace

void SetUiLanguage(int ui_language) { g_ui_language.store(ui_language); }
int UiLanguage() { return g_ui_language.load(); }

int TextLanguageOf(int ui_language) {
  switch (ui_language) {
    case kUiChinese: return kLangChinese;
    case kUiEnglish: return kLangEnglish;
    case kUiJapanese: return kLangJapanese;
    default: return 0;
  }
}

void SetTextLanguage(int lang_id) { t_text_language = lang_id; }
int TextLanguage() { return t_text_language != 0 ? t_text_language : g_default_language.load(); }
void SetDefaultTextLanguage(int lang_id) { g_default_language.store(lang_id); }

void ApplyUiLanguage() {
  int lang = TextLanguageOf(UiLanguage());
  if (lang != 0) SetTextLanguage(lang);
}

const char* TextOf(int number, int lang_id) {
  const TextRow* row = FindRow(number);
  if (row == nullptr) return nullptr;
  // Any language id other than Japanese and Chinese gets the English column.
  switch (lang_id) {
    case kLangJapanese: return row->japanese;
    case kLangChinese: return row->chinese;
    default: return row->english;
  }
}

int LoadText(char* buffer, std::size_t capacity, int number) {
  if (buffer == nullptr || capacity == 0) return 0;
  // Emptied first, so an unknown number leaves an empty string behind.
  buffer[0] = '\0';
  const char* text = TextOf(number, TextLanguage());
  if (text == nullptr) return 0;
  // capacity - 1 leaves room for the NUL; capacity 1 copies nothing yet still returns 1 for a
  // known number.
  std::size_t n = Utf8Prefix(text, std::strlen(text), capacity - 1);
  std::memcpy(buffer, text, n);
  buffer[n] = '\0';
  return 1;
}

std::string LoadText(int number) {
  const char* text = TextOf(number, TextLanguage());
  return text == nullptr ? std::string() : std::string(text);
}

std::string FormatText(int number, std::initializer_list<std::string> args) {
  std::string text = LoadText(number);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only %1 to %9 are placeholders. A '%' followed by anything else, or at the end, is copied as
    // it is, and so is a placeholder with no argument. Arguments are inserted without rescanning,
    // so "%1 of %2" with {"3", "10"} gives "3 of 10" even if an argument holds '%'.
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
      const std::size_t n = static_cast<std::size_t>(text[i + 1] - '1');
      if (n < args.size()) {
        out += *(args.begin() + n);
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

namespace {
// The text without a closing "!" or "！" (and the full stop of a sentence), so that two texts can be
// joined by a colon.
std::string WithoutFinalMark(std::string text) {
  // Removes at most one mark. The full-width marks are three UTF-8 bytes each, and `text.size() >
  // n` keeps a text that is nothing but the mark.
  for (const char* mark : {"!", ".", "\xEF\xBC\x81", "\xE3\x80\x82"}) {  // ! . ！ 。
    const std::size_t n = std::strlen(mark);
    if (text.size() > n && text.compare(text.size() - n, n, mark) == 0) {
      text.resize(text.size() - n);
      break;
    }
  }
  return text;
}
}  // namespace

std::string StateText(int state, int reason) {
  std::string text = LoadText(state);
  // Only failed and skipped rows get a reason; a reason number without text leaves the state text
  // alone.
  if (reason != 0 && (state == kTextFailed || state == kTextSkipped)) {
    const std::string why = LoadText(reason);
    if (!why.empty())
      text = WithoutFinalMark(text) + (TextLanguage() == kLangEnglish ? ": " : "：") + WithoutFinalMark(why);
  }
  return text;
}

int TextLanguageForLocale(const char* locale_name) {
  if (locale_name == nullptr) return kLangEnglish;
  // Only the first two letters count, so "ja_JP.UTF-8" and "ja" both give Japanese.
  if (std::strncmp(locale_name, "ja", 2) == 0) return kLangJapanese;
  if (std::strncmp(locale_name, "zh", 2) == 0) return kLangChinese;
  return kLangEnglish;
}

}  // namespace vx::app
