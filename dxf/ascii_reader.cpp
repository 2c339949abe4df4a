#include "dxf/ascii_reader.h"

#include <cstring>

#include "common/contract.h"

namespace vx::dxf {
namespace {

constexpr size_t kBufferSize = 1 << 16;
constexpr int kNotRecognised = 10000;
constexpr int kHighestCode = 1071;

void append_capped(std::string& line, const char* data, size_t n) {
  if (line.size() >= kLineKept) return;
  line.append(data, std::min(n, kLineKept - line.size()));
}

// Code of a group-code line: leading spaces removed, decimal prefix (saturating). `exact` tells
// whether the rest of the line is nothing but that number's plain decimal spelling.
int parse_code(const std::string& line, bool& exact) {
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

}  // namespace

size_t AsciiReader::read_file(void* file, char* buffer, size_t size) {
  return OvkFileRead(buffer, 1, size, static_cast<OvkFile*>(file));
}

AsciiReader::AsciiReader(ReadFn read, void* context, const AsciiReaderOptions& options)
    : read_(read), context_(context), options_(options), buffer_(new char[kBufferSize]) {}

bool AsciiReader::refill() {
  if (at_end_) return false;
  valid_ = read_(context_, buffer_.get(), kBufferSize);
  position_ = 0;
  if (valid_ == 0) at_end_ = true;
  return valid_ > 0;
}

// Assembles the next line; true when it ended with a line end, false at the end of the file.
bool AsciiReader::next_line(std::string& line) {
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
  for (;;) {
    bool ended = next_line(line);
    if (!ended) sink.physical_end();
    // A line reaches the handlers as a C string.
    size_t nul = line.find('\0');
    if (nul != std::string::npos) line.resize(nul);
    if (logging) {
      OvkLogWrite(options_.flags, options_.log, line.c_str(), 0);
      OvkLogWrite(options_.flags, options_.log, "\n", 0);
      if (options_.log_row_numbers) OvkLogWrite(options_.flags, options_.log, "Con.RowNo: %i", line_count_);
    }
    if (line_count_ % 2 == 1) {
      bool exact = false;
      int value = parse_code(line, exact);
      if (value > kHighestCode) return OVK_ERR_INVALID_DRAWING;
      code = exact && sink.recognises(value) ? value : kNotRecognised;
    } else if (code != kNotRecognised) {
      Pair pair;
      pair.code = code;
      pair.value = line;
      pair.text_form = true;
      if (int result = sink.on_pair(pair)) return result;
    }
    if (sink.finished()) return OVK_OK;
  }
}

}  // namespace vx::dxf
