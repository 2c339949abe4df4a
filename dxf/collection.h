#pragma once
// Records that the section walk collects from a drawing; the output stage turns them into text.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vx::dxf {

enum class Section : uint8_t { none = 0, header = 1, classes = 2, tables = 3, blocks = 4, entities = 5, objects = 6 };

struct Point {
  double x = 0, y = 0, z = 0;
};

// Names (blocks, layers) are interned once; records refer to them by index. Index 0 is "".
class NameTable {
 public:
  NameTable() { intern(""); }
  uint32_t intern(std::string_view name) {
    auto it = index_.find(std::string(name));
    if (it != index_.end()) return it->second;
    uint32_t id = static_cast<uint32_t>(names_.size());
    names_.emplace_back(name);
    index_.emplace(names_.back(), id);
    return id;
  }
  // Index of a name, or UINT32_MAX when it was never seen.
  uint32_t find(std::string_view name) const {
    auto it = index_.find(std::string(name));
    return it == index_.end() ? UINT32_MAX : it->second;
  }
  const std::string& name(uint32_t id) const { return names_[id]; }
  size_t size() const { return names_.size(); }

 private:
  std::vector<std::string> names_;
  std::unordered_map<std::string, uint32_t> index_;
};

struct DxfText {
  Point position;   // where the text stands (moved by inserts in the output stage)
  Point relative;   // the position as read
  uint32_t text_offset = 0;  // bytes in Collection::text_bytes
  uint32_t text_length = 0;
  uint32_t owner_block = 0;  // name index
  uint32_t layer = 0;        // name index
  Section section = Section::none;
  bool selected = false;
  uint8_t kind = 0;          // what the structured channel calls it (OVK_ITEM_*)
  uint32_t tag_offset = 0;   // attributes: the tag's bytes in Collection::text_bytes
  uint32_t tag_length = 0;
};

struct DxfInsert {
  uint32_t block = 0;
  Point point;
};

struct DxfNestedInsert {
  uint32_t block = 0;
  uint32_t owner_block = 0;
  Point point;
};

struct DxfDimension {
  uint32_t block = 0;
  uint32_t owner_block = 0;
  uint8_t bits = 0;  // 1, 2, 4: its 11, 21, 31 values were read
};

struct DxfLayer {
  uint32_t name = 0;
  bool visible = true;
};

struct Collection {
  NameTable names;
  std::string text_bytes;  // all collected texts, back to back
  std::vector<DxfText> texts;
  std::vector<DxfInsert> inserts;
  std::vector<DxfNestedInsert> nested_inserts;
  std::vector<DxfDimension> dimensions;
  std::vector<DxfLayer> layers;

  std::string_view text_of(const DxfText& t) const { return std::string_view(text_bytes).substr(t.text_offset, t.text_length); }
  std::string_view tag_of(const DxfText& t) const { return std::string_view(text_bytes).substr(t.tag_offset, t.tag_length); }
};

}  // namespace vx::dxf
