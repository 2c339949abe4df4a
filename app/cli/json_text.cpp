#include "app/cli/json_text.h"

#include <array>
#include <charconv>
#include <cmath>

#include "app/run/text_compare.h"

namespace vx::cli {

namespace {

enum ByteClass : uint8_t { kPlain, kEscape, kHigh };

constexpr std::array<uint8_t, 256> MakeClasses() {
  std::array<uint8_t, 256> classes{};
  for (int b = 0; b < 256; ++b) {
    if (b < 0x20 || b == '"' || b == '\\') classes[b] = kEscape;
    else if (b >= 0x80) classes[b] = kHigh;
    else classes[b] = kPlain;
  }
  return classes;
}
constexpr std::array<uint8_t, 256> kClasses = MakeClasses();

void AppendEscaped(std::string& out, unsigned char c) {
  switch (c) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: {
      static constexpr char kHex[] = "0123456789abcdef";
      const char escape[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
      out.append(escape, sizeof escape);
    }
  }
}

// True when every sequence of the run is UTF-8 in its shortest form, no surrogate and at most
// U+10FFFF: the round trip through UTF-16 gives back the same bytes.
bool StrictUtf8(const unsigned char* p, size_t n) {
  size_t i = 0;
  while (i < n) {
    const unsigned char b = p[i];
    size_t need;
    uint32_t cp;
    if (b >= 0xC2 && b <= 0xDF) need = 1, cp = b & 0x1F;
    else if (b >= 0xE0 && b <= 0xEF) need = 2, cp = b & 0x0F;
    else if (b >= 0xF0 && b <= 0xF4) need = 3, cp = b & 0x07;
    else return false;
    if (i + need >= n) return false;
    for (size_t k = 1; k <= need; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    if ((need == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (need == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
      return false;
    i += need + 1;
  }
  return true;
}

// A run of bytes above 0x7F that is not strict UTF-8: cleaned the way the round trip cleans it,
// then escaped (an overlong form may stand for an ASCII character).
void AppendCleaned(std::string& out, std::string_view run) {
  const std::string clean = app::FromUtf16(app::ToUtf16(run));
  for (char c : clean) {
    const auto b = static_cast<unsigned char>(c);
    if (kClasses[b] == kEscape) AppendEscaped(out, b);
    else out.push_back(c);
  }
}

}  // namespace

void AppendJsonChars(std::string& out, std::string_view text, bool drop_cr_before_lf) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    size_t j = i;
    while (j < n && kClasses[p[j]] == kPlain) ++j;
    if (j > i) out.append(text.data() + i, j - i);
    if (j == n) break;
    i = j;
    if (kClasses[p[i]] == kEscape) {
      if (!(drop_cr_before_lf && p[i] == '\r' && i + 1 < n && p[i + 1] == '\n')) AppendEscaped(out, p[i]);
      ++i;
      continue;
    }
    while (j < n && p[j] >= 0x80) ++j;
    if (StrictUtf8(p + i, j - i)) out.append(text.data() + i, j - i);
    else AppendCleaned(out, text.substr(i, j - i));
    i = j;
  }
}

void AppendJsonString(std::string& out, std::string_view text, bool drop_cr_before_lf) {
  out.push_back('"');
  AppendJsonChars(out, text, drop_cr_before_lf);
  out.push_back('"');
}

void AppendJsonNumber(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char digits[32];
  // A whole number below 2^53 has no more than 16 digits: "%.17g" writes it as an integer ("-0" for
  // negative zero), which the integer conversion gives much faster.
  if (value == std::trunc(value) && std::fabs(value) < 9007199254740992.0 && !(value == 0 && std::signbit(value))) {
    const auto whole = std::to_chars(digits, digits + sizeof digits, static_cast<int64_t>(value));
    out.append(digits, whole.ptr);
    return;
  }
  const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 17);
  out.append(digits, result.ptr);
}

void AppendJsonInteger(std::string& out, int64_t value) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

}  // namespace vx::cli
