#pragma once
// Writers for R13/R14 test drawings: object bodies in the R13/R14 layouts (from the type field on)
// and an assembler of the whole file (file header with section locators, header variables, objects,
// object map).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/dwg_writer.h"

namespace vx::test {

// A handle reference as written into a handle stream.
struct R14Handle {
  uint32_t code = 0;
  uint32_t value = 0;
};

// Entity mode of the common entity data: 0 owned (block member, attribute), 2 model space.
constexpr uint32_t kR14Owned = 0;
constexpr uint32_t kR14ModelSpace = 2;

// What goes in front of every entity body.
struct R14EntityHead {
  uint32_t handle = 0;
  uint32_t entity_mode = kR14ModelSpace;
  std::vector<uint8_t> graphics;  // non-empty: the graphics-present bit is set and these bytes follow
  uint32_t type_prefix = 0xFF;    // 0xFF: shortest BS; 0: full 16-bit form (see r14_type)
  uint32_t reactors = 0;          // how many reactor handles the handle stream holds
  bool linetype_by_layer = true;  // false: a linetype handle follows the layer
  bool no_links = true;           // false: the previous and next entity follow
};

// Writes the type as a BS in its shortest form, or (full16) as a 16-bit BS of 44 followed by the
// real type as a raw 16-bit value.
void r14_type(BitWriter& w, uint32_t type, bool full16 = false);
// The heads return the bit index of their data bit size, which r14_finish fills in.
uint64_t r14_entity_head(BitWriter& w, uint32_t type, const R14EntityHead& head);
uint64_t r14_object_head(BitWriter& w, uint32_t type, uint32_t handle);
void r14_handles(BitWriter& w, const std::vector<R14Handle>& handles);
// Writes the handles after the data and sets the data's bit size: the object's bytes.
std::vector<uint8_t> r14_finish(BitWriter& w, uint64_t rl_bit, const std::vector<R14Handle>& handles);

struct R14Text {
  R14EntityHead head;
  double x = 0, y = 0;
  std::string text;
  std::vector<R14Handle> handles;  // first the owner (or the dictionary, code 3), then the layer (code 5)
};
std::vector<uint8_t> r14_text(const R14Text& t);
std::vector<uint8_t> r14_mtext(const R14Text& t);

struct R14Attribute {
  R14EntityHead head;
  bool definition = false;
  double x = 0, y = 0;
  std::string value, tag, prompt;
  uint32_t flags = 0;
  std::vector<R14Handle> handles;
};
std::vector<uint8_t> r14_attribute(const R14Attribute& a);

struct R14Insert {
  R14EntityHead head;
  double x = 0, y = 0, z = 0;
  double sx = 1, sy = 1, sz = 1;
  bool has_attributes = false;
  std::vector<R14Handle> handles;  // e.g. {3,0} dictionary, {5,layer}, {5,block}, {4,first}, {4,last}
};
std::vector<uint8_t> r14_insert(const R14Insert& i);

struct R14BlockHeader {
  uint32_t handle = 0;
  std::string name;  // written as given (add a trailing '\0' for the R14 form)
  bool anonymous = false;
  bool xref = false;
  double bx = 0, by = 0, bz = 0;
  std::string xref_path;
  uint32_t block_entity = 0, endblk_entity = 0;
  uint32_t first_entity = 0, last_entity = 0;
};
std::vector<uint8_t> r14_block_header(const R14BlockHeader& b);
// BLOCK (type 4) and ENDBLK (type 5): the type and the own handle.
std::vector<uint8_t> r14_block_boundary(uint32_t type, uint32_t handle);
std::vector<uint8_t> r14_layer(uint32_t handle, const std::string& name, bool frozen);
// DIMSTYLE: name and no values beyond it; the handle stream holds the style table, the dimensions
// using the style (code 4) and a code-5 handle.
std::vector<uint8_t> r14_dimstyle(uint32_t handle, const std::vector<uint32_t>& dimensions);

struct R14Dimension {
  R14EntityHead head;
  uint32_t type = 21;  // linear
  double mid_x = 0, mid_y = 0;
  uint32_t layer = 0, block = 0;
};
std::vector<uint8_t> r14_dimension(const R14Dimension& d);

// OLE2FRAME (or any type) with `data` as its data bytes after the flags and data length.
std::vector<uint8_t> r14_ole2frame(uint32_t handle, const std::vector<uint8_t>& data, uint32_t type = 74);

// The three dates of the header variables: creation, last update, editing time (day, milliseconds).
struct R14Dates {
  uint32_t created_day = 0, created_ms = 0;
  uint32_t updated_day = 0, updated_ms = 0;
  uint32_t editing_days = 0, editing_ms = 0;
};

class R14FileWriter {
 public:
  // Objects are written in the order added; the map lists them by handle.
  void add_object(uint32_t handle, std::vector<uint8_t> body) { objects_.push_back({handle, std::move(body)}); }
  void set_version(const std::string& v) { version_ = v; }
  void set_pairs_per_section(size_t n) { pairs_per_section_ = n; }
  void set_object_gap(size_t n) { object_gap_ = n; }
  void set_dates(const R14Dates& d) { dates_ = d; }
  // Offsets in the map are shifted by this much (to point past the map's seeker).
  void set_offset_bias(int64_t b) { offset_bias_ = b; }
  // The map names the first object this many more times, under new handles after the last one.
  void set_repeat_first(size_t n) { repeat_first_ = n; }
  std::vector<uint8_t> build() const;

 private:
  std::string version_ = "AC1014";
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> objects_;
  size_t pairs_per_section_ = 1000;
  size_t object_gap_ = 0;
  int64_t offset_bias_ = 0;
  size_t repeat_first_ = 0;
  R14Dates dates_;
};

}  // namespace vx::test
