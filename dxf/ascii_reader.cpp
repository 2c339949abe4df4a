#include "dxf/ascii_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/contract.h"
#include "common/limit_tick.h"

namespace vx::dxf {
namespace {

constexpr size_t kBufferSize = 1 << 16;
// Bytes readable past the buffer's end, so that the line scan may always look at 16 bytes at once.
constexpr size_t kScanPadding = 16;
constexpr int kNotRecognised = 10000;
constexpr int kHighestCode = 1071;

void append_capped(std::string& line, const char* data, size_t n) {
  if (line.size() >= kLineKept) return;
  line.append(data, std::min(n, kLineKept - line.size()));
}

// Code of a group-code line: leading spaces removed, decimal prefix (saturating). `exact` tells
// whether the rest of the line is nothing but that number's plain decimal spelling.
int parse_code(std::string_view line, bool& exact) {
  size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  bool negative = false;
  size_t sign = i;
  if (i < line.size() && (line[i] == '-' || line[i] == '+')) negative = line[i++] == '-';
  size_t digits = i;
  int64_t value = 0;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
    value = value * 10 + (line[i++] - '0');
    if (value > 1000000) value = 1000000;
  }
  size_t count = i - digits;
  exact = sign == digits && count > 0 && i == line.size() && (count == 1 || line[digits] != '0');
  return static_cast<int>(negative ? -value : value);
}

// Index of the first byte in data[0, left) that the line scan stops at: the line feed, the
// carriage return, NUL, and with `high` (the rule whose two-byte characters may take any second
// byte) every byte above 0x7F; left when there is none. data[0, left + 16) must be readable: with
// SSE2, 16 bytes are compared at once (a line of a drawing is mostly shorter than that, so the scan
// takes one step and no mispredicted loop exit per byte).
size_t find_stop(const char* data, size_t left, bool high) {
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'), nul = _mm_setzero_si128();
  for (size_t i = 0; i < left; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)), _mm_cmpeq_epi8(v, nul));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
    if (high) mask |= static_cast<unsigned>(_mm_movemask_epi8(v));
    if (mask != 0) return std::min(left, i + static_cast<size_t>(std::countr_zero(mask)));
  }
  return left;
#else
  for (size_t i = 0; i < left; ++i) {
    const auto b = static_cast<uint8_t>(data[i]);
    if (b == '\n' || b == '\r' || b == 0 || (high && b >= 0x80)) return i;
  }
  return left;
#endif
}

}  // namespace

size_t AsciiReader::read_file(void* cursor, char* buffer, size_t size) {
  auto* at = static_cast<FileCursor*>(cursor);
  const size_t n = OvkFileReadAt(at->file, at->offset, buffer, size);
  at->offset += static_cast<int64_t>(n);
  return n;
}

AsciiReader::AsciiReader(ReadFn read, void* context, const AsciiReaderOptions& options)
    : read_(read), context_(context), options_(options), buffer_(new char[kBufferSize + kScanPadding]()) {}

bool AsciiReader::refill() {
  if (at_end_) return false;
  valid_ = read_(context_, buffer_.get(), kBufferSize);
  position_ = 0;
  if (valid_ == 0) at_end_ = true;
  return valid_ > 0;
}

// The next line. A line that lies whole in the read buffer, ends with LF or CR LF and needs none of
// the byte-by-byte rules (no lone CR, no two-byte character that could take a line-end byte as
// its second byte, not cut at kLineKept) is a view into the buffer; any other is assembled in
// `line`. The view lasts until the next call.
AsciiReader::Line AsciiReader::next_line(std::string& line) {
  // The common case, kept small so that it is inlined into the pair loop: a line that lies whole
  // in the buffer, without NUL, lone CR or (under the any-trail rule) a byte above 0x7F.
  const char* data = buffer_.get() + position_;
  const size_t left = valid_ - position_;
  const size_t i = find_stop(data, left, options_.rule == ByteRule::any_trail);
  if (i < left && i <= kLineKept) {
    size_t length = SIZE_MAX;
    if (data[i] == '\n') length = i;
    else if (data[i] == '\r' && i + 1 < left && data[i + 1] == '\n') length = i + 1;
    if (length != SIZE_MAX) {
      position_ += length + 1;
      ++line_count_;
      return {data, static_cast<uint32_t>(i), true};
    }
  }
  return next_line_slow(line, i);
}

// The other lines: `stopped` is where the scan of the buffered bytes stopped.
AsciiReader::Line AsciiReader::next_line_slow(std::string& line, size_t stopped) {
  const char* data = buffer_.get() + position_;
  const size_t left = valid_ - position_;
  size_t i = stopped;
  const size_t nul = i < left && data[i] == '\0' ? i : SIZE_MAX;
  // What follows a NUL is not kept: only the line end is looked for (two-byte characters that
  // may swallow a line-end byte are left to the byte-by-byte path).
  if (nul != SIZE_MAX) {
    if (options_.rule == ByteRule::any_trail) i = left;
    while (i < left && data[i] != '\n' && data[i] != '\r') ++i;
  }
  size_t body = i, length = SIZE_MAX;
  if (i < left && data[i] == '\n') length = i;
  else if (i + 1 < left && data[i] == '\r' && data[i + 1] == '\n') length = i + 1;
  if (length != SIZE_MAX && body <= kLineKept) {
    position_ += length + 1;
    ++line_count_;
    return {data, static_cast<uint32_t>(nul != SIZE_MAX ? nul : body), true};
  }
  const bool ended = assemble_line(line);
  std::string_view view = line;
  // A line reaches the handlers as a C string would: up to its first NUL.
  if (const auto* at = static_cast<const char*>(std::memchr(view.data(), '\0', view.size())))
    view = view.substr(0, static_cast<size_t>(at - view.data()));
  return {view.data(), static_cast<uint32_t>(view.size()), ended};
}

// Assembles the next line byte by byte; true when it ended with a line end, false at the end of
// the file.
bool AsciiReader::assemble_line(std::string& line) {
  line.clear();
  const ByteRule rule = options_.rule;
  const bool pairs = rule != ByteRule::single;
  bool carriage_return = false;  // a CR waits to see whether LF follows
  int lead = -1;                 // the first byte of a possible two-byte character
  for (;;) {
    if (position_ == valid_ && !refill()) {
      if (lead >= 0) {
        char c = static_cast<char>(lead);
        append_capped(line, &c, 1);
      }
      return false;
    }
    const char* data = buffer_.get();
    if (lead < 0 && !carriage_return) {
      // Fast path: copy ordinary bytes up to the next byte that needs a look.
      size_t start = position_;
      while (position_ < valid_) {
        uint8_t b = static_cast<uint8_t>(data[position_]);
        if (b == '\r' || b == '\n' || (pairs && b >= 0x80)) break;
        ++position_;
      }
      append_capped(line, data + start, position_ - start);
      if (position_ == valid_) continue;
    }
    uint8_t b = static_cast<uint8_t>(data[position_]);
    if (lead >= 0) {
      char c = static_cast<char>(lead);
      lead = -1;
      if (completes_pair(rule, b)) {
        char both[2] = {c, static_cast<char>(b)};
        append_capped(line, both, 2);
        ++position_;
        continue;
      }
      append_capped(line, &c, 1);
    }
    if (carriage_return) {
      carriage_return = false;
      if (b == '\n') {
        ++position_;
        ++line_count_;
        return true;
      }
      // A CR without LF is dropped.
    }
    ++position_;
    if (b == '\r') {
      carriage_return = true;
    } else if (b == '\n') {
      // LF alone ends a line too: many DXF writers end their lines that way.
      ++line_count_;
      return true;
    } else if (pairs && starts_pair(rule, b)) {
      lead = b;
    } else {
      char c = static_cast<char>(b);
      append_capped(line, &c, 1);
    }
  }
}

int AsciiReader::run(PairSink& sink) {
  std::string line;
  line.reserve(kLineKept + 2);
  const bool logging = (options_.flags & OVK_FLAG_LOG) != 0 && options_.log != 0;
  int code = kNotRecognised;
  LimitTick limit;
  for (;;) {
    if (int reached = limit()) return reached;
    const Line next = next_line(line);
    const std::string_view view(next.data, next.size);
    const bool ended = next.ended;
    if (!ended) sink.physical_end();
    if (logging) {
      OvkLogWrite(options_.flags, options_.log, std::string(view).c_str(), 0);
      OvkLogWrite(options_.flags, options_.log, "\n", 0);
      if (options_.log_row_numbers) OvkLogWrite(options_.flags, options_.log, "Con.RowNo: %i", line_count_);
    }
    if (line_count_ % 2 == 1) {
      bool exact = false;
      int value = parse_code(view, exact);
      if (value > kHighestCode) return OVK_ERR_INVALID_DRAWING;
      code = exact && sink.recognises(value) ? value : kNotRecognised;
    } else if (code != kNotRecognised) {
      Pair pair;
      pair.code = code;
      pair.value = view;
      pair.text_form = true;
      if (int result = sink.on_pair(pair)) return result;
      if (sink.finished()) return OVK_OK;
    }
    // Only a pair or the end of the file finishes the sink; the sink was told of the end.
    if (!ended) return OVK_OK;
  }
}

}  // namespace vx::dxf
