/*
 * Implements the bit encoders, the byte-aligned MS/UMC/MC encoders, a 2000-format file assembler,
 * XRECORD item packing and a per-version object builder. BitWriter appends bits most significant
 * first, and every other bit encoder is built on bits() and rc(). ObjectWriter fills three
 * separate BitWriters (data, strings, handles). finish() joins them bit by bit and then either
 * patches the data's bit size into an RL placeholder or puts a UMC handle-stream size in front.
 * R2000Writer::build and build_images each write every object as an MS size, its bytes and two
 * zero bytes, then a delta-coded object map.
 */
#include "tests/support/dwg_writer.h"

#include <cstring>

namespace vx::test {

// A zero byte is pushed whenever the position reaches a byte boundary, so only set bits need
// OR-ing in. Example: bits(0b101, 3) from bit 0 gives 0xA0.
void BitWriter::bits(uint64_t value, int count) {
  for (int i = count - 1; i >= 0; --i) {
    if (bit_count_ % 8 == 0) bytes_.push_back(0);
    if ((value >> i) & 1u) bytes_.back() |= static_cast<uint8_t>(0x80u >> (bit_count_ % 8));
    ++bit_count_;
  }
}

// The double's IEEE bytes go out least significant first, each as an RC that need not be
// byte-aligned.
void BitWriter::rd(double d) {
  uint64_t v;
  std::memcpy(&v, &d, 8);
  for (int i = 0; i < 8; ++i) rc(static_cast<uint32_t>(v >> (8 * i)));
}

// Picks the shortest form: prefix 2 for 0, 3 for 256, 1 plus one byte below 256, else 0 plus an
// RS. Example: 300 gives bits 00, then 0x2C 0x01.
void BitWriter::bs(uint32_t v) {
  if (v == 0) bb(2);
  else if (v == 256) bb(3);
  else if (v < 256) bs_prefix(1, v);
  else bs_prefix(0, v);
}

// Prefixes 2 and 3 carry no payload, so v is ignored for them.
void BitWriter::bs_prefix(uint32_t prefix, uint32_t v) {
  bb(prefix);
  if (prefix == 0) rs(v);
  else if (prefix == 1) rc(v);
}

// Like BS, but values of 256 and up take a full 32-bit RL after prefix 0.
void BitWriter::bl(uint32_t v) {
  if (v == 0) bb(2);
  else if (v < 256) {
    bb(1);
    rc(v);
  } else {
    bb(0);
    rl(v);
  }
}

// Only exactly 1.0 and 0.0 get the short forms; -0.0 compares equal to 0.0 and is written as
// prefix 2.
void BitWriter::bd(double d) {
  if (d == 1.0) bb(1);
  else if (d == 0.0) bb(2);
  else {
    bb(0);
    rd(d);
  }
}

// The bytes are taken from value's own bit pattern. Prefix 1 writes bytes 0-3; prefix 2 writes
// bytes 4 and 5, then 0-3; prefix 0 writes nothing.
void BitWriter::dd(uint32_t prefix, double value) {
  uint64_t v;
  std::memcpy(&v, &value, 8);
  bb(prefix);
  if (prefix == 1) {
    for (int i = 0; i < 4; ++i) rc(static_cast<uint32_t>(v >> (8 * i)));
  } else if (prefix == 2) {
    rc(static_cast<uint32_t>(v >> 32));
    rc(static_cast<uint32_t>(v >> 40));
    for (int i = 0; i < 4; ++i) rc(static_cast<uint32_t>(v >> (8 * i)));
  } else if (prefix == 3) {
    rd(value);
  }
}

// The counter is the number of significant bytes. Value 0 gives counter 0 and no bytes; 0x1234
// gives 2, written 0x12 0x34.
void BitWriter::h(uint32_t code, uint32_t value) {
  uint32_t counter = 0;
  for (uint32_t v = value; v; v >>= 8) ++counter;
  h_counter(code, counter, value);
}

// The code fills the high nibble and the counter the low nibble. Bytes follow most significant
// first; byte positions 8 and above come out as zero.
void BitWriter::h_counter(uint32_t code, uint32_t counter, uint64_t value) {
  rc((code << 4) | (counter & 0x0F));
  for (int i = static_cast<int>(counter) - 1; i >= 0; --i) rc(i < 8 ? static_cast<uint32_t>(value >> (8 * i)) : 0);
}

// The length is the byte count, and the bytes go out unchanged.
void BitWriter::tv(const std::string& text) {
  bs(static_cast<uint32_t>(text.size()));
  for (unsigned char c : text) rc(c);
}

// The length counts UTF-16 code units, each written as a little-endian RS.
void BitWriter::tu(const std::u16string& text) {
  bs(static_cast<uint32_t>(text.size()));
  for (char16_t c : text) rs(c);
}

// Example: 0x12345 gives w1 = 0x2345 | 0x8000 = 0xA345 and w2 = 2, so the bytes are 45 A3 02 00.
void put_ms(std::vector<uint8_t>& out, uint32_t value) {
  if (value < 0x8000) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
    return;
  }
  uint32_t w1 = (value & 0x7FFF) | 0x8000, w2 = (value >> 15) & 0x7FFF;
  out.push_back(static_cast<uint8_t>(w1));
  out.push_back(static_cast<uint8_t>(w1 >> 8));
  out.push_back(static_cast<uint8_t>(w2));
  out.push_back(static_cast<uint8_t>(w2 >> 8));
}

// Seven bits per byte, low group first, with 0x80 marking that more follow. 300 gives 0xAC 0x02,
// and 0 gives a single 0x00.
void put_umc(std::vector<uint8_t>& out, uint32_t value) {
  do {
    uint8_t b = value & 0x7F;
    value >>= 7;
    if (value) b |= 0x80;
    out.push_back(b);
  } while (value);
}

// The magnitude is negated in unsigned arithmetic, so INT32_MIN does not overflow. Examples: -5
// gives 0x45; 100 gives 0xE4 0x00.
void put_mc(std::vector<uint8_t>& out, int32_t value) {
  uint32_t mag = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  // Seven bits per byte; the last byte has six value bits and the sign.
  while (mag >= 0x40) {
    out.push_back(static_cast<uint8_t>((mag & 0x7F) | 0x80));
    mag >>= 7;
  }
  out.push_back(static_cast<uint8_t>(mag | (value < 0 ? 0x40 : 0)));
}

namespace {
// Overwrites four bytes already present, little-endian; the vector must already reach at + 4.
void put_rl(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void append_zeros(std::vector<uint8_t>& out, size_t n) { out.insert(out.end(), n, 0); }
}  // namespace

// Locator record i sits at 0x19 + 9*i as a number byte, an RL address and an RL size. Records 0-3
// get header, classes, object map and a zeroed fourth entry; record 4 stays zero.
std::vector<uint8_t> R2000Writer::build() const {
  std::vector<uint8_t> f(version_.begin(), version_.end());
  // 0x19 + 45 + 2 + 16 = 88 bytes; the version string's bytes at the front are kept.
  f.resize(0x19 + 9 * 5 + 2 + 16, 0);
  f[0x15] = 5;  // locator records
  for (int i = 0; i < 5; ++i) f[0x19 + 9 * i] = static_cast<uint8_t>(i);

  // Header variables: a placeholder section (sentinel, size 0, CRC, sentinel).
  size_t header_at = f.size();
  append_zeros(f, 16 + 4 + 2 + 16);
  put_rl(f, 0x1A, static_cast<uint32_t>(header_at));
  put_rl(f, 0x1E, 38);

  // Classes section: a 16-byte zero sentinel, the RL data size, the data, then 2 + 16 zero bytes.
  // Its locator size is therefore the data plus 38.
  size_t classes_at = f.size();
  append_zeros(f, 16);
  append_zeros(f, 4);
  put_rl(f, classes_at + 16, static_cast<uint32_t>(class_data_.size()));
  f.insert(f.end(), class_data_.begin(), class_data_.end());
  append_zeros(f, 2 + 16);
  put_rl(f, 0x23, static_cast<uint32_t>(classes_at));
  put_rl(f, 0x27, static_cast<uint32_t>(class_data_.size() + 38));

  // Each entry records the offset of the object's MS field. Each object is followed by two zero
  // bytes plus object_gap_ more.
  std::vector<std::pair<uint32_t, uint32_t>> entries;
  for (const auto& [handle, data] : objects_) {
    entries.push_back({handle, static_cast<uint32_t>(f.size())});
    put_ms(f, static_cast<uint32_t>(data.size()));
    f.insert(f.end(), data.begin(), data.end());
    append_zeros(f, 2 + object_gap_);
  }

  // Deltas restart from handle 0 and offset 0 in each section. Example: handles 1 and 5 at offsets
  // 100 and 130 give UMC 1, MC E4 00, UMC 4, MC 1E.
  size_t map_at = f.size();
  for (size_t i = 0; i < entries.size(); i += pairs_per_section_) {
    std::vector<uint8_t> pairs;
    uint32_t last_handle = 0;
    int64_t last_offset = 0;
    for (size_t j = i; j < entries.size() && j < i + pairs_per_section_; ++j) {
      put_umc(pairs, entries[j].first - last_handle);
      put_mc(pairs, static_cast<int32_t>(entries[j].second - last_offset));
      last_handle = entries[j].first;
      last_offset = entries[j].second;
    }
    // The big-endian size counts the pairs plus the two bytes that follow them.
    size_t size = pairs.size() + 2;
    f.push_back(static_cast<uint8_t>(size >> 8));
    f.push_back(static_cast<uint8_t>(size));
    f.insert(f.end(), pairs.begin(), pairs.end());
    append_zeros(f, 2);
  }
  // A final section of size 2 with no pairs closes the map.
  f.push_back(0);
  f.push_back(2);
  append_zeros(f, 2);
  put_rl(f, 0x2C, static_cast<uint32_t>(map_at));
  put_rl(f, 0x30, static_cast<uint32_t>(f.size() - map_at));
  put_rl(f, 0x35, 0);
  put_rl(f, 0x39, 0);
  return f;
}

// Returns the bit index of the RL placeholder, which sits right after the type BS; the caller
// fills it with patch_bit_size.
uint64_t begin_entity_r2000(BitWriter& w, uint32_t type, uint32_t handle) {
  w.bs(type);
  uint64_t rl_bit = w.bit_count();
  w.rl(0);
  w.h(0, handle);
  w.bs(0);  // no extended data
  w.b(0);   // no graphics
  w.bb(0);  // entity mode
  w.bl(0);  // reactors
  w.b(1);   // no links
  w.bs(7);  // colour
  w.bd(1.0);
  w.bb(0);
  w.bb(0);
  w.bs(0);  // invisibility
  w.rc(0);  // lineweight
  return rl_bit;
}

// Writes value little-endian from any bit offset, each byte most significant bit first as
// BitWriter does. Bits are cleared as well as set, so the placeholder's old contents do not
// matter. bytes must already cover rl_bit + 32 bits.
void patch_bit_size(std::vector<uint8_t>& bytes, uint64_t rl_bit, uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    uint32_t byte = (value >> (8 * i)) & 0xFF;
    for (int k = 0; k < 8; ++k) {
      uint64_t bit = rl_bit + 8 * i + k;
      uint8_t mask = static_cast<uint8_t>(0x80u >> (bit % 8));
      if ((byte >> (7 - k)) & 1u) bytes[bit / 8] |= mask;
      else bytes[bit / 8] &= static_cast<uint8_t>(~mask);
    }
  }
}

// Without wide: a 16-bit byte length, the byte 0x1E, then the bytes. With wide: a 16-bit count of
// UTF-16 units, then each unit little-endian.
XrecordItems& XrecordItems::text(uint16_t code, const std::string& t) {
  put_code(code);
  if (!wide) {
    bytes.insert(bytes.end(), {static_cast<uint8_t>(t.size()), static_cast<uint8_t>(t.size() >> 8), 0x1E});
    bytes.insert(bytes.end(), t.begin(), t.end());
    return *this;
  }
  const std::u16string u = utf16(t);
  bytes.insert(bytes.end(), {static_cast<uint8_t>(u.size()), static_cast<uint8_t>(u.size() >> 8)});
  for (char16_t ch : u) bytes.insert(bytes.end(), {static_cast<uint8_t>(ch), static_cast<uint8_t>(ch >> 8)});
  return *this;
}

void XrecordItems::put_real(double value) {
  uint64_t v;
  std::memcpy(&v, &value, sizeof v);
  for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

XrecordItems& XrecordItems::real(uint16_t code, double value) {
  put_code(code);
  put_real(value);
  return *this;
}

XrecordItems& XrecordItems::point(uint16_t code, double x, double y, double z) {
  put_code(code);
  put_real(x);
  put_real(y);
  put_real(z);
  return *this;
}

// take() returns whole bytes, so the items start byte-aligned after whatever bits the BS and RL
// leave in the last byte.
std::vector<uint8_t> xrecord_object(const XrecordItems& items, uint32_t type) {
  BitWriter w;
  w.bs(type);
  w.rl(0x12345);  // stands for the bit size, handle and the rest before the data
  std::vector<uint8_t> bytes = w.take();
  bytes.insert(bytes.end(), items.bytes.begin(), items.bytes.end());
  return bytes;
}

// Reads one-, two- and three-byte UTF-8 sequences. Any lead byte that is neither 0xxxxxxx nor
// 110xxxxx is taken as a three-byte lead. A sequence cut short at the end uses only the bytes
// present.
std::u16string utf16(const std::string& s) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t cp;
    int n;
    if (c < 0x80) { cp = c; n = 1; }
    else if ((c >> 5) == 6) { cp = c & 0x1F; n = 2; }
    else { cp = c & 0x0F; n = 3; }
    for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(static_cast<char16_t>(cp));
    i += n;
  }
  return out;
}

}  // namespace vx::test

namespace vx::test {

namespace {
// Copies exactly bit_count bits one at a time, not the padding, so the appended stream continues
// at whatever bit position `to` has reached.
void append_bits(BitWriter& to, const BitWriter& from) {
  const auto& b = from.bytes();
  uint64_t n = from.bit_count();
  for (uint64_t i = 0; i < n; ++i) to.bits((b[i / 8] >> (7 - i % 8)) & 1u, 1);
}
}  // namespace

void ObjectWriter::text(const std::string& utf8) {
  if (version_ >= 21) strings_.tu(utf16(utf8));
  else data_.tv(utf8);
}

// entity_mode_ is saved because entity_handles writes the owner only for mode 0.
void ObjectWriter::entity_prefix(uint32_t handle, uint32_t entity_mode) {
  BitWriter& w = data_;
  entity_mode_ = entity_mode;
  w.h(0, handle);
  w.bs(0);
  w.b(0);
  // The RL position is counted within data_; finish adds the type BS's length to it.
  if (version_ <= 14) {
    // R13/R14: the data's bit size, then mode, reactors, linetype by layer, no links, colour,
    // linetype scale and invisibility.
    rl_in_data_ = w.bit_count();
    w.rl(0);
    w.bb(entity_mode);
    w.bl(0);
    w.b(1);
    w.b(1);
    w.bs(7);
    w.bd(1.0);
    w.bs(0);
    return;
  }
  w.bb(entity_mode);
  w.bl(0);
  // From 2004 on, this bit says the entity has no extension dictionary; entity_handles depends on
  // it to decide whether to write one.
  w.b(version_ >= 18 ? dictionary_ == 0 : 1);  // no links (2000), no extension dictionary (2004 on)
  if (version_ >= 27) w.b(1);  // has data-store data (2013 on): set, as readers pass over it
  w.bs(colour_book_ && version_ >= 18 ? 0x4000 | 7 : 7);
  w.bd(1.0);
  w.bb(0);
  w.bb(0);
  if (version_ >= 21) {
    w.bb(0);
    w.rc(0);
  }
  if (version_ >= 24) {
    w.b(0);
    w.b(0);
    w.b(0);
  }
  w.bs(0);
  w.rc(0);
}

// Handle order is owner, dictionary, colour book, layer; it must match the flags entity_prefix
// wrote.
void ObjectWriter::entity_handles(uint32_t layer, uint32_t owner, uint32_t colour_book) {
  BitWriter& h = handles_;
  if (entity_mode_ == 0) h.h(4, owner);
  // The extension dictionary: a null one up to 2000 when there is none; from 2004 on the prefix's
  // flag leaves it out.
  if (version_ <= 15 || dictionary_ != 0) h.h(3, dictionary_);
  if (colour_book) h.h(5, colour_book);
  h.h(5, layer);
}

void ObjectWriter::object_prefix(uint32_t handle) {
  data_.h(0, handle);
  data_.bs(0);
  if (version_ <= 14) {
    rl_in_data_ = data_.bit_count();
    data_.rl(0);
  }
  data_.bl(0);
  if (version_ >= 18) data_.b(1);
  if (version_ >= 27) data_.b(1);  // has data-store data (2013 on)
}

// b marks the start of the handle stream. Before 2010 it is patched into the RL. From 2010 on, the
// handle stream's size in bits is the padded byte length times 8 minus b; for example, 20 bytes
// with b = 100 gives 60.
std::vector<uint8_t> ObjectWriter::finish() const {
  BitWriter body;
  uint64_t rl_bit = 0;
  if (version_ >= 24) {
    body.bb(type_ < 256 ? 0 : 2);
    if (type_ < 256) body.rc(type_);
    else body.rs(type_);
  } else if (version_ <= 14) {
    body.bs(type_);
    rl_bit = body.bit_count() + rl_in_data_;
  } else {
    body.bs(type_);
    rl_bit = body.bit_count();
    body.rl(0);
  }
  append_bits(body, data_);
  // From 2007 on, the string data is followed by its bit count as one RS, or as two RS (high part
  // first, low part with 0x8000) from 0x8000 up, then a presence bit.
  if (version_ >= 21) {
    append_bits(body, strings_);
    uint64_t n = strings_.bit_count();
    if (n >= 0x8000) {
      body.rs(static_cast<uint32_t>(n >> 15));
      body.rs(static_cast<uint32_t>((n & 0x7FFF) | 0x8000));
    } else {
      body.rs(static_cast<uint32_t>(n));
    }
    body.b(n > 0 ? 1 : 0);
  }
  uint64_t b = body.bit_count();
  append_bits(body, handles_);
  std::vector<uint8_t> bytes = body.bytes();
  if (version_ >= 24) {
    uint64_t hs = bytes.size() * 8 - b;
    std::vector<uint8_t> out;
    put_umc(out, static_cast<uint32_t>(hs));
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
  }
  patch_bit_size(bytes, rl_bit, static_cast<uint32_t>(b));
  return bytes;
}

// The 4 leading zero bytes make the first object offset 4. All pairs go into one map section with
// no per-section limit, followed by the terminating size-2 section.
void build_images(const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& objects, int version,
                  std::vector<uint8_t>& objects_image, std::vector<uint8_t>& handles_image) {
  objects_image.assign(4, 0);  // objects never start at offset 0 in real drawings
  std::vector<std::pair<uint32_t, uint32_t>> entries;
  for (const auto& [handle, data] : objects) {
    entries.push_back({handle, static_cast<uint32_t>(objects_image.size())});
    // 2010 objects: the MS size counts the bytes after the handle-stream size.
    size_t skip = 0;
    // From 2010 on, the leading UMC bytes (those with the 0x80 bit, plus the last) are skipped for
    // the MS size only. The whole data, UMC included, is still copied.
    if (version >= 24)
      while (skip < data.size() && (data[skip++] & 0x80)) {
      }
    put_ms(objects_image, static_cast<uint32_t>(data.size() - skip));
    objects_image.insert(objects_image.end(), data.begin(), data.end());
    objects_image.push_back(0);
    objects_image.push_back(0);
  }
  handles_image.clear();
  std::vector<uint8_t> pairs;
  uint32_t last_handle = 0;
  int64_t last_offset = 0;
  for (const auto& [h, off] : entries) {
    put_umc(pairs, h - last_handle);
    put_mc(pairs, static_cast<int32_t>(off - last_offset));
    last_handle = h;
    last_offset = off;
  }
  size_t size = pairs.size() + 2;
  handles_image.push_back(static_cast<uint8_t>(size >> 8));
  handles_image.push_back(static_cast<uint8_t>(size));
  handles_image.insert(handles_image.end(), pairs.begin(), pairs.end());
  handles_image.push_back(0);
  handles_image.push_back(0);
  handles_image.push_back(0);
  handles_image.push_back(2);
  handles_image.push_back(0);
  handles_image.push_back(0);
}

}  // namespace vx::test
