#include "engine/dxf_header_scan.hpp"

namespace vx::engine {
namespace {

enum class PairResult { ok, end, need_more };

struct Pair {
  int code = 0;
  std::string_view text;  // the value of string-valued group codes; empty for the others
};

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

// ---- ASCII pairs ----
class AsciiPairs {
 public:
  AsciiPairs(const uint8_t* data, size_t size, bool complete)
      : data_(reinterpret_cast<const char*>(data)), size_(size), complete_(complete) {
    if (size_ >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) pos_ = 3;
  }

  PairResult next(Pair& pair) {
    std::string_view code_line, value_line;
    PairResult r = line(code_line);
    if (r != PairResult::ok) return r;
    r = line(value_line);
    if (r != PairResult::ok) return r;
    if (!parse_code(trim(code_line), pair.code)) return PairResult::end;
    // Values keep their inner spaces; only the line end and outer blanks go.
    pair.text = trim(value_line);
    return PairResult::ok;
  }

 private:
  PairResult line(std::string_view& out) {
    if (pos_ >= size_) return complete_ ? PairResult::end : PairResult::need_more;
    size_t end = pos_;
    while (end < size_ && data_[end] != '\n') ++end;
    if (end == size_ && !complete_) return PairResult::need_more;
    out = std::string_view(data_ + pos_, end - pos_);
    pos_ = end < size_ ? end + 1 : end;
    return PairResult::ok;
  }

  static bool parse_code(std::string_view text, int& code) {
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
      negative = text.front() == '-';
      text.remove_prefix(1);
    }
    if (text.empty() || text.size() > 6) return false;
    int value = 0;
    for (char c : text) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
    }
    code = negative ? -value : value;
    return true;
  }

  const char* data_;
  size_t size_;
  bool complete_;
  size_t pos_ = 0;
};

// ---- binary pairs ----
enum class ValueKind { text, chunk, i8, i16, i32, i64, real, unknown };

// Value kinds of the group codes as the DXF reference lays them out.
ValueKind kind_of(int code) {
  if (code >= 0 && code <= 9) return ValueKind::text;
  if (code >= 10 && code <= 59) return ValueKind::real;
  if (code >= 60 && code <= 79) return ValueKind::i16;
  if (code >= 90 && code <= 99) return ValueKind::i32;
  if (code == 100 || code == 101 || code == 102 || code == 105) return ValueKind::text;
  if (code >= 110 && code <= 149) return ValueKind::real;
  if (code >= 160 && code <= 169) return ValueKind::i64;
  if (code >= 170 && code <= 179) return ValueKind::i16;
  if (code >= 210 && code <= 239) return ValueKind::real;
  if (code >= 270 && code <= 289) return ValueKind::i16;
  if (code >= 290 && code <= 299) return ValueKind::i8;
  if (code >= 300 && code <= 309) return ValueKind::text;
  if (code >= 310 && code <= 319) return ValueKind::chunk;
  if (code >= 320 && code <= 369) return ValueKind::text;
  if (code >= 370 && code <= 389) return ValueKind::i16;
  if (code >= 390 && code <= 399) return ValueKind::text;
  if (code >= 400 && code <= 409) return ValueKind::i16;
  if (code >= 410 && code <= 419) return ValueKind::text;
  if (code >= 420 && code <= 429) return ValueKind::i32;
  if (code >= 430 && code <= 439) return ValueKind::text;
  if (code >= 440 && code <= 459) return ValueKind::i32;
  if (code >= 460 && code <= 469) return ValueKind::real;
  if (code >= 470 && code <= 481) return ValueKind::text;
  if (code == 999) return ValueKind::text;
  if (code == 1004) return ValueKind::chunk;
  if (code >= 1000 && code <= 1009) return ValueKind::text;
  if (code >= 1010 && code <= 1059) return ValueKind::real;
  if (code >= 1060 && code <= 1070) return ValueKind::i16;
  if (code == 1071) return ValueKind::i32;
  return ValueKind::unknown;
}

class BinaryPairs {
 public:
  BinaryPairs(const uint8_t* data, size_t size, bool complete, bool wide_codes)
      : data_(data), size_(size), complete_(complete), wide_(wide_codes) {}

  PairResult next(Pair& pair) {
    if (wide_) {
      if (!have(2)) return short_read();
      pair.code = static_cast<int16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
      pos_ += 2;
    } else {
      if (!have(1)) return short_read();
      pair.code = data_[pos_++];
      if (pair.code == 255) {
        if (!have(2)) return short_read();
        pair.code = static_cast<int16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
        pos_ += 2;
      }
    }
    pair.text = {};
    switch (kind_of(pair.code)) {
      case ValueKind::text: {
        size_t end = pos_;
        while (end < size_ && data_[end] != 0) ++end;
        if (end == size_) return short_read();
        pair.text = trim(std::string_view(reinterpret_cast<const char*>(data_ + pos_), end - pos_));
        pos_ = end + 1;
        return PairResult::ok;
      }
      case ValueKind::chunk:
        if (!have(1)) return short_read();
        return skip(1 + static_cast<size_t>(data_[pos_]));
      case ValueKind::i8:
        return skip(1);
      case ValueKind::i16:
        return skip(2);
      case ValueKind::i32:
        return skip(4);
      case ValueKind::i64:
      case ValueKind::real:
        return skip(8);
      case ValueKind::unknown:
        break;
    }
    return PairResult::end;
  }

 private:
  bool have(size_t count) const { return count <= size_ - pos_; }
  PairResult short_read() const { return complete_ ? PairResult::end : PairResult::need_more; }
  PairResult skip(size_t count) {
    if (!have(count)) return short_read();
    pos_ += count;
    return PairResult::ok;
  }

  const uint8_t* data_;
  size_t size_;
  bool complete_;
  bool wide_;
  size_t pos_ = 0;
};

// The walk shared by both forms. Stops at the end of the HEADER section, at the first section
// that is not HEADER (the drawing has no header), or once both variables are known.
template <class Pairs>
DxfHeaderScan scan(Pairs& pairs) {
  DxfHeaderScan result;
  Pair pair;
  PairResult r;
  do {
    r = pairs.next(pair);
  } while (r == PairResult::ok && pair.code == 999);
  if (r == PairResult::need_more) {
    result.status = ScanStatus::need_more;
    return result;
  }
  if (r != PairResult::ok || pair.code != 0 || pair.text != "SECTION") return result;
  result.status = ScanStatus::dxf;

  r = pairs.next(pair);
  if (r == PairResult::need_more) result.status = ScanStatus::need_more;
  if (r != PairResult::ok || pair.code != 2 || pair.text != "HEADER") return result;

  bool have_version = false;
  bool have_code_page = false;
  while (!(have_version && have_code_page)) {
    r = pairs.next(pair);
    if (r != PairResult::ok) break;
    if (pair.code == 0) break;  // ENDSEC, or a broken header: either way the header is over
    if (pair.code != 9) continue;
    const bool version = pair.text == "$ACADVER";
    const bool code_page = pair.text == "$DWGCODEPAGE";
    if (!version && !code_page) continue;
    r = pairs.next(pair);
    if (r != PairResult::ok) break;
    if (version && pair.code == 1) {
      result.acadver = pair.text;
      have_version = true;
    } else if (code_page && pair.code == 3) {
      result.code_page = pair.text;
      have_code_page = true;
    }
  }
  if (r == PairResult::need_more) result.status = ScanStatus::need_more;
  return result;
}

}  // namespace

DxfHeaderScan scan_ascii_dxf(const uint8_t* data, size_t size, bool complete) {
  AsciiPairs pairs(data, size, complete);
  return scan(pairs);
}

DxfHeaderScan scan_binary_dxf(const uint8_t* data, size_t size, bool complete) {
  if (size < 2) {
    DxfHeaderScan result;
    result.status = complete ? ScanStatus::not_dxf : ScanStatus::need_more;
    return result;
  }
  // First pair is group 0: one zero byte then "SECTION" (R12), or two zero bytes (later).
  const bool wide = data[0] == 0 && data[1] == 0;
  BinaryPairs pairs(data, size, complete, wide);
  return scan(pairs);
}

}  // namespace vx::engine
