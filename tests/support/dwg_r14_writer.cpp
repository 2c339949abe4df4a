/*
 * Encodes R14 drawing records as bit streams and lays them out as a file. Each record function
 * writes the type, the handle and a head, notes the bit position of a 32-bit data-size
 * placeholder, writes its fields, and then r14_finish appends the handle references and patches
 * that placeholder with the bit count at which they begin. R14FileWriter::build writes the fixed
 * header and its section locators, the header variables between sentinels, every object with a
 * size prefix and two CRC bytes, and finally the handle map as chunks of delta-coded handle/offset
 * pairs whose position it records in a locator.
 */
#include "tests/support/dwg_r14_writer.h"

#include <algorithm>
#include <cstring>

namespace vx::test {

// With full16 the type always takes the 44 prefix and a raw 16-bit value; otherwise 0 takes prefix
// 1 plus a raw zero short, 1 to 255 go in the prefix form, and larger types use a plain bs.
void r14_type(BitWriter& w, uint32_t type, bool full16) {
  if (full16) {
    w.bs_prefix(0, 44);
    w.rs(type);
  } else if (type == 0) {
    w.bs_prefix(1, 0);
    w.rs(0);
  } else if (type <= 255) {
    w.bs_prefix(1, type);
  } else {
    w.bs(type);
  }
}

// A type_prefix of 0 forces the 16-bit type form. Graphics data, when present, is a set bit, a
// 32-bit byte count and the raw bytes. The returned bit position must be passed to r14_finish.
uint64_t r14_entity_head(BitWriter& w, uint32_t type, const R14EntityHead& head) {
  r14_type(w, type, head.type_prefix == 0);
  w.h(0, head.handle);
  w.bb(2);  // no extended data
  if (head.graphics.empty()) {
    w.b(0);
  } else {
    w.b(1);
    w.rl(static_cast<uint32_t>(head.graphics.size()));
    w.raw(head.graphics);
  }
  const uint64_t rl_bit = w.bit_count();
  w.rl(0);  // bit size of the data: where the handles begin (patched by r14_finish)
  w.bb(head.entity_mode);
  w.bl(head.reactors);
  w.b(head.linetype_by_layer ? 1 : 0);
  w.b(head.no_links ? 1 : 0);
  w.bs(7);  // colour
  w.bd(1.0);
  w.bs(0);  // invisibility
  return rl_bit;
}

// Head of non-entity objects: type, handle, no extended data, the size placeholder and a zero bl;
// returns the placeholder's bit position.
uint64_t r14_object_head(BitWriter& w, uint32_t type, uint32_t handle) {
  r14_type(w, type);
  w.h(0, handle);
  w.bb(2);
  const uint64_t rl_bit = w.bit_count();
  w.rl(0);
  w.bl(0);
  return rl_bit;
}

void r14_handles(BitWriter& w, const std::vector<R14Handle>& handles) {
  for (const R14Handle& h : handles) w.h(h.code, h.value);
}

// The data size is read before the handles are written, so it marks where the handle references
// start.
std::vector<uint8_t> r14_finish(BitWriter& w, uint64_t rl_bit, const std::vector<R14Handle>& handles) {
  const uint64_t data_bits = w.bit_count();
  r14_handles(w, handles);
  std::vector<uint8_t> bytes = w.take();
  patch_bit_size(bytes, rl_bit, static_cast<uint32_t>(data_bits));
  return bytes;
}

std::vector<uint8_t> r14_text(const R14Text& t) {
  BitWriter w;
  const uint64_t rl = r14_entity_head(w, 1, t.head);
  w.bd(0);  // elevation
  w.rd2(t.x, t.y);
  w.rd2(0, 0);  // alignment point
  w.bd3(0, 0, 1);
  // Only index 3, the height, is nonzero (2.5).
  for (int i = 0; i < 5; ++i) w.bd(i == 3 ? 2.5 : 0);  // thickness, oblique, rotation, height, width
  w.tv(t.text);
  w.bs(0);
  w.bs(0);
  w.bs(0);
  return r14_finish(w, rl, t.handles);
}

std::vector<uint8_t> r14_mtext(const R14Text& t) {
  BitWriter w;
  const uint64_t rl = r14_entity_head(w, 44, t.head);
  w.bd3(t.x, t.y, 0);
  w.bd3(0, 0, 1);
  w.bd3(1, 0, 0);
  w.bd(100);  // rectangle width
  w.bd(2.5);  // text height
  w.bs(1);
  w.bs(1);
  w.bd(3);
  w.bd(50);
  w.tv(t.text);
  return r14_finish(w, rl, t.handles);
}

std::vector<uint8_t> r14_attribute(const R14Attribute& a) {
  BitWriter w;
  // Type 3 marks a definition, which alone carries the prompt at the end; attributes use type 2.
  const uint64_t rl = r14_entity_head(w, a.definition ? 3 : 2, a.head);
  w.bd(0);
  w.rd2(a.x, a.y);
  w.rd2(0, 0);
  w.bd3(0, 0, 1);
  for (int i = 0; i < 5; ++i) w.bd(0);
  w.tv(a.value);
  w.bs(0);
  w.bs(0);
  w.bs(0);
  w.tv(a.tag);
  w.bs(0);
  w.rc(a.flags);
  if (a.definition) w.tv(a.prompt);
  return r14_finish(w, rl, a.handles);
}

std::vector<uint8_t> r14_insert(const R14Insert& i) {
  BitWriter w;
  const uint64_t rl = r14_entity_head(w, 7, i.head);
  w.bd3(i.x, i.y, i.z);
  w.bd(i.sx);
  w.bd(i.sy);
  w.bd(i.sz);
  w.bd(0);
  w.bd3(0, 0, 1);
  w.b(i.has_attributes ? 1 : 0);
  return r14_finish(w, rl, i.handles);
}

std::vector<uint8_t> r14_block_header(const R14BlockHeader& b) {
  BitWriter w;
  const uint64_t rl = r14_object_head(w, 49, b.handle);
  w.tv(b.name);
  w.b(0);
  w.bs(0);
  w.b(0);
  w.b(b.anonymous ? 1 : 0);
  w.b(0);
  w.b(b.xref ? 1 : 0);
  w.b(0);
  w.bd3(b.bx, b.by, b.bz);
  w.tv(b.xref_path);
  // Handle references in the order block table, dictionary, null pointer, block entity, first
  // entity, last entity, end-block entity.
  return r14_finish(w, rl, {{4, 1},  // block table
                            {3, 0},  // dictionary
                            {5, 0},  // null pointer
                            {3, b.block_entity},
                            {4, b.first_entity},
                            {4, b.last_entity},
                            {3, b.endblk_entity}});
}

// Writes no handles and goes through no r14_finish, so its 32-bit size field stays zero.
std::vector<uint8_t> r14_block_boundary(uint32_t type, uint32_t handle) {
  BitWriter w;
  r14_type(w, type);
  w.h(0, handle);
  w.bb(2);
  w.b(0);
  w.rl(0);
  return w.take();
}

std::vector<uint8_t> r14_layer(uint32_t handle, const std::string& name, bool frozen) {
  BitWriter w;
  const uint64_t rl = r14_object_head(w, 51, handle);
  w.tv(name);
  w.b(0);
  w.bs(0);
  w.b(0);
  w.b(frozen ? 1 : 0);
  w.b(1);  // on
  w.b(0);
  w.b(0);
  w.bs(7);
  return r14_finish(w, rl, {{4, 2}, {3, 0}});
}

// Writes its head by hand because the dimension count comes right after the size placeholder;
// every dimension handle is then listed as a code-4 reference after the style table.
std::vector<uint8_t> r14_dimstyle(uint32_t handle, const std::vector<uint32_t>& dimensions) {
  BitWriter w;
  r14_type(w, 69);
  w.h(0, handle);
  w.bb(2);
  uint64_t rl_bit = w.bit_count();
  w.rl(0);  // bit size of the data, patched below
  w.bl(static_cast<uint32_t>(dimensions.size()));
  w.tv("STANDARD");
  for (int i = 0; i < 20; ++i) w.bd(0.18);  // some of the style's values
  uint64_t handles_at = w.bit_count();
  w.h(4, 3);  // style table
  for (uint32_t d : dimensions) w.h(4, d);
  w.h(3, 0);
  w.h(5, 0);
  std::vector<uint8_t> bytes = w.take();
  // The data size covers everything up to the first handle, as r14_finish would compute it.
  patch_bit_size(bytes, rl_bit, static_cast<uint32_t>(handles_at));
  return bytes;
}

std::vector<uint8_t> r14_dimension(const R14Dimension& d) {
  BitWriter w;
  const uint64_t rl = r14_entity_head(w, d.type, d.head);
  w.bd3(0, 0, 1);
  w.rd2(d.mid_x, d.mid_y);
  w.bd(0);
  w.rc(0);
  w.bs(0);  // no user text
  for (int i = 0; i < 6; ++i) w.bd(i >= 2 && i <= 4 ? 1.0 : 0.0);
  w.rd2(0, 0);
  // How many bd values end the record depends on type: 20 gives 9, 21 gives 11, 22 gives 10, 23
  // and 24 give 12, any other 7; type 24 also writes an extra point first and type 20 a trailing
  // byte.
  int bds = d.type == 20 ? 9 : d.type == 21 ? 11 : d.type == 22 ? 10 : (d.type == 23 || d.type == 24) ? 12 : 7;
  if (d.type == 24) w.rd2(0, 0);
  for (int i = 0; i < bds; ++i) w.bd(5.0);
  if (d.type == 20) w.rc(0);
  // The dimension style is always handle 0x77.
  return r14_finish(w, rl, {{3, 0}, {5, d.layer}, {5, 0x77} /* dimension style */, {5, d.block}});
}

std::vector<uint8_t> r14_ole2frame(uint32_t handle, const std::vector<uint8_t>& data, uint32_t type) {
  BitWriter w;
  R14EntityHead head;
  head.handle = handle;
  const uint64_t rl = r14_entity_head(w, type, head);
  w.bs(2);
  w.bl(static_cast<uint32_t>(data.size()));
  w.raw(data);
  return r14_finish(w, rl, {{3, 0}, {5, 0x10}});
}

namespace {

void put_rl_at(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Fixed filler values ahead of the dates: flags 1,0,0,1,... and shorts 0, 37, 74 and so on up to
// 1110; the six date words come right after the "acad" text.
std::vector<uint8_t> header_variables(const R14Dates& d) {
  BitWriter w;
  for (int i = 0; i < 4; ++i) w.bd(1.0);
  for (int i = 0; i < 4; ++i) w.tv("");
  w.bl(24);
  w.bl(0);
  w.bs(0);
  w.h(5, 0);
  for (int i = 0; i < 26; ++i) w.b(i % 3 == 0);
  for (int i = 0; i < 31; ++i) w.bs(static_cast<uint32_t>(i * 37));
  for (int i = 0; i < 21; ++i) w.bd(i == 4 ? 0.0 : 0.5 * i);
  w.tv("acad");
  w.bl(d.created_day);
  w.bl(d.created_ms);
  w.bl(d.updated_day);
  w.bl(d.updated_ms);
  w.bl(d.editing_days);
  w.bl(d.editing_ms);
  w.bl(0);
  w.bl(0);
  return w.take();
}

}  // namespace

std::vector<uint8_t> R14FileWriter::build() const {
  // 0x19 bytes of version and counts, five 9-byte locators, then 18 bytes: 88 bytes before the
  // header variables.
  std::vector<uint8_t> f(0x19 + 5 * 9 + 2 + 16, 0);
  std::memcpy(f.data(), version_.data(), std::min<size_t>(version_.size(), 6));
  // Five locators, each beginning with its number; locator 0 keeps its offset at 0x1A and size at
  // 0x1E, locator 2 at 0x2C and 0x30.
  put_rl_at(f, 0x15, 5);
  for (int r = 0; r < 5; ++r) f[0x19 + 9 * r] = static_cast<uint8_t>(r);

  // Header variables: start sentinel, size, data, CRC, end sentinel.
  const size_t header_at = f.size();
  std::vector<uint8_t> vars = header_variables(dates_);
  f.resize(f.size() + 16, 0xAA);
  std::vector<uint8_t> size(4);
  put_rl_at(size, 0, static_cast<uint32_t>(vars.size()));
  f.insert(f.end(), size.begin(), size.end());
  f.insert(f.end(), vars.begin(), vars.end());
  f.resize(f.size() + 2 + 16, 0xBB);
  put_rl_at(f, 0x1A, static_cast<uint32_t>(header_at));
  // The recorded size runs from the start sentinel through the end sentinel.
  put_rl_at(f, 0x1E, static_cast<uint32_t>(f.size() - header_at));

  std::vector<std::pair<uint32_t, uint32_t>> entries;  // handle, offset
  for (const auto& [handle, body] : objects_) {
    // A handle's offset is the position of its object's size prefix.
    entries.push_back({handle, static_cast<uint32_t>(f.size())});
    put_ms(f, static_cast<uint32_t>(body.size()));
    f.insert(f.end(), body.begin(), body.end());
    f.push_back(0x12);  // CRC, never checked
    f.push_back(0x34);
    f.resize(f.size() + object_gap_, 0);
  }
  // The map needs ascending handles; equal handles keep their insertion order.
  std::stable_sort(entries.begin(), entries.end());
  if (!entries.empty()) {
    // The first byte after the header variables, which is where the first object lies. Each repeat
    // gets the handle after the current last one, e.g. last handle 0x20 and two repeats give 0x21
    // and 0x22, both at that offset.
    const uint32_t first_offset = static_cast<uint32_t>(header_at + 16 + 4 + vars.size() + 2 + 16);
    for (size_t k = 0; k < repeat_first_; ++k)
      entries.push_back({entries.back().first + 1, first_offset});
  }

  const size_t map_at = f.size();
  // Each chunk restarts its deltas from handle 0 and offset 0; e.g. handles 1 and 2 at offsets
  // 0x60 and 0x70 give 1, 0x60, 1, 0x10. offset_bias_ shifts every stored offset.
  for (size_t start = 0; start < entries.size(); start += pairs_per_section_) {
    std::vector<uint8_t> pairs;
    uint32_t last_handle = 0;
    int64_t last_offset = 0;
    size_t end = std::min(entries.size(), start + pairs_per_section_);
    for (size_t i = start; i < end; ++i) {
      put_umc(pairs, entries[i].first - last_handle);
      int64_t offset = entries[i].second + offset_bias_;
      put_mc(pairs, static_cast<int32_t>(offset - last_offset));
      last_handle = entries[i].first;
      last_offset = offset;
    }
    // The chunk size is big-endian and counts its own two bytes but not the two CRC bytes that
    // follow the pairs.
    uint32_t section = static_cast<uint32_t>(pairs.size() + 2);
    f.push_back(static_cast<uint8_t>(section >> 8));
    f.push_back(static_cast<uint8_t>(section));
    f.insert(f.end(), pairs.begin(), pairs.end());
    f.push_back(0);
    f.push_back(0);
  }
  // A chunk of size 2 with no pairs closes the map.
  f.push_back(0);
  f.push_back(2);  // the closing section
  f.push_back(0);
  f.push_back(0);
  put_rl_at(f, 0x2C, static_cast<uint32_t>(map_at));
  put_rl_at(f, 0x30, static_cast<uint32_t>(f.size() - map_at));
  return f;
}

}  // namespace vx::test
