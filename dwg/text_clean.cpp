/*
 * Cleans one drawing text value in place by turning its bytes into a list of 32-bit units and
 * passing that list through fixed stages: an optional cut at '@', removal of formatting and "%%"
 * codes, GDT symbol replacement, "M+" escape decoding, and a last pass over leftover codes, braces
 * and paragraph breaks. The stages must run in the order run() calls them, because later stages
 * act on codes that earlier ones keep, such as "\Fgdt;", "\P" and doubled backslashes. Cleaner
 * holds the settings and mode, plus two flags set while it works: gdt_ turns on the symbol stage,
 * and wide_ makes the result UTF-16LE.
 */
#include "dwg/text_clean.h"

#include <cstring>

#include "common/text_signs.h"

namespace vx::dwg {

namespace {

// Text is handled as a list of units: a UTF-16 code unit, a single byte, or (8-bit form) a two-byte
// character marked with kPair so that it never equals an ASCII code.
using Unit = uint32_t;
using Units = std::vector<Unit>;
// Bit 16 lies above every byte and UTF-16 code unit, so the pair 0x81 0x5C becomes 0x1815C and
// never equals '\\' (0x5C).
constexpr Unit kPair = 0x10000;
// The low 16 bits hold the UTF-16 code unit. Only emit_char makes these units, and to_utf16 writes
// them as two little-endian bytes.
constexpr Unit kWide = 0x20000;  // 8-bit form: a UTF-16 character the code page cannot hold

// Matches the lowercase ASCII letter or its uppercase form (lower - 32), so 'o' matches 111 or 79.
// It is only meaningful for letters.
bool is_alpha_eq(Unit u, char lower) { return u == static_cast<Unit>(lower) || u == static_cast<Unit>(lower - 32); }

// Returns 0 to 15, or -1 for a non-digit. upper_only rejects 'a' to 'f', as the "M+" escapes need.
int hex_value(Unit u, bool upper_only) {
  if (u >= '0' && u <= '9') return static_cast<int>(u - '0');
  if (u >= 'A' && u <= 'F') return static_cast<int>(u - 'A' + 10);
  if (!upper_only && u >= 'a' && u <= 'f') return static_cast<int>(u - 'a' + 10);
  return -1;
}

class Cleaner {
 public:
  Cleaner(const TextCleaner& settings, TextMode mode) : s_(settings), mode_(mode) {}

  // Returns 0 or the converter error code. A failing "M+" stage returns before `text` is touched.
  int run(std::vector<uint8_t>& text, bool stopped_early, bool* became_utf16) {
    Units u = to_units(text);
    // The cut runs before any code is removed, so an '@' inside a formatting code also counts.
    if (stopped_early) cut_at_at(u);
    Units a;
    a.reserve(u.size());
    strip_codes(u, a);
    if (gdt_) replace_gdt_symbols(a);
    if (s_.multibyte_escapes) {
      int rc = decode_multibyte_escapes(a);
      if (rc) return rc;
    }
    finish_codes_and_breaks(a);
    if (wide_) {
      int rc = to_utf16(a, text);
      if (rc) return rc;
      if (became_utf16) *became_utf16 = true;
      return 0;
    }
    from_units(a, text);
    return 0;
  }

 private:
  bool utf16() const { return s_.form == TextForm::kUtf16; }
  // A page set in the settings wins over the page derived from the language.
  const CodePage& page() const { return s_.page != nullptr ? *s_.page : code_page_of_language(s_.language); }
  // A sign of the shared table, with the diameter sign chosen for the target.
  Unit sign(uint16_t unit) const { return unit == kDiameterSign ? s_.diameter : unit; }

  Units to_units(const std::vector<uint8_t>& t) const {
    Units u;
    u.reserve(t.size());
    if (utf16()) {
      // Units are read low byte first, and an odd trailing byte is dropped.
      for (size_t i = 0; i + 1 < t.size(); i += 2) u.push_back(static_cast<Unit>(t[i] | (t[i + 1] << 8)));
      return u;
    }
    for (size_t i = 0; i < t.size(); ++i) {
      uint8_t b = t[i];
      bool last = i + 1 >= t.size();
      // Japanese lead bytes are 0x81 to 0x9F and 0xE0 to 0xFC. A valid trail byte is 0x40 to 0x7E
      // or 0x80 to 0xFC.
      if (s_.language == OVK_LANG_JAPANESE && ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC))) {
        // A lead byte at the very end stays a single unit.
        if (last) {
          u.push_back(b);
          continue;
        }
        uint8_t c = t[i + 1];
        ++i;
        if ((c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC)) u.push_back(kPair | (Unit{b} << 8) | c);
        // A lead byte with an impossible trail byte is dropped together with it.
        continue;
      }
      bool two_byte_lang = s_.language == OVK_LANG_SIMPLIFIED_CHINESE ||
                           s_.language == OVK_LANG_TRADITIONAL_CHINESE || s_.language == OVK_LANG_KOREAN;
      // For Chinese and Korean, any byte from 0x80 up takes the next byte as its partner, whatever
      // that byte is.
      if (two_byte_lang && b >= 0x80 && !last) {
        u.push_back(kPair | (Unit{b} << 8) | t[i + 1]);
        ++i;
        continue;
      }
      u.push_back(b);
    }
    return u;
  }

  // Reverses to_units: a pair unit is written lead byte first, so 0x1815C gives 0x81 0x5C.
  void from_units(const Units& u, std::vector<uint8_t>& t) const {
    t.clear();
    t.reserve(u.size() * 2);
    for (Unit x : u) {
      if (utf16()) {
        t.push_back(static_cast<uint8_t>(x));
        t.push_back(static_cast<uint8_t>(x >> 8));
      } else if (x & kPair) {
        t.push_back(static_cast<uint8_t>(x >> 8));
        t.push_back(static_cast<uint8_t>(x));
      } else {
        t.push_back(static_cast<uint8_t>(x));
      }
    }
  }

  // Code-page units with some wide characters: runs of code-page bytes are converted to UTF-16.
  int to_utf16(const Units& u, std::vector<uint8_t>& t) const {
    const char* charset = page().charset;
    const bool multibyte = page().multibyte();
    ExtractOptions to{};
    std::strncpy(to.target_charset, "UTF-16LE", sizeof to.target_charset - 1);
    t.clear();
    std::vector<uint8_t> run;
    std::vector<char> conv;
    // Each run of code-page bytes is converted in one call, so every lead byte is converted
    // together with its trail byte. Wide units are written between runs, which keeps the units in
    // their original order.
    auto flush = [&]() -> int {
      if (run.empty()) return 0;
      if (convert_text(&to, run.data(), run.size(), charset, multibyte, false, conv) != 0) return OVK_ERR_OTHER;
      t.insert(t.end(), conv.begin(), conv.end());
      run.clear();
      return 0;
    };
    for (Unit x : u) {
      if (x & kWide) {
        if (int rc = flush()) return rc;
        t.push_back(static_cast<uint8_t>(x));
        t.push_back(static_cast<uint8_t>(x >> 8));
      } else if (x & kPair) {
        run.push_back(static_cast<uint8_t>(x >> 8));
        run.push_back(static_cast<uint8_t>(x));
      } else {
        run.push_back(static_cast<uint8_t>(x));
      }
    }
    return flush();
  }

  // The search starts at index 1, so a leading '@' is kept. For example, "AB@xx" becomes "AB".
  static void cut_at_at(Units& u) {
    for (size_t i = 1; i < u.size(); ++i)
      if (u[i] == '@') {
        u.resize(i);
        return;
      }
  }

  // A character given by its Unicode value, in the text's own form. The 8-bit form converts it to
  // the drawing's code page; a character the code page lacks becomes '?'.
  void emit_char(Units& out, Unit cp) {
    // In the UTF-16 form, and for any code point below 0x80 in either form, the unit goes in
    // unchanged.
    if (utf16() || cp < 0x80) {
      out.push_back(cp);
      return;
    }
    ExtractOptions to{};
    std::strncpy(to.target_charset, page().charset, sizeof to.target_charset - 1);
    uint8_t src[2] = {static_cast<uint8_t>(cp), static_cast<uint8_t>(cp >> 8)};
    std::vector<char> bytes;
    // The code point is kept as a wide unit, and the whole text later becomes UTF-16, in these
    // cases: the conversion fails, gives nothing, gives more than two bytes, or gives the lone '?'
    // substitute.
    if (convert_text(&to, src, 2, "UTF-16LE", false, false, bytes) != 0 || bytes.empty() || bytes.size() > 2 ||
        (bytes.size() == 1 && bytes[0] == '?')) {
      out.push_back(kWide | cp);
      wide_ = true;
      return;
    }
    if (bytes.size() == 1) out.push_back(static_cast<uint8_t>(bytes[0]));
    else out.push_back(kPair | (Unit{static_cast<uint8_t>(bytes[0])} << 8) | static_cast<uint8_t>(bytes[1]));
  }

  // Returns u.size() when there is no ';'.
  static size_t find_semicolon(const Units& u, size_t from) {
    for (size_t i = from; i < u.size(); ++i)
      if (u[i] == ';') return i;
    return u.size();
  }

  // Compares units with ASCII bytes. A pair unit never matches because of its bit 16.
  bool matches(const Units& u, size_t at, const char* text) const {
    size_t n = std::strlen(text);
    if (at + n > u.size()) return false;
    for (size_t i = 0; i < n; ++i)
      if (u[at + i] != static_cast<Unit>(static_cast<unsigned char>(text[i]))) return false;
    return true;
  }

  // Formatting codes and "%%" codes.
  void strip_codes(const Units& in, Units& out) {
    size_t n = in.size(), i = 0;
    while (i < n) {
      Unit c = in[i];
      // In a run of backslashes, each pair is copied as two backslashes (the last stage makes them
      // one), and an odd one escapes the unit after it. For example, three backslashes followed by
      // 'P' give two copied backslashes followed by "\P".
      if (c == '\\') {
        size_t j = i;
        while (j < n && in[j] == '\\') ++j;
        size_t run = j - i;
        for (size_t k = 0; k < run / 2; ++k) {
          out.push_back('\\');
          out.push_back('\\');
        }
        i = j;
        if (run % 2 == 1) {
          // A lone backslash at the end is kept.
          if (j >= n) {
            out.push_back('\\');
            break;
          }
          i = escaped(in, j, out);
        }
        continue;
      }
      // Braces are dropped here in MText and Attribute modes. In Text mode they wait for the brace
      // pairing of the last stage.
      if ((c == '{' || c == '}') && mode_ != TextMode::kText) {
        ++i;
        continue;
      }
      // At least one unit must follow "%%".
      if (c == '%' && i + 2 < n && in[i + 1] == '%') {
        i = special(in, i, out);
        continue;
      }
      out.push_back(c);
      ++i;
    }
  }

  // The code after an odd backslash at index k; returns the index after what was consumed.
  size_t escaped(const Units& in, size_t k, Units& out) {
    Unit x = in[k];
    // This check comes before the switch so that the 'F' case cannot swallow the code. The code is
    // kept whole, and setting gdt_ makes replace_gdt_symbols read the unit after it as a symbol.
    if (matches(in, k, "Fgdt;")) {
      gdt_ = true;
      out.push_back('\\');
      for (const char* p = "Fgdt;"; *p; ++p) out.push_back(static_cast<Unit>(*p));
      return k + 5;
    }
    switch (x) {
      // The code and its argument are dropped up to and including ';'. Without a ';', the rest of
      // the text is dropped.
      case 'A': case 'C': case 'H': case 'T': case 'W': case 'f': case 'p': case 'F': {
        size_t e = find_semicolon(in, k);
        return e < in.size() ? e + 1 : e;
      }
      // Spaces and tabs after 'S' are skipped and '^' is dropped. The first '#' or '/' becomes
      // '/', and later ones are kept. For example, "\S1#2;" gives "1/2" and "\S1^2;" gives "12".
      case 'S': {
        size_t i = k + 1;
        while (i < in.size() && (in[i] == ' ' || in[i] == '\t')) ++i;
        bool slashed = false;
        while (i < in.size() && in[i] != ';') {
          Unit c = in[i++];
          if (c == '^') continue;
          if ((c == '#' || c == '/') && !slashed) {
            out.push_back('/');
            slashed = true;
            continue;
          }
          out.push_back(c);
        }
        return i < in.size() ? i + 1 : i;
      }
      case 'U':
        // Needs '+' and exactly four hex digits in either case; for example, "\U+00B0" emits 0xB0.
        // Otherwise only the 'U' is kept, and the digits that follow stay as text.
        if (k + 6 <= in.size() && in[k + 1] == '+') {
          int v = 0;
          bool ok = true;
          for (size_t d = 0; ok && d < 4; ++d) {
            int h = hex_value(in[k + 2 + d], false);
            if (h < 0) ok = false;
            else v = v * 16 + h;
          }
          if (ok) {
            emit_char(out, static_cast<Unit>(v));
            return k + 6;
          }
        }
        out.push_back(x);
        return k + 1;
      // These keep their backslash for finish_codes_and_breaks. There, 'P' and 'p' become CR LF,
      // and most of the others are dropped.
      case 'L': case 'l': case 'O': case 'o': case 'P': case 'Q': case '^': case '~':
        out.push_back('\\');
        out.push_back(x);
        return k + 1;
      default:
        out.push_back(x);
        return k + 1;
    }
  }

  // "%%" at index i with at least one character after it.
  size_t special(const Units& in, size_t i, Units& out) {
    Unit x = in[i + 2];
    if (x == '%') {
      out.push_back('%');
      return i + 3;
    }
    // percent_sign gives 0 when the unit names no sign.
    if (uint16_t s = percent_sign(x)) {
      emit_char(out, sign(s));
      return i + 3;
    }
    if (is_alpha_eq(x, 'o') || is_alpha_eq(x, 'u')) return i + 3;
    if (is_alpha_eq(x, 'v') && mode_ == TextMode::kAttribute) return i + 3;
    // In Text mode, up to three decimal digits follow. A value from 32 to 126 gives that ASCII
    // character, any other nonzero value gives '?', and zero gives nothing. For example, "%%065"
    // gives 'A' and "%%200" gives '?'.
    if (x >= '0' && x <= '9' && mode_ == TextMode::kText) {
      size_t j = i + 2;
      int v = 0;
      while (j < in.size() && j < i + 5 && in[j] >= '0' && in[j] <= '9') v = v * 10 + static_cast<int>(in[j++] - '0');
      if (v >= 32 && v <= 126) out.push_back(static_cast<Unit>(v));
      else if (v != 0) out.push_back('?');
      return j;
    }
    // In Text mode an unknown code keeps only its character. The other modes keep all three units.
    if (mode_ == TextMode::kText) {
      out.push_back(x);
      return i + 3;
    }
    out.push_back('%');
    out.push_back('%');
    out.push_back(x);
    return i + 3;
  }

  // Symbols of the GDT font after "\Fgdt;".
  void replace_gdt_symbols(Units& a) {
    Units out;
    out.reserve(a.size());
    for (size_t i = 0; i < a.size();) {
      // The code and the unit after it (7 units) become one sign, and sign() applies the target's
      // diameter sign. A code at the very end is copied unchanged.
      if (matches(a, i, "\\Fgdt;") && i + 6 < a.size()) {
        emit_char(out, sign(gdt_sign(a[i + 6])));
        i += 7;
        continue;
      }
      out.push_back(a[i++]);
    }
    a.swap(out);
  }

  // "M+" n XXXX: a two-byte character of code page n.
  int decode_multibyte_escapes(Units& a) {
    static const char* const kCharsets[] = {"Shift_JIS", "ChineseBIG5", "KoreanKSC", "WINDOWS31J", "ChineseGBK"};
    Units out;
    out.reserve(a.size());
    for (size_t i = 0; i < a.size();) {
      // Accepted only as "M+", a digit from 1 to 5 that picks the charset, then four uppercase hex
      // digits. For example, "M+18140" gives the bytes 0x81 0x40, converted from Shift_JIS.
      if (a[i] == 'M' && i + 7 <= a.size() && a[i + 1] == '+' && a[i + 2] >= '1' && a[i + 2] <= '5') {
        int v = 0;
        bool ok = true;
        for (size_t d = 0; d < 4 && ok; ++d) {
          int h = hex_value(a[i + 3 + d], true);
          if (h < 0) ok = false;
          else v = v * 16 + h;
        }
        if (ok) {
          int n = static_cast<int>(a[i + 2] - '0');
          uint8_t bytes[2] = {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
          const uint8_t* src = bytes;
          size_t len = 2;
          // When the high byte is zero, only the low byte is converted. A value of zero drops the
          // escape entirely.
          if (bytes[0] == 0) {
            src = bytes + 1;
            len = 1;
          }
          i += 7;
          if (v == 0) continue;
          ExtractOptions to{};
          std::strncpy(to.target_charset, "UTF-16LE", sizeof to.target_charset - 1);
          std::vector<char> conv;
          if (convert_text(&to, src, len, kCharsets[n - 1], true, false, conv) != 0) return OVK_ERR_OTHER;
          if (n == 1 && bytes[0] == 0x85 && conv.size() == 2) conv[0] = static_cast<char>(static_cast<uint8_t>(conv[0]) + 2);
          // The converted bytes are read as UTF-16LE pairs, and each goes through emit_char, so
          // the character lands in the text's own form.
          for (size_t k = 0; k + 1 < conv.size(); k += 2) {
            Unit cp = static_cast<uint8_t>(conv[k]) | (static_cast<Unit>(static_cast<uint8_t>(conv[k + 1])) << 8);
            emit_char(out, cp);
          }
          continue;
        }
      }
      out.push_back(a[i++]);
    }
    a.swap(out);
    return 0;
  }

  // Leftover codes, braces and paragraph breaks.
  void finish_codes_and_breaks(Units& a) {
    Units out;
    out.reserve(a.size() + 8);
    size_t n = a.size();
    for (size_t i = 0; i < n;) {
      Unit c = a[i];
      Unit next = i + 1 < n ? a[i + 1] : 0;
      if (c == '\\' && (next == 'P' || next == 'p')) {
        out.push_back('\r');
        out.push_back('\n');
        i += 2;
        continue;
      }
      // Leftover "%%" codes: 'v', 'o', 'O', 'u' and 'U' are dropped, "%%%" gives '%', and 'p' and
      // 'c' become their signs.
      if (c == '%' && next == '%' && i + 2 < n) {
        Unit x = a[i + 2];
        if (x == 'v' || x == 'o' || x == 'O' || x == 'u' || x == 'U') {
          i += 3;
          continue;
        }
        if (x == '%') {
          out.push_back('%');
          i += 3;
          continue;
        }
        if (x == 'p' || x == 'c') {
          emit_char(out, sign(percent_sign(x)));
          i += 3;
          continue;
        }
      }
      // Drops "{\Fgdt" and the three units after it (9 in all). It needs more than 8 units left.
      if (c == '{' && n - i > 8 && matches(a, i, "{\\Fgdt")) {
        i += 9;
        continue;
      }
      // Seven units in the shape '{', '\', any unit, '\', any unit, c, '}' become c alone. For
      // example, "{\L\Ox}" gives 'x'.
      if (c == '{' && i + 6 < n && a[i + 1] == '\\' && a[i + 3] == '\\' && a[i + 6] == '}') {
        out.push_back(a[i + 5]);
        i += 7;
        continue;
      }
      if (c == '\\' && i + 1 < n) {
        switch (next) {
          case 'L': case 'l': case 'O': case 'o': case 'W': case 'Q': case 'F': case 'H': case '{': case '}': case '~':
            i += 2;
            continue;
          // These drop one more unit when there is one, so "\A1" disappears entirely.
          case 'A': case 'C': case 'T':
            i += i + 2 < n ? 3 : 2;
            continue;
          // A doubled backslash becomes a single one.
          case '\\':
            out.push_back('\\');
            i += 2;
            continue;
          default: break;
        }
      }
      out.push_back(c);
      ++i;
    }
    // Each '{' goes with the first '}' after it; the characters between stay.
    Units braced;
    braced.reserve(out.size());
    std::vector<size_t> open;
    size_t head = 0;
    std::vector<bool> drop(out.size(), false);
    // Pairing is first-in, first-out through head, and braces left unmatched stay. For example,
    // "{{a}" drops the first '{' and the '}', giving "{a".
    for (size_t i = 0; i < out.size(); ++i) {
      if (out[i] == '{') {
        open.push_back(i);
      } else if (out[i] == '}' && head < open.size()) {
        // the earliest unmatched '{' pairs with this first '}' after it
        drop[open[head++]] = true;
        drop[i] = true;
      }
    }
    for (size_t i = 0; i < out.size(); ++i)
      if (!drop[i]) braced.push_back(out[i]);
    a.clear();
    // Catches a "\P" whose backslash and letter became adjacent only after the braces were
    // removed.
    for (size_t i = 0; i < braced.size(); ++i) {
      if (braced[i] == '\\' && i + 1 < braced.size() && (braced[i + 1] == 'P' || braced[i + 1] == 'p')) {
        a.push_back('\r');
        a.push_back('\n');
        ++i;
        continue;
      }
      a.push_back(braced[i]);
    }
  }

  const TextCleaner& s_;
  TextMode mode_;
  // Set by escaped() on "\Fgdt;"; it makes run() call replace_gdt_symbols.
  bool gdt_ = false;
  // Set only by emit_char in the 8-bit form; it makes run() write UTF-16LE.
  bool wide_ = false;
};

}  // namespace

int TextCleaner::clean(std::vector<uint8_t>& text, TextMode mode, bool stopped_early, bool* became_utf16) const {
  // Cleared first, so it reads true only when the output changed form.
  if (became_utf16) *became_utf16 = false;
  Cleaner c(*this, mode);
  return c.run(text, stopped_early, became_utf16);
}

}  // namespace vx::dwg
