/*
 * Builds pre-R13 drawings in memory: each entity call packs its own fields and passes them to
 * record, which puts the common head in front in the layout of the chosen release, and callers
 * append the returned records to the model, block or extra section. add_block, add_layer and
 * add_entry pack fixed-size items into per-table buffers, sized by the constant tables below.
 * build then lays out header, model section, tables, blocks and extra data in that order and
 * patches the header with their offsets, counts and sizes. The first releases skip the tables and
 * get a short header holding only the end offset and a record count.
 */
#include "tests/support/dwg_r12_writer.h"

#include <algorithm>
#include <cstring>

namespace vx::test {
namespace {

// Little-endian writers: the append forms grow the buffer, while set16/set32 overwrite bytes
// already there and need at + 1 or at + 3 inside it.
void put8(Bytes& b, uint8_t v) { b.push_back(v); }
void put16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// The double's IEEE bits, low byte first, through memcpy so that no aliasing cast is needed.
void put_double(Bytes& b, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  for (int i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}
// A 16-bit length, then the characters with no terminator.
void put_counted(Bytes& b, const std::string& s) {
  put16(b, static_cast<uint16_t>(s.size()));
  b.insert(b.end(), s.begin(), s.end());
}
void set16(Bytes& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void set32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// Kinds whose flat flag drops the z of their points instead of giving an elevation.
bool drops_z(uint8_t kind) { return kind == 1 || kind == 2 || kind == 21 || kind == 22 || kind == 23; }

// Indexed by table number 0 to 9; a zero item size marks a table that release never writes, since
// table_count stops before it.
constexpr int kTables = 10;
// Header offset of each table's descriptor, where build puts the item size at +0, the count at +2
// and the table's file offset at +6.
constexpr size_t kDescriptorAt[kTables] = {0x2C, 0x36, 0x40, 0x4A, 0x54, 0x3EF, 0x500, 0x512, 0x522, 0x69F};
constexpr uint16_t kItemR11[kTables] = {45, 41, 198, 191, 153, 109, 253, 37, 324, 43};
constexpr uint16_t kItemR10[kTables] = {37, 37, 194, 187, 149, 105, 249, 0, 0, 0};
constexpr uint16_t kItemOlder[kTables] = {37, 37, 130, 187, 91, 0, 0, 0, 0, 0};

}  // namespace

// Every release gets all ten buffers and counters; table_count decides how many build writes.
R12Drawing::R12Drawing(std::string version)
    : version_(std::move(version)), tables_(kTables), counts_(kTables, 0) {}

// The first releases take a fixed 4-byte head with no length; later releases take a flags byte
// that announces each optional head field, then a length patched once the record is complete.
Bytes R12Drawing::record(uint8_t kind, const R12Head& h, uint16_t options, const Bytes& fields) const {
  Bytes r;
  if (first_release()) {  // kind (negated when erased), flags, layer, a spare byte; no length
    // Erasure is the negated kind as a byte, e.g. kind 7 becomes 0xF9.
    put8(r, h.erased ? static_cast<uint8_t>(-static_cast<int>(kind)) : kind);
    put8(r, 0);
    put8(r, static_cast<uint8_t>(h.layer));
    put8(r, 0);
    r.insert(r.end(), fields.begin(), fields.end());
    return r;
  }
  // Starts from the followers bits (0x80) so that the presence bits below are ORed onto them.
  uint8_t flags = h.followers;
  if (h.color >= 0) flags |= 0x01;
  if (h.linetype >= 0) flags |= 0x02;
  if (h.flat) flags |= 0x04;
  if (h.thickness) flags |= 0x08;
  if (!h.handle.empty()) flags |= 0x20;
  // Second flag byte: 0x02 for extended data, 0x04 for a viewport; it is only written when
  // nonzero, and its presence is signalled by 0x40.
  const uint8_t extra = static_cast<uint8_t>((h.eed.empty() ? 0 : 0x02) | (h.viewport ? 0x04 : 0));
  if (extra) flags |= 0x40;
  put8(r, static_cast<uint8_t>(kind | (h.erased ? 0x80 : 0)));
  put8(r, flags);
  put16(r, 0);  // length, set below
  put16(r, h.layer);
  put16(r, options);
  if (extra) put8(r, extra);
  auto eed = [&] {
    put16(r, static_cast<uint16_t>(h.eed.size()));
    r.insert(r.end(), h.eed.begin(), h.eed.end());
  };
  // Extended data goes either straight after the extra flag byte or after colour, linetype,
  // elevation and thickness, as eed_after_extra_flags selects.
  if (!h.eed.empty() && h.eed_after_extra_flags) eed();
  if (h.color >= 0) put8(r, static_cast<uint8_t>(h.color));
  if (h.linetype >= 0) {
    // R11 widens the linetype index to 16 bits.
    if (r11()) put16(r, static_cast<uint16_t>(h.linetype));
    else put8(r, static_cast<uint8_t>(h.linetype));
  }
  // For the kinds in drops_z the flat flag only removes the z from the fields, so no elevation is
  // written here.
  if (h.flat && !drops_z(kind)) put_double(r, h.elevation);
  if (h.thickness) put_double(r, 1.0);
  if (!h.eed.empty() && !h.eed_after_extra_flags) eed();
  if (!h.handle.empty()) {
    put8(r, static_cast<uint8_t>(h.handle.size()));
    r.insert(r.end(), h.handle.begin(), h.handle.end());
  }
  if (h.viewport) put16(r, 2);
  r.insert(r.end(), fields.begin(), fields.end());
  // The CRC bytes count toward the length written next.
  if (r11()) put16(r, 0xC0C1);  // CRC (never checked)
  // The length covers the whole record; e.g. an R10 line with a plain head is 8 head bytes plus
  // six doubles, 56 bytes, and 58 in R11.
  set16(r, 2, static_cast<uint16_t>(r.size()));
  return r;
}

// The first releases write a rotation and no option bits; later releases drop the rotation and add
// the alignment byte flagged by option 0x20.
Bytes R12Drawing::text(const R12Head& h, double x, double y, const std::string& value) const {
  Bytes f;
  put_double(f, x);
  put_double(f, y);
  put_double(f, 0.25);  // height
  if (first_release()) {
    put_double(f, 0.0);  // rotation
    put_counted(f, value);
    return record(7, h, 0, f);
  }
  put_counted(f, value);
  put8(f, 1);  // horizontal alignment (option 0x20)
  return record(7, h, 0x20, f);
}

// Default height 0.25 and a fixed prompt text ahead of the tag.
Bytes R12Drawing::attdef(const R12Head& h, double x, double y, const std::string& value, const std::string& tag,
                         uint8_t flags) const {
  Bytes f;
  put_double(f, x);
  put_double(f, y);
  put_double(f, 0.25);
  put_counted(f, value);
  put_counted(f, "Prompt");
  put_counted(f, tag);
  put8(f, flags);
  return record(15, h, 0, f);
}

Bytes R12Drawing::attrib(const R12Head& h, double x, double y, const std::string& value, const std::string& tag,
                         uint8_t flags) const {
  Bytes f;
  put_double(f, x);
  put_double(f, y);
  put_double(f, 0.25);
  put_counted(f, value);
  put_counted(f, tag);
  put8(f, flags);
  put_double(f, 0.0);  // rotation (option 0x02)
  return record(16, h, 0x02, f);
}

// The first releases name the block by its text, and "?" is written for an index add_block never
// returned; later releases write the 16-bit table index.
Bytes R12Drawing::insert(const R12Head& h, uint16_t block, double x, double y, double scale_x, double scale_y,
                         double rotation) const {
  Bytes f;
  if (first_release()) put_counted(f, block < block_names_.size() ? block_names_[block] : std::string("?"));
  else put16(f, block);
  put_double(f, x);
  put_double(f, y);
  put_double(f, scale_x);
  put_double(f, scale_y);
  put_double(f, rotation);
  return record(14, h, 0x07, f);
}

// The first releases put the name before the base point; R11 puts it after, flagged by option 0x04
// and only when non-empty; other releases write no name.
Bytes R12Drawing::block_begin(const R12Head& h, double base_x, double base_y, const std::string& name) const {
  Bytes f;
  if (first_release()) put_counted(f, name);
  put_double(f, base_x);
  put_double(f, base_y);
  uint16_t options = 0;
  if (r11() && !name.empty()) {
    put_counted(f, name);
    options = 0x04;
  }
  return record(12, h, options, f);
}

Bytes R12Drawing::block_end(const R12Head& h) const { return record(13, h, 0, {}); }

Bytes R12Drawing::seqend(const R12Head& h) const {
  Bytes f;
  put32(f, 0);  // where the sequence began (not read)
  return record(17, h, 0, f);
}

Bytes R12Drawing::dimension(const R12Head& h, uint16_t block, double x, double y) const {
  Bytes f;
  put16(f, block);
  put_double(f, x);
  put_double(f, y);
  // A z follows the point only when the head is not flat.
  if (!h.flat) put_double(f, 0.0);
  put_double(f, x);  // text midpoint
  put_double(f, y);
  return record(23, h, 0, f);
}

Bytes R12Drawing::line(const R12Head& h, double x1, double y1, double x2, double y2) const {
  Bytes f;
  // The first releases never write z values, whatever the flat flag says.
  const bool z = !h.flat && !first_release();
  for (double v : {x1, y1}) put_double(f, v);
  if (z) put_double(f, 0.0);
  for (double v : {x2, y2}) put_double(f, v);
  if (z) put_double(f, 0.0);
  return record(1, h, 0, f);
}

Bytes R12Drawing::point(const R12Head& h, double x, double y) const {
  Bytes f;
  put_double(f, x);
  put_double(f, y);
  if (!h.flat && !first_release()) put_double(f, 0.0);
  return record(2, h, 0, f);
}

// A bare head (kind 18, no flags, length, no layer or options) followed by the 32-bit address: 8
// bytes, or 10 in R11.
Bytes R12Drawing::jump(uint32_t address) const {
  Bytes r;
  put8(r, 18);
  put8(r, 0);
  put16(r, 0);
  put32(r, address);
  if (r11()) put16(r, 0xC0C1);
  set16(r, 2, static_cast<uint16_t>(r.size()));
  return r;
}

// table must be 0 to 9; releases other than AC1009 and AC1006 use the smallest item sizes.
uint16_t R12Drawing::item_size(int table) const {
  if (r11()) return kItemR11[table];
  if (version_ == "AC1006") return kItemR10[table];
  return kItemOlder[table];
}

int R12Drawing::table_count() const {
  if (r11()) return 10;
  if (version_ == "AC1006") return 7;
  return 5;
}

// The name is kept for every release so that first-release inserts can write it; the returned
// number indexes block_names_ there and the block table elsewhere.
uint16_t R12Drawing::add_block(const std::string& name, uint8_t flags) {
  block_names_.push_back(name);
  if (first_release()) return static_cast<uint16_t>(block_names_.size() - 1);
  Bytes e(item_size(0), 0);
  e[0] = flags;
  // Names longer than 32 bytes are cut; shorter ones stay zero-padded.
  std::memcpy(e.data() + 1, name.data(), std::min<size_t>(name.size(), 32));
  // The definition's address is the block section size now, tagged with kInBlocks, so the table
  // entry must be added before the block's records are appended.
  set32(e, r11() ? 35 : 33, 0x40000000u | blocks_size());
  append(tables_[0], e);
  return counts_[0]++;
}

uint16_t R12Drawing::add_layer(const std::string& name, uint8_t flags, int16_t color) {
  if (first_release()) return counts_[1]++;  // numbered layers, no table
  Bytes e(item_size(1), 0);
  e[0] = flags;
  std::memcpy(e.data() + 1, name.data(), std::min<size_t>(name.size(), 32));
  // The colour sits right after the 32-byte name, at the same offset add_block uses for the
  // address.
  set16(e, r11() ? 35 : 33, static_cast<uint16_t>(color));
  append(tables_[1], e);
  return counts_[1]++;
}

void R12Drawing::add_entry(int table, const std::string& name, uint8_t flags) {
  // Silently ignores tables beyond the release's count, so tests can call it for every release.
  if (table >= table_count() || first_release()) return;  // this release has no such table
  Bytes e(item_size(table), 0);
  e[0] = flags;
  std::memcpy(e.data() + 1, name.data(), std::min<size_t>(name.size(), 32));
  append(tables_[static_cast<size_t>(table)], e);
  ++counts_[static_cast<size_t>(table)];
}

// Exact first-release names are checked before the "AC2." / "AC1." prefix test; e.g. "AC1.50" gets
// 0x100, while "AC1003" matches no prefix and gets 0x360.
size_t R12Drawing::header_size() const {
  if (version_ == "AC1.2") return 0x1D8;
  if (version_ == "AC1.40") return 0x202;
  if (r11()) return 0x6B0;
  if (version_ == "AC1006") return 0x520;
  if (version_.rfind("AC2.", 0) == 0 || version_.rfind("AC1.", 0) == 0) return 0x100;  // no dates in the header of the first releases
  return 0x360;
}

uint32_t R12Drawing::model_start() const { return static_cast<uint32_t>(header_size()); }

Bytes R12Drawing::build() const {
  Bytes file(header_size(), 0);
  // At most six version characters; "AC1.2" leaves its sixth byte zero.
  std::memcpy(file.data(), version_.data(), std::min<size_t>(version_.size(), 6));
  if (first_release()) {  // the header variables, then the entities up to the end named at 0x24
    append(file, model_);
    // The end of the entities is written at 0x24, and 0x28 takes the number of records appended
    // through model and blocks.
    set32(file, 0x24, static_cast<uint32_t>(file.size()));
    set16(file, 0x28, entity_count_);
    return file;
  }
  file[0x0C] = 1;
  set16(file, 0x0D, 3);
  set16(file, 0x0F, 5);
  set16(file, 0x11, r11() ? 205 : version_ == "AC1006" ? 158 : 100);
  if (r11()) set16(file, 0x3F9, code_page);
  // The six date words end at 0x337, so only headers at least that long get them.
  if (header_size() >= 0x337)
    for (int i = 0; i < 6; ++i) set32(file, 0x31F + 4 * static_cast<size_t>(i), dates[i]);

  const uint32_t model_at = static_cast<uint32_t>(file.size());
  append(file, model_);
  // Absolute start (0x14) and end (0x18) of the model section.
  set32(file, 0x14, model_at);
  set32(file, 0x18, static_cast<uint32_t>(file.size()));
  // Tables follow the model in table order, each descriptor getting that table's file offset
  // before its items are appended.
  for (int t = 0; t < table_count(); ++t) {
    const size_t at = kDescriptorAt[t];
    set16(file, at, item_size(t));
    set16(file, at + 2, counts_[static_cast<size_t>(t)]);
    set32(file, at + 6, static_cast<uint32_t>(file.size()));
    append(file, tables_[static_cast<size_t>(t)]);
  }
  // Block section start at 0x1C; 0x20 holds its size tagged with kInBlocks.
  set32(file, 0x1C, static_cast<uint32_t>(file.size()));
  set32(file, 0x20, 0x40000000u | blocks_size());
  append(file, blocks_);
  // Extra section start at 0x24, size tagged with kInExtra at 0x28.
  set32(file, 0x24, static_cast<uint32_t>(file.size()));
  set32(file, 0x28, 0x80000000u | static_cast<uint32_t>(extra_.size()));
  append(file, extra_);
  return file;
}

}  // namespace vx::test
