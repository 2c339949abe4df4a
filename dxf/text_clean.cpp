#include "dxf/text_clean.h"

#include <cstring>

#include "common/contract.h"
#include "common/mtext_codes.h"
#include "dxf/code_mark.h"
#include "dxf/text_channel.h"

namespace vx::dxf {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Four hexadecimal digits at s[i..i+4), or -1.
int hex4(std::string_view s, size_t i) {
  if (s.size() < i + 4) return -1;
  int v = 0;
  for (size_t k = 0; k < 4; ++k) {
    int h = hex_value(s[i + k]);
    if (h < 0) return -1;
    v = v * 16 + h;
  }
  return v;
}

// Attribute definitions keep their font, height, width, tracking, alignment and colour codes as
// they are written.
bool kept_in_definitions(char c) {
  return c == 'A' || c == 'C' || c == 'H' || c == 'T' || c == 'W' || c == 'f' || c == 'F';
}

void append_gdt_sign(std::string& out, char letter, uint16_t diameter) {
  const uint16_t sign = vx::gdt_sign(static_cast<uint8_t>(letter));
  append_code_mark(out, sign == kDiameterSign ? diameter : sign);
}

// The "%%" sequence at in[i] (in[i] == in[i+1] == '%'); returns the bytes consumed, 0 when the
// sequence stays as it is.
size_t clean_percent(std::string_view in, size_t i, const CleanContext& cx, std::string& out) {
  if (i + 2 < in.size()) {
    char c = in[i + 2];
    if (uint16_t sign = vx::percent_sign(static_cast<uint8_t>(c))) {
      append_code_mark(out, sign == kDiameterSign ? cx.diameter : sign);
      return 3;
    }
    switch (c) {
      case 'o': case 'O': case 'u': case 'U': return 3;
      case '%': out.push_back('%'); return 3;
      case 'v':
        if (cx.tolerance) return 3;
        break;
      default: break;
    }
    if (cx.text_entity && is_digit(c)) {
      size_t n = 0;
      int value = 0;
      while (n < 3 && i + 2 + n < in.size() && is_digit(in[i + 2 + n])) value = value * 10 + (in[i + 2 + n++] - '0');
      if (value >= 32 && value <= 126) out.push_back(static_cast<char>(value));
      else if (uint16_t sign = vx::numeric_sign(static_cast<uint32_t>(value)))
        append_code_mark(out, sign == kDiameterSign ? cx.diameter : sign);
      else if (value != 0) out.push_back('?');
      return 2 + n;
    }
  }
  if (cx.text_entity) return 2;  // the "%%" goes, what follows stays
  return 0;
}

// Bytes that clean_text copies as they are whatever the state: ASCII other than the characters
// that start or end a formatting code, a stack, a brace group or a %% sequence. Two-byte
// characters start above 0x7F, so none of these bytes is one.
struct PlainBytes {
  bool plain[256] = {};
  constexpr PlainBytes() {
    for (int b = 0; b < 0x80; ++b) plain[b] = true;
    for (char c : {'\\', '%', '{', '}', ';', '#', '/', '^'}) plain[static_cast<uint8_t>(c)] = false;
  }
};
constexpr PlainBytes kPlainBytes;

}  // namespace

int clean_text(std::string_view in, const CleanContext& cx, TextChannel& channel, std::string& out) {
  out.clear();
  out.reserve(in.size());
  bool stack_mode = false;
  MTextStackSplit stack;
  size_t i = 0;
  while (i < in.size()) {
    size_t run = i;
    while (run < in.size() && kPlainBytes.plain[static_cast<uint8_t>(in[run])]) ++run;
    if (run > i) {
      out.append(in.data() + i, run - i);
      i = run;
      continue;
    }
    uint8_t b = static_cast<uint8_t>(in[i]);
    if (starts_pair(cx.rule, b) && i + 1 < in.size() && completes_pair(cx.rule, static_cast<uint8_t>(in[i + 1]))) {
      out.append(in.substr(i, 2));
      i += 2;
      continue;
    }
    char c = in[i];
    if (c == '\\') {
      size_t run = 0;
      while (i + run < in.size() && in[i + run] == '\\') ++run;
      // Backslashes that start no code: a TEXT entity keeps them all, other texts halve them. They
      // are written as code marks, so that the output stage never reads one as the start of a code.
      const size_t literal = cx.text_entity ? run - run % 2 : run / 2;
      for (size_t k = 0; k < literal; ++k) append_code_mark(out, '\\');
      i += run;
      if (run % 2 == 0) continue;
      if (i >= in.size()) {  // a lone backslash at the end stays
        append_code_mark(out, '\\');
        continue;
      }
      const char letter = in[i];
      const MTextCode code = mtext_code(static_cast<uint8_t>(letter));
      switch (code.kind) {
        case MTextCodeKind::kArgument:
          if (letter == 'F' && gdt_switch_at(in, i + 1, in.size())) {
            append_gdt_sign(out, in[i + kGdtSwitchLength], cx.diameter);
            i += 1 + kGdtSwitchLength;
            continue;
          }
          if (cx.keep_format_codes && kept_in_definitions(letter)) {
            out.push_back('\\');
            continue;
          }
          i = argument_end(in, i + 1, in.size(), code.argument);
          continue;
        case MTextCodeKind::kSwitch:
          ++i;
          continue;
        case MTextCodeKind::kLineBreak:
          out.append("\\P");  // the output stage ends a piece there
          ++i;
          continue;
        case MTextCodeKind::kSpace:
          out.push_back(' ');
          ++i;
          continue;
        case MTextCodeKind::kStack:
          i = stack_start(in, i + 1, in.size());
          stack_mode = true;
          stack = stack_split(in, i, in.size(), true,
                              [&](char u) { return starts_pair(cx.rule, static_cast<uint8_t>(u)); });
          continue;
        case MTextCodeKind::kUnicode:
          if (int32_t unit = unicode_escape(in, i + 1, in.size()); unit >= 0) {
            if (unit != 0) append_code_mark(out, static_cast<uint16_t>(unit));
            i += 1 + kUnicodeEscapeLength;
            continue;
          }
          break;
        case MTextCodeKind::kBigFont:
        case MTextCodeKind::kLiteral:
          break;
      }
      if (letter == '^') {  // "\^" goes to the output stage, which removes it with what precedes it
        out.append("\\^");
        ++i;
        continue;
      }
      // Any other escaped character stands for itself (a two-byte character is copied whole by the
      // next step).
      if (!starts_pair(cx.rule, static_cast<uint8_t>(letter))) {
        out.push_back(letter);
        ++i;
      }
      continue;
    }
    if (stack_mode) {
      if (c == kStackEnd) {
        stack_mode = false;
        ++i;
        continue;
      }
      if (i == stack.at) {
        if (stack.shown != 0) out.push_back(static_cast<char>(stack.shown));
        i += stack.length;
        continue;
      }
    }
    if ((c == '{' || c == '}') && cx.braces) {
      ++i;
      continue;
    }
    if (c == '%' && i + 1 < in.size() && in[i + 1] == '%') {
      size_t used = clean_percent(in, i, cx, out);
      if (used == 0) {
        out.append("%%");
        i += 2;
      } else {
        i += used;
      }
      continue;
    }
    out.push_back(c);
    ++i;
  }
  if (cx.big_font_escapes) return resolve_big_font_escapes(out, channel);
  return OVK_OK;
}

int resolve_big_font_escapes(std::string& text, TextChannel& channel) {
  static constexpr const char* kFontCharsets[] = {"Shift_JIS", "ChineseBIG5", "KoreanKSC", "WINDOWS31J", "ChineseGBK"};
  if (text.find("M+") == std::string::npos) return OVK_OK;
  char target[33] = {};
  if (OvkCharsetDefault(2, target, sizeof target) != 0) return OVK_ERR_OTHER;
  std::string out;
  out.reserve(text.size());
  std::string converted;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == kCodeMark) {
      size_t len = code_mark_length(text, i);
      out.append(text, i, len);
      i += len;
      continue;
    }
    if (i + 7 <= text.size() && text[i] == 'M' && text[i + 1] == '+' && text[i + 2] >= '1' && text[i + 2] <= '5') {
      int value = hex4(text, i + 3);
      if (value >= 0) {
        int font = text[i + 2] - '1';
        uint8_t hi = static_cast<uint8_t>(value >> 8), lo = static_cast<uint8_t>(value & 0xFF);
        if (font == 0 && hi == 0x85) lo = static_cast<uint8_t>(lo + 2);
        char bytes[2];
        size_t n = 0;
        if (hi != 0) bytes[n++] = static_cast<char>(hi);
        if (hi != 0 || lo != 0) bytes[n++] = static_cast<char>(lo);
        if (n > 0) {
          if (channel.convert_between(std::string_view(bytes, n), kFontCharsets[font], true, target, converted) != 0)
            return OVK_ERR_OTHER;
          for (size_t k = 0; k + 1 < converted.size(); k += 2) {
            uint16_t unit;
            std::memcpy(&unit, converted.data() + k, 2);
            append_code_mark(out, unit);
          }
        }
        i += 7;
        continue;
      }
    }
    out.push_back(text[i++]);
  }
  text.swap(out);
  return OVK_OK;
}

}  // namespace vx::dxf
