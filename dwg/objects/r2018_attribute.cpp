#include "dwg/objects/r2018_attribute.h"

#include "dwg/objects/text_value.h"

namespace vx::dwg {

uint8_t read_r2018_attribute_type(BitCursor& c, uint8_t flags) {
  if (!(flags & 0x02)) {  // alignment point, each coordinate defaulting to the insertion point's
    c.read_dd(0.0);
    c.read_dd(0.0);
  }
  if (!c.read_b()) {  // extrusion unless it is the default
    c.skip_bd();
    c.skip_bd();
    c.skip_bd();
  }
  if (!c.read_b()) c.skip_bd();           // thickness unless zero
  if (!(flags & 0x04)) c.skip_bytes(8);   // oblique angle
  if (!(flags & 0x08)) c.skip_bytes(8);   // rotation
  c.skip_bytes(8);                        // height
  if (!(flags & 0x10)) c.skip_bytes(8);   // width factor
  if (!(flags & 0x20)) c.skip_bs();       // generation
  if (!(flags & 0x40)) c.skip_bs();       // horizontal alignment
  if (!(flags & 0x80)) c.skip_bs();       // vertical alignment
  c.read_rc();                            // version
  return c.read_rc();
}

namespace {

// Passes over one string of the string stream; false when the stream ends before it.
bool skip_string(BitCursor& c, uint64_t end, std::vector<uint8_t>& scratch) {
  if (c.bit_position() >= end) return false;
  bool early = false;
  read_raw_text(c, TextRule::kUtf16, scratch, early);
  return true;
}

// The strings end where the stream's size field begins: 17 bits before the data end, or 33 when
// the size needs its second word.
uint64_t string_stream_end(const BitCursor& c, uint64_t bit_size) {
  if (bit_size < 17) return 0;
  BitCursor probe = c;
  probe.seek_bit(bit_size - 17);
  return (probe.read_rs() & 0x8000) && bit_size >= 33 ? bit_size - 33 : bit_size - 17;
}

}  // namespace

Status read_r2018_multiline_strings(BitCursor& c, uint64_t bit_size, bool definition, const TextCleaner& cleaner,
                                    MultiLineStrings& out) {
  const uint64_t start = c.bit_position();
  const uint64_t end = string_stream_end(c, bit_size);
  // Count the strings first: the tag is found from the end, since what lies between the embedded
  // text and the tag depends on the embedded text's own fields. Every string takes at least the two
  // bits of its length, so the count is bounded by the stream's length.
  std::vector<uint8_t> scratch;
  c.seek_bit(start);
  uint64_t count = 0;
  while (c.bit_position() < end) {
    uint64_t before = c.bit_position();
    skip_string(c, end, scratch);
    if (c.bit_position() <= before) break;
    ++count;
  }
  const uint64_t tag_index = definition ? count - 2 : count - 1;
  const bool has_tag = count >= (definition ? 4u : 3u);

  c.seek_bit(start);
  std::vector<uint8_t> single;
  bool single_wide = false;
  if (Status s = read_text_value(c, TextRule::kUtf16, cleaner, TextMode::kAttribute, single, &single_wide); s.failed())
    return s;
  if (c.bit_position() < end) {
    if (Status s = read_text_value(c, TextRule::kUtf16, cleaner, TextMode::kMText, out.value, &out.value_wide);
        s.failed())
      return s;
  }
  if (out.value.empty()) {
    out.value = std::move(single);
    out.value_wide = single_wide;
  }
  out.value_missing = out.value.empty();
  out.tag.clear();
  if (!has_tag) return OVK_OK;
  for (uint64_t i = 2; i < tag_index; ++i) skip_string(c, end, scratch);
  return read_text_value(c, TextRule::kUtf16, cleaner, TextMode::kAttribute, out.tag, &out.tag_wide);
}

}  // namespace vx::dwg
