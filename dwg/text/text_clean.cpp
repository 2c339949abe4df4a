#include "dwg/text/text_clean.h"

#include <cstring>

#include "common/mtext_codes.h"
#include "common/text_signs.h"

namespace vx::dwg {

namespace {

// Text is handled as a list of units: a UTF-16 code unit, a single byte, or (8-bit form) a two-byte
// character marked with kPair so that it never equals an ASCII code.
using Unit = uint32_t;
using Units = std::vector<Unit>;
constexpr Unit kPair = 0x10000;
constexpr Unit kWide = 0x20000;  // 8-bit form: a UTF-16 character the code page cannot hold
// An escaped character or backslash: text, never read as the start of a later step's code.
constexpr Unit kEscaped = 0x40000;

bool is_alpha_eq(Unit u, char lower) { return u == static_cast<Unit>(lower) || u == static_cast<Unit>(lower - 32); }

int hex_value(Unit u, bool upper_only) {
  if (u >= '0' && u <= '9') return static_cast<int>(u - '0');
  if (u >= 'A' && u <= 'F') return static_cast<int>(u - 'A' + 10);
  if (!upper_only && u >= 'a' && u <= 'f') return static_cast<int>(u - 'a' + 10);
  return -1;
}

class Cleaner {
 public:
  Cleaner(const TextCleaner& settings, TextMode mode) : s_(settings), mode_(mode) {}

  Status run(std::vector<uint8_t>& text, bool stopped_early, bool* became_utf16) {
    Units u = to_units(text);
    if (stopped_early) cut_at_at(u);
    Units a;
    a.reserve(u.size());
    strip_codes(u, a);
    if (s_.multibyte_escapes) {
      if (const Status decoded = decode_multibyte_escapes(a); decoded.failed()) return decoded;
    }
    finish_percent_codes(a);
    if (wide_) {
      if (const Status widened = to_utf16(a, text); widened.failed()) return widened;
      if (became_utf16) *became_utf16 = true;
      return OVK_OK;
    }
    from_units(a, text);
    return OVK_OK;
  }

 private:
  bool utf16() const { return s_.form == TextForm::kUtf16; }
  const CodePage& page() const { return s_.page != nullptr ? *s_.page : code_page_of_language(s_.language); }
  // A sign of the shared table, with the diameter sign chosen for the target.
  Unit sign(uint16_t unit) const { return unit == kDiameterSign ? s_.diameter : unit; }

  Units to_units(const std::vector<uint8_t>& t) const {
    Units u;
    u.reserve(t.size());
    if (utf16()) {
      for (size_t i = 0; i + 1 < t.size(); i += 2) u.push_back(static_cast<Unit>(t[i] | (t[i + 1] << 8)));
      return u;
    }
    for (size_t i = 0; i < t.size(); ++i) {
      uint8_t b = t[i];
      bool last = i + 1 >= t.size();
      if (s_.language == OVK_LANG_JAPANESE && ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC))) {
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
      if (two_byte_lang && b >= 0x80 && !last) {
        u.push_back(kPair | (Unit{b} << 8) | t[i + 1]);
        ++i;
        continue;
      }
      u.push_back(b);
    }
    return u;
  }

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
  Status to_utf16(const Units& u, std::vector<uint8_t>& t) const {
    const char* charset = page().charset;
    const bool multibyte = page().multibyte();
    ExtractOptions to{};
    std::strncpy(to.target_charset, "UTF-16LE", sizeof to.target_charset - 1);
    t.clear();
    std::vector<uint8_t> run;
    std::vector<char> conv;
    auto flush = [&]() -> Status {
      if (run.empty()) return OVK_OK;
      if (convert_text(&to, run.data(), run.size(), charset, multibyte, false, conv).failed()) return OVK_ERR_OTHER;
      t.insert(t.end(), conv.begin(), conv.end());
      run.clear();
      return OVK_OK;
    };
    for (Unit x : u) {
      if (x & kWide) {
        if (const Status flushed = flush(); flushed.failed()) return flushed;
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
    if (utf16() || cp < 0x80) {
      out.push_back(cp);
      return;
    }
    ExtractOptions to{};
    std::strncpy(to.target_charset, page().charset, sizeof to.target_charset - 1);
    uint8_t src[2] = {static_cast<uint8_t>(cp), static_cast<uint8_t>(cp >> 8)};
    std::vector<char> bytes;
    if (convert_text(&to, src, 2, "UTF-16LE", false, false, bytes).failed() || bytes.empty() || bytes.size() > 2 ||
        (bytes.size() == 1 && bytes[0] == '?')) {
      out.push_back(kWide | cp);
      wide_ = true;
      return;
    }
    if (bytes.size() == 1) out.push_back(static_cast<uint8_t>(bytes[0]));
    else out.push_back(kPair | (Unit{static_cast<uint8_t>(bytes[0])} << 8) | static_cast<uint8_t>(bytes[1]));
  }

  // Formatting codes (the table of common/mtext_codes.h), braces, stacks and "%%" codes.
  void strip_codes(const Units& in, Units& out) {
    const size_t n = in.size();
    size_t i = 0;
    bool stack = false;
    MTextStackSplit split;
    size_t break_end = 0;  // the size of `out` right after the last paragraph break
    while (i < n) {
      const Unit c = in[i];
      if (c == '\\') {
        size_t j = i;
        while (j < n && in[j] == '\\') ++j;
        const size_t run = j - i;
        // Backslashes that start no code: single-line text keeps them all, other text halves them.
        const size_t literal = mode_ == TextMode::kText ? run - run % 2 : run / 2;
        for (size_t k = 0; k < literal; ++k) out.push_back(kEscaped | '\\');
        i = j;
        if (run % 2 == 0) continue;
        if (i >= n) {  // a lone backslash at the end stays
          out.push_back(kEscaped | '\\');
          break;
        }
        const bool line_break = mtext_code(in[i]).kind == MTextCodeKind::kLineBreak;
        i = code(in, i, out, stack, split);
        if (line_break) break_end = out.size();
        continue;
      }
      if (stack) {
        if (c == kStackEnd) {
          stack = false;
          ++i;
          continue;
        }
        if (i == split.at) {
          if (split.shown != 0) out.push_back(split.shown);
          i += split.length;
          continue;
        }
      }
      if ((c == '{' || c == '}') && mode_ != TextMode::kText) {
        ++i;
        continue;
      }
      if (c == '%' && i + 2 < n && in[i + 1] == '%') {
        i = special(in, i, out);
        continue;
      }
      out.push_back(c);
      ++i;
    }
    // A paragraph break that ends the text opens no line: nothing follows it.
    if (break_end >= 2 && break_end == out.size()) out.resize(break_end - 2);
  }

  // The code whose letter is at index k (after an odd run of backslashes); returns the index after
  // what it takes.
  size_t code(const Units& in, size_t k, Units& out, bool& stack, MTextStackSplit& split) {
    const size_t n = in.size();
    const Unit letter = in[k];
    const MTextCode rule = mtext_code(letter);
    switch (rule.kind) {
      case MTextCodeKind::kArgument:
        if (letter == 'F' && gdt_switch_at(in, k + 1, n)) {
          emit_char(out, sign(gdt_sign(in[k + kGdtSwitchLength])));
          return k + 1 + kGdtSwitchLength;
        }
        return argument_end(in, k + 1, n, rule.argument);
      case MTextCodeKind::kSwitch:
        return k + 1;
      case MTextCodeKind::kLineBreak:
        out.push_back('\r');
        out.push_back('\n');
        return k + 1;
      case MTextCodeKind::kSpace:
        out.push_back(' ');
        return k + 1;
      case MTextCodeKind::kStack: {
        stack = true;
        const size_t from = stack_start(in, k + 1, n);
        split = stack_split(in, from, n, false);
        return from;
      }
      case MTextCodeKind::kUnicode:
        if (int32_t value = unicode_escape(in, k + 1, n); value >= 0) {
          if (value != 0) emit_char(out, static_cast<Unit>(value));
          return k + 1 + kUnicodeEscapeLength;
        }
        break;
      case MTextCodeKind::kBigFont:
        out.push_back(letter);  // the "M+" step reads it
        return k + 1;
      case MTextCodeKind::kLiteral:
        break;
    }
    if (letter == '^') out.push_back(kEscaped | '\\');  // "\^" is no code, and stays as it is written
    out.push_back(kEscaped | letter);
    return k + 1;
  }

  // "%%" at index i with at least one character after it.
  size_t special(const Units& in, size_t i, Units& out) {
    Unit x = in[i + 2];
    if (x == '%') {
      out.push_back('%');
      return i + 3;
    }
    if (uint16_t s = percent_sign(x)) {
      emit_char(out, sign(s));
      return i + 3;
    }
    if (is_alpha_eq(x, 'o') || is_alpha_eq(x, 'u')) return i + 3;
    if (is_alpha_eq(x, 'v') && mode_ == TextMode::kAttribute) return i + 3;
    if (x >= '0' && x <= '9' && mode_ == TextMode::kText) {
      size_t j = i + 2;
      int v = 0;
      while (j < in.size() && j < i + 5 && in[j] >= '0' && in[j] <= '9') v = v * 10 + static_cast<int>(in[j++] - '0');
      if (v >= 32 && v <= 126) out.push_back(static_cast<Unit>(v));
      else if (uint16_t s = numeric_sign(static_cast<uint32_t>(v))) emit_char(out, sign(s));
      else if (v != 0) out.push_back('?');
      return j;
    }
    if (mode_ == TextMode::kText) {
      out.push_back(x);
      return i + 3;
    }
    out.push_back('%');
    out.push_back('%');
    out.push_back(x);
    return i + 3;
  }

  // "M+" n XXXX: a two-byte character of code page n.
  Status decode_multibyte_escapes(Units& a) {
    static const char* const kCharsets[] = {"Shift_JIS", "ChineseBIG5", "KoreanKSC", "WINDOWS31J", "ChineseGBK"};
    Units out;
    out.reserve(a.size());
    for (size_t i = 0; i < a.size();) {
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
          if (bytes[0] == 0) {
            src = bytes + 1;
            len = 1;
          }
          i += 7;
          if (v == 0) continue;
          ExtractOptions to{};
          std::strncpy(to.target_charset, "UTF-16LE", sizeof to.target_charset - 1);
          std::vector<char> conv;
          if (convert_text(&to, src, len, kCharsets[n - 1], true, false, conv).failed()) return OVK_ERR_OTHER;
          if (n == 1 && bytes[0] == 0x85 && conv.size() == 2) conv[0] = static_cast<char>(static_cast<uint8_t>(conv[0]) + 2);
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
    return OVK_OK;
  }

  // "%%" codes that the first scan left standing (the "%%v" switch of multi-line text, and those
  // that two codes form together); the escaped units become plain ones.
  void finish_percent_codes(Units& a) {
    Units out;
    out.reserve(a.size());
    const size_t n = a.size();
    for (size_t i = 0; i < n;) {
      const Unit c = a[i];
      if (c == '%' && i + 2 < n && a[i + 1] == '%') {
        const Unit x = a[i + 2];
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
      out.push_back(c & ~kEscaped);
      ++i;
    }
    a.swap(out);
  }

  const TextCleaner& s_;
  TextMode mode_;
  bool wide_ = false;
};

// True when the unit at i may start something the cleaner changes: a backslash code, a brace, a
// "%%" code, an "M+" escape, or (`stopped_early`) the '@' that starts debris. `next` is the unit
// after it (0 at the end).
bool starts_change(Unit c, Unit next, bool stopped_early, bool multibyte_escapes) {
  switch (c) {
    case '\\':
    case '{':
    case '}':
      return true;
    case '%':
      return next == '%';
    case 'M':
      return multibyte_escapes && next == '+';
    case '@':
      return stopped_early;
    default:
      return false;
  }
}

// True when cleaning leaves the text as it is, so that the common plain text costs one scan and no
// copy. 8-bit text of a two-byte page with a byte from 0x80 on takes the full walk (its pairs have
// rules of their own), as does UTF-16 text of an odd length.
bool needs_no_cleaning(const TextCleaner& s, const std::vector<uint8_t>& t, bool stopped_early) {
  const size_t n = t.size();
  if (s.form == TextForm::kUtf16) {
    if (n % 2 != 0) return false;
    for (size_t i = 0; i < n; i += 2) {
      const Unit c = static_cast<Unit>(t[i] | (t[i + 1] << 8));
      const Unit next = i + 3 < n ? static_cast<Unit>(t[i + 2] | (t[i + 3] << 8)) : 0;
      if (starts_change(c, next, stopped_early, s.multibyte_escapes)) return false;
    }
    return true;
  }
  const bool two_byte_pages = s.language == OVK_LANG_JAPANESE || s.language == OVK_LANG_SIMPLIFIED_CHINESE ||
                              s.language == OVK_LANG_TRADITIONAL_CHINESE || s.language == OVK_LANG_KOREAN;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t b = t[i];
    if (b >= 0x80) {
      if (two_byte_pages) return false;
      continue;
    }
    if (starts_change(b, i + 1 < n ? t[i + 1] : 0, stopped_early, s.multibyte_escapes)) return false;
  }
  return true;
}

}  // namespace

Status TextCleaner::clean(std::vector<uint8_t>& text, TextMode mode, bool stopped_early, bool* became_utf16) const {
  if (became_utf16) *became_utf16 = false;
  if (needs_no_cleaning(*this, text, stopped_early)) return OVK_OK;
  Cleaner c(*this, mode);
  return c.run(text, stopped_early, became_utf16);
}

}  // namespace vx::dwg
