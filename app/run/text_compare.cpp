/*
 * Converts between UTF-8 and UTF-16, putting U+FFFD in place of malformed input, and compares
 * texts as UTF-16 after a per-unit case fold. The fold lowercases ASCII, Latin-1, Greek, Cyrillic
 * and full-width capitals by fixed offsets. SameText and CompareCodeUnits take UTF-8 and convert
 * it first, and NaturalCompare orders runs of digits by their value.
 */
#include "app/run/text_compare.h"

namespace vx::app {

namespace {
// Each unit maps to exactly one unit; characters outside these ranges are returned unchanged.
char16_t FoldUnit(char16_t c) {
  if (c >= u'A' && c <= u'Z') return c + 32;
  if (c < 0x80) return c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;     // Latin-1 capitals
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;  // Greek capitals
  if (c >= 0x410 && c <= 0x42F) return c + 32;                // Cyrillic А..Я
  if (c >= 0x400 && c <= 0x40F) return c + 80;                // Cyrillic Ѐ..Џ
  if (c >= 0xFF21 && c <= 0xFF3A) return c + 32;              // full-width Ａ..Ｚ
  return c;
}
}  // namespace

std::u16string ToUtf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    char32_t cp = 0xFFFD;
    std::size_t len = 1;
    // need is the count of continuation bytes the lead byte announces. A stray continuation byte,
    // or a byte from 0xF8 up, gets 99, which no branch accepts, so it becomes U+FFFD and uses up
    // one byte.
    std::size_t need = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : 99;
    if (need == 0) {
      cp = b;
    } else if (need <= 3 && i + need < s.size()) {
      // For C3 A9 the lead gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
      char32_t v = b & (0x3F >> need);
      bool ok = true;
      for (std::size_t k = 1; ok && k <= need; ++k) {
        unsigned char c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) ok = false;
        v = (v << 6) | (c & 0x3F);
      }
      if (ok) {
        cp = v;
        len = need + 1;
      }
    }
    if (cp >= 0x10000 && cp <= 0x10FFFF) {
      cp -= 0x10000;
      // U+1F600 becomes 0xF600, then the pair D83D DE00.
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      // Leads F5..F7 can build values past U+10FFFF, and these become U+FFFD.
      out.push_back(cp > 0x10FFFF ? u'\uFFFD' : static_cast<char16_t>(cp));
    }
    i += len;
  }
  return out;
}

std::string FromUtf16(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t cp = s[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

std::u16string FoldCase(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) c = FoldUnit(c);
  return out;
}

bool SameText(std::string_view a, std::string_view b) { return FoldCase(ToUtf16(a)) == FoldCase(ToUtf16(b)); }

// Ordering is by UTF-16 unit, so characters above U+FFFF (surrogates D800..DFFF) sort before
// U+E000..U+FFFF.
std::strong_ordering CompareCodeUnits(std::string_view a, std::string_view b) {
  return ToUtf16(a).compare(ToUtf16(b)) <=> 0;
}

namespace {
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
}  // namespace

std::strong_ordering NaturalCompare(std::u16string_view a, std::u16string_view b) {
  const std::u16string fa = FoldCase(a), fb = FoldCase(b);
  std::size_t i = 0, j = 0;
  while (i < fa.size() && j < fb.size()) {
    if (IsDigit(fa[i]) && IsDigit(fb[j])) {
      // Compare the numbers: without leading zeros, the longer is larger, else digit by digit.
      std::size_t ei = i, ej = j;
      while (ei < fa.size() && IsDigit(fa[ei])) ++ei;
      while (ej < fb.size() && IsDigit(fb[ej])) ++ej;
      std::size_t si = i, sj = j;
      while (si + 1 < ei && fa[si] == u'0') ++si;
      while (sj + 1 < ej && fb[sj] == u'0') ++sj;
      if (ei - si != ej - sj) return ei - si < ej - sj ? std::strong_ordering::less : std::strong_ordering::greater;
      for (; si < ei; ++si, ++sj)
        if (fa[si] != fb[sj]) return fa[si] < fb[sj] ? std::strong_ordering::less : std::strong_ordering::greater;
      i = ei;
      j = ej;
      continue;
    }
    if (fa[i] != fb[j]) return fa[i] < fb[j] ? std::strong_ordering::less : std::strong_ordering::greater;
    ++i;
    ++j;
  }
  if (i < fa.size() || j < fb.size()) return i < fa.size() ? std::strong_ordering::greater : std::strong_ordering::less;
  // Texts that are equal after folding and dropping zeros, such as "a01" and "a1", are ordered by
  // their raw units, so "a01" comes first.
  return a <=> b;
}

}  // namespace vx::app
