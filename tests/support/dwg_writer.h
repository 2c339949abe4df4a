#pragma once
// Writers for DWG test fixtures: a bit writer for the bit-coded field codes, and an assembler of a
// 2000-format file (file header with section locators, classes, objects, object map).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vx::test {

class BitWriter {
 public:
  void b(uint32_t v) { bits(v & 1u, 1); }
  void bb(uint32_t v) { bits(v & 3u, 2); }
  void rc(uint32_t v) { bits(v & 0xFFu, 8); }
  void rs(uint32_t v) {
    rc(v);
    rc(v >> 8);
  }
  void rl(uint32_t v) {
    rs(v);
    rs(v >> 16);
  }
  void rd(double d);
  void rd2(double x, double y) {
    rd(x);
    rd(y);
  }
  // Bit-coded numbers in their shortest form, or with an explicit prefix.
  void bs(uint32_t v);
  void bs_prefix(uint32_t prefix, uint32_t v);
  void bl(uint32_t v);
  void bd(double d);
  void bd3(double x, double y, double z) {
    bd(x);
    bd(y);
    bd(z);
  }
  // DD: prefix 0 (default), 1 (4 bytes), 2 (6 bytes), 3 (full RD), the bytes taken from value.
  void dd(uint32_t prefix, double value);
  // Handle: code, then the value's bytes big-endian in the fewest bytes (or a given counter).
  void h(uint32_t code, uint32_t value);
  void h_counter(uint32_t code, uint32_t counter, uint64_t value);
  void tv(const std::string& text);  // BS length + bytes
  void tu(const std::u16string& text);  // BS length in characters + UTF-16LE
  void bits(uint64_t value, int count);  // most significant first
  void raw(const std::vector<uint8_t>& bytes) {
    for (uint8_t v : bytes) rc(v);
  }

  uint64_t bit_count() const { return bit_count_; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  std::vector<uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
  uint64_t bit_count_ = 0;
};

// Byte-aligned encoders.
void put_ms(std::vector<uint8_t>& out, uint32_t value);  // one word below 0x8000, else two
void put_umc(std::vector<uint8_t>& out, uint32_t value);
void put_mc(std::vector<uint8_t>& out, int32_t value);

// Assembles a 2000-format ("AC1015") file. Objects are the bytes from the type field to the end of
// the object's data; the assembler adds the MS size in front and a CRC after each.
class R2000Writer {
 public:
  void add_object(uint32_t handle, std::vector<uint8_t> data) { objects_.push_back({handle, std::move(data)}); }
  void set_class_data(std::vector<uint8_t> data) { class_data_ = std::move(data); }
  // Object map sections hold at most this many pairs each.
  void set_pairs_per_section(size_t n) { pairs_per_section_ = n; }
  // Place a gap of this many bytes after each object (objects then need a seek).
  void set_object_gap(size_t n) { object_gap_ = n; }
  void set_version(const std::string& v) { version_ = v; }
  // Six 2-byte words at file offset 0x6C, 0x13 and such are left zero unless set here.
  std::vector<uint8_t> build() const;

 private:
  std::string version_ = "AC1015";
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> objects_;
  std::vector<uint8_t> class_data_;
  size_t pairs_per_section_ = 1000;
  size_t object_gap_ = 0;
};

// Object bodies of the 2000 format (from the type field on), for the decoders' fixtures.
struct EntityCommon {
  uint32_t handle = 0;
  uint32_t type = 1;
};
// Writes the type, a placeholder RL for the bit size, the handle, no extended data, no graphics and
// the common entity fields up to the lineweight. Returns the bit index of the RL placeholder.
uint64_t begin_entity_r2000(BitWriter& w, uint32_t type, uint32_t handle);
// Patches the RL bit size (handle stream start, counted from the type field) into the bytes.
void patch_bit_size(std::vector<uint8_t>& bytes, uint64_t rl_bit, uint32_t value);

// The data items of an XRECORD, byte-aligned: a 16-bit group code, then a text (up to the 2004
// format a 16-bit length, one byte and the bytes; with `wide`, the 2007 format on, a 16-bit length
// in characters and UTF-16LE) or a number of its size.
struct XrecordItems {
  std::vector<uint8_t> bytes;
  bool wide = false;
  XrecordItems& text(uint16_t code, const std::string& t);  // UTF-8 in
  XrecordItems& number(uint16_t code, size_t size) {  // `size` bytes of 0x40
    put_code(code);
    bytes.resize(bytes.size() + size, 0x40);
    return *this;
  }
  XrecordItems& real(uint16_t code, double value);
  XrecordItems& point(uint16_t code, double x, double y, double z);
  XrecordItems& code(uint16_t code) {  // a group code alone: what follows is up to the caller
    put_code(code);
    return *this;
  }

 private:
  void put_code(uint16_t code) { bytes.insert(bytes.end(), {static_cast<uint8_t>(code), static_cast<uint8_t>(code >> 8)}); }
  void put_real(double value);
};
// An XRECORD object (type 79) from its type field: a few bytes of object data, then the items.
std::vector<uint8_t> xrecord_object(const XrecordItems& items, uint32_t type = 79);

// Writes a UTF-8 string as UTF-16 code units (BMP only).
std::u16string utf16(const std::string& utf8);

}  // namespace vx::test

namespace vx::test {

// Builds one object of a given format version (12 = R13, 14 = R14, 15 = 2000, 18 = 2004, 21 = 2007,
// 24 = 2010, 27 = 2013, 32 = 2018) from its three streams: data, strings (2007 on) and handles. Text
// fields go inline as TV before 2007 and into the string stream as TU from 2007 on. R13/R14 objects
// state their data's bit size in their prefix, later ones right after the type.
class ObjectWriter {
 public:
  ObjectWriter(int version, uint32_t type) : version_(version), type_(type) {}
  BitWriter& data() { return data_; }
  BitWriter& handles() { return handles_; }
  // A text field in the version's form (UTF-8 in, converted to UTF-16 for TU).
  void text(const std::string& utf8);
  // Writes the common entity data: own handle, no extended data, no graphics, entity mode,
  // reactors, flags, colour, linetype scale and flags, up to the lineweight.
  void entity_prefix(uint32_t handle, uint32_t entity_mode = 2);
  // From the 2004 format on: the colour refers to a colour book, whose handle the caller writes
  // before the layer's. Set before entity_prefix.
  void set_colour_book(bool on) { colour_book_ = on; }
  // The entity's extension dictionary (0: none). Set before entity_prefix.
  void set_dictionary(uint32_t handle) { dictionary_ = handle; }
  // The handles every entity opens its handle stream with: its owner (entity mode 0), its extension
  // dictionary (a null one up to 2000 when it has none), a colour book's handle (0: none) and its
  // layer.
  void entity_handles(uint32_t layer, uint32_t owner = 0, uint32_t colour_book = 0);
  // Object (non-entity) prefix: own handle, no extended data, no reactors (and the dictionary flag
  // from 2004 on).
  void object_prefix(uint32_t handle);
  int version() const { return version_; }
  // The object's bytes as they follow its MS size field (UMC handle-stream size first for 2010).
  std::vector<uint8_t> finish() const;

 private:
  int version_;
  uint32_t type_;
  BitWriter data_;
  BitWriter strings_;
  BitWriter handles_;
  bool colour_book_ = false;
  uint32_t dictionary_ = 0;
  uint32_t entity_mode_ = 2;
  uint64_t rl_in_data_ = 0;  // R13/R14: where the bit size stands in the data
};

// Lays out objects and an object map as section images of the 2004 format and later: the objects
// image (MS size, object, CRC) and the handles image (one map section).
void build_images(const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& objects, int version,
                  std::vector<uint8_t>& objects_image, std::vector<uint8_t>& handles_image);

}  // namespace vx::test
