/*
 * Turns every LF and every CR LF pair in a stream of code units into the output's one line end
 * (LF, or CR LF when crlf_ is set), leaves a lone CR as it is, and gives text that does not end
 * with a line end a final one. put cuts the bytes into units of the form's width and keeps a unit
 * split by a piece boundary in partial_; take holds a CR in pending_cr_ until the next unit shows
 * whether an LF follows. Pieces may therefore be cut anywhere, and finish must come last to flush
 * a held CR and add the final line end.
 */
#include "app/cli/line_ends.h"

#include <cstring>

#include "app/run/text_compare.h"

namespace vx::cli {

namespace {
constexpr uint32_t kCr = 0x0D, kLf = 0x0A, kBom = 0xFEFF;
}

// Names are compared through app::SameText, and any charset not listed counts as one byte per
// unit. For example, "UCS-2" with big_endian false gives {2, false}.
UnitForm UnitFormOf(const std::string& charset, bool big_endian) {
  auto is = [&](const char* name) { return app::SameText(charset, name); };
  if (is("UTF-16LE")) return {2, false};
  if (is("UTF-16BE")) return {2, true};
  if (is("UTF-16") || is("ISO-10646-UCS-2") || is("UCS-2")) return {2, big_endian};
  if (is("ISO-10646-UCS-4") || is("UCS-4")) return {4, big_endian};
  return {1, false};
}

// Builds the unit most significant byte first: for a little-endian 2-byte unit with bytes 0x0A
// 0x00, it reads b[1] then b[0], giving 0x000A.
uint32_t LineEnds::unit_at(const char* p) const {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  uint32_t unit = 0;
  for (size_t i = 0; i < form_.size; ++i) {
    const size_t at = form_.big_endian ? i : form_.size - 1 - i;
    unit = (unit << 8) | b[at];
  }
  return unit;
}

void LineEnds::append_unit(uint32_t unit, std::string& out) const {
  for (size_t i = 0; i < form_.size; ++i) {
    const size_t shift = form_.big_endian ? 8 * (form_.size - 1 - i) : 8 * i;
    out.push_back(static_cast<char>((unit >> shift) & 0xFF));
  }
}

void LineEnds::append_line_end(std::string& out) const {
  if (crlf_) append_unit(kCr, out);
  append_unit(kLf, out);
}

void LineEnds::take(uint32_t unit, std::string& out) {
  if (pending_cr_) {
    pending_cr_ = false;
    // The held CR and this LF make one pair, written as a single line end.
    if (unit == kLf) {
      append_line_end(out);
      at_line_end_ = true;
      return;
    }
    append_unit(kCr, out);  // a CR of its own stays as it is
  }
  // A byte-order mark before any text passes without setting any_text_, so a text that is only a
  // mark gets no final line end; a one-byte unit can never equal 0xFEFF.
  if (unit == kBom && !any_text_ && form_.size > 1) {
    append_unit(unit, out);
    return;
  }
  any_text_ = true;
  if (unit == kCr) {
    pending_cr_ = true;
    at_line_end_ = false;
    return;
  }
  if (unit == kLf) {
    append_line_end(out);
    at_line_end_ = true;
    return;
  }
  append_unit(unit, out);
  at_line_end_ = false;
}

void LineEnds::put(const char* data, size_t length, std::string& out) {
  size_t i = 0;
  if (!partial_.empty()) {
    while (i < length && partial_.size() < form_.size) partial_.push_back(data[i++]);
    if (partial_.size() < form_.size) return;
    take(unit_at(partial_.data()), out);
    partial_.clear();
  }
  if (form_.size == 1) {
    // Line feeds kept as they are and no carriage return in sight: the bytes pass unchanged.
    if (!crlf_ && !pending_cr_ && i < length && std::memchr(data + i, '\r', length - i) == nullptr) {
      out.append(data + i, length - i);
      any_text_ = true;
      // i is below length here, so data[length - 1] is a byte of this piece.
      at_line_end_ = data[length - 1] == '\n';
      return;
    }
    // The common case, byte by byte without the unit helpers; runs without CR or LF are copied.
    while (i < length) {
      size_t j = i;
      // While a CR is held, the run scan is skipped so that take sees the next byte first and can
      // pair it with that CR.
      if (!pending_cr_)
        while (j < length && data[j] != '\r' && data[j] != '\n') ++j;
      if (j > i) {
        out.append(data + i, j - i);
        any_text_ = true;
        at_line_end_ = false;
        i = j;
        continue;
      }
      take(static_cast<unsigned char>(data[i++]), out);
    }
    return;
  }
  // Only whole units are taken; the fewer than form_.size bytes left over wait in partial_ for the
  // next piece.
  for (; i + form_.size <= length; i += form_.size) take(unit_at(data + i), out);
  partial_.assign(data + i, length - i);
}

void LineEnds::finish(std::string& out) {
  if (pending_cr_) {
    pending_cr_ = false;
    append_unit(kCr, out);
    at_line_end_ = false;
  }
  partial_.clear();  // half a code unit is no character
  if (any_text_ && !at_line_end_) append_line_end(out);
}

}  // namespace vx::cli
