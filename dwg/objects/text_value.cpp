#include "dwg/objects/text_value.h"

namespace vx::dwg {

namespace {

// The byte just before the cursor (the 8 bits that end at it).
uint8_t byte_before(const BitCursor& c) {
  uint64_t pos = c.bit_position();
  if (pos < 8) return 0;
  BitCursor probe = c;
  probe.seek_bit(pos - 8);
  return probe.read_rc();
}

// Takes up to count bytes at the cursor's alignment; stops before three zero bytes in a row.
// UTF-16 values are checked at character boundaries only, so a character's zero high byte before
// zero padding is not taken for the end.
void take_bytes(BitCursor& c, uint64_t count, unsigned step, std::vector<uint8_t>& out, bool& stopped_early) {
  stopped_early = false;
  // Bytes beyond the buffer read as zero, so a count larger than what is left ends at once.
  uint64_t room = c.length() > c.next_index() ? c.length() - c.next_index() + 1 : 1;
  if (count > room + 2) count = room + 2;
  // The bytes and the two after them are read ahead at once; the cursor then passes over the bytes
  // the value keeps.
  const auto n = static_cast<size_t>(count);
  out.resize(n + 2);
  BitCursor ahead = c;
  ahead.read_bytes(out.data(), n + 2);
  size_t end = n;
  for (size_t i = 0; i < n; i += step) {
    if (out[i] == 0 && out[i + 1] == 0 && out[i + 2] == 0) {
      end = i;
      stopped_early = true;
      break;
    }
  }
  out.resize(end);
  c.skip_bytes(end);
}

// An R13/R14 value: a BS byte count and that many bytes, of which the text ends at the first zero (some
// writers count the terminating zero). A count beyond the object gives no text and passes over
// nothing.
void read_first_zero_text(BitCursor& c, std::vector<uint8_t>& out) {
  const uint32_t length = c.read_bs();
  if (length == 0 || length > c.size()) return;
  out.resize(length);
  for (uint8_t& b : out) b = c.read_rc();
  for (size_t i = 0; i < out.size(); ++i)
    if (out[i] == 0) {
      out.resize(i);
      break;
    }
}

}  // namespace

void read_raw_text(BitCursor& c, TextRule rule, std::vector<uint8_t>& out, bool& stopped_early) {
  out.clear();
  stopped_early = false;
  if (rule == TextRule::kFirstZero) return read_first_zero_text(c, out);
  const bool utf16 = rule == TextRule::kUtf16;
  uint64_t length = c.read_bs();
  uint64_t count = utf16 ? 2 * length : length;
  if (count == 0) return;
  if (count > c.size()) {
    // A length beyond the object: the value is read only when the byte before the cursor is 1,
    // from that byte on, up to the end of the object.
    if (byte_before(c) != 1) return;
    c.seek_bit(c.bit_position() - 8);
    count = c.size() > c.consumed() ? c.size() - c.consumed() : 0;
    if (count == 0) return;
  }
  take_bytes(c, count, utf16 ? 2 : 1, out, stopped_early);
  if (!utf16 && out.size() >= 2 && out[0] == 1) {
    // A value that starts with byte 1 carries its real length in the next byte.
    uint64_t real = out[1];
    if (real > c.size()) real = c.size();
    out.erase(out.begin(), out.begin() + 2);
    if (out.size() > real) out.resize(static_cast<size_t>(real));
  }
  if (utf16 && (out.size() & 1)) out.pop_back();
}

Status read_text_value(BitCursor& c, TextRule rule, const TextCleaner& cleaner, TextMode mode,
                       std::vector<uint8_t>& out, bool* became_utf16) {
  if (became_utf16) *became_utf16 = false;
  bool stopped_early = false;
  read_raw_text(c, rule, out, stopped_early);
  if (out.empty()) return OVK_OK;
  return cleaner.clean(out, mode, stopped_early, became_utf16);
}

}  // namespace vx::dwg
