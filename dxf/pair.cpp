#include "dxf/pair.h"

#include <charconv>
#include <cstdint>
#include <cmath>
#include <limits>

namespace vx::dxf {
namespace {

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A plain decimal ("12.5", "-0.25") whose digits make a whole number below 2^53, with at most 22
// of them after the point: that number and the power of ten are exact doubles, so one division,
// correctly rounded, gives exactly what a full parser gives. False for anything else (an
// exponent, longer digit strings, no digits), which the full parser reads.
bool parse_plain_decimal(const char* p, const char* end, double& value) {
  constexpr uint64_t kExactLimit = uint64_t{1} << 53;
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  uint64_t whole = 0;
  size_t digits = 0, fraction = 0;
  bool point = false;
  for (; p < end; ++p) {
    if (*p >= '0' && *p <= '9') {
      whole = whole * 10 + static_cast<uint64_t>(*p - '0');
      if (whole >= kExactLimit) return false;
      ++digits;
      if (point && ++fraction > 22) return false;
    } else if (*p == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0 || (p < end && (*p == 'e' || *p == 'E'))) return false;
  value = static_cast<double>(whole) / kPowersOfTen[fraction];
  if (negative) value = -value;
  return true;
}

}  // namespace

double parse_real(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i < text.size() && text[i] == '+') ++i;
  double value = 0;
  if (parse_plain_decimal(text.data() + i, text.data() + text.size(), value)) return value;
  auto result = std::from_chars(text.data() + i, text.data() + text.size(), value);
  if (result.ec != std::errc()) return 0;
  return value;
}

int32_t parse_int(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    value = value * 10 + (text[i++] - '0');
    if (value > std::numeric_limits<int32_t>::max()) value = std::numeric_limits<int32_t>::max();
  }
  return static_cast<int32_t>(negative ? -value : value);
}

double Pair::as_real() const { return text_form ? parse_real(value) : real; }
int32_t Pair::as_int() const { return text_form ? parse_int(value) : integer; }

uint64_t parse_handle(std::string_view text) {
  uint64_t value = 0;
  size_t digits = 0;
  for (char c : text) {
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (d < 0) {
      if (digits == 0 && c == ' ') continue;
      break;
    }
    if (++digits > 16) break;
    value = value << 4 | static_cast<uint64_t>(d);
  }
  return value;
}

}  // namespace vx::dxf
