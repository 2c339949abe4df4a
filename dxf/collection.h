#pragma once
// Records that the section walk collects from a drawing; the output stage turns them into text.
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "common/ovkbase.h"
#include "dxf/large_block.h"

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

// A growing list whose elements never move: they are kept in blocks, so growth neither copies
// what is stored nor touches its memory a second time (a drawing can hold millions of texts). A
// block's memory is written only when an element is stored in it. The first block is small and
// ordinary (most drawings hold a few hundred texts); the others are huge-page blocks of 2 MiB.
template <class T>
class BlockList {
 public:
  static constexpr size_t kFirst = kFirstBlockBytes / sizeof(T);  // elements of the first block
  static constexpr size_t kBlock = kLargeBlockBytes / sizeof(T);  // elements of each later block

  BlockList() = default;
  BlockList(const BlockList&) = delete;
  BlockList& operator=(const BlockList&) = delete;
  ~BlockList() {
    for (size_t i = 0; i < size_; ++i) std::destroy_at(&(*this)[i]);
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](size_t i) { return *slot(i); }
  const T& operator[](size_t i) const { return *slot(i); }
  T& back() { return (*this)[size_ - 1]; }
  void push_back(const T& value) {
    if (size_ == capacity()) {
      blocks_.reserve(blocks_.size() + 1);
      if (blocks_.empty()) blocks_.emplace_back(kFirst * sizeof(T), false);
      else blocks_.emplace_back(kLargeBlockBytes, true);
    }
    std::construct_at(slot(size_), value);
    ++size_;
  }
  void pop_back() { std::destroy_at(&(*this)[--size_]); }

 private:
  size_t capacity() const { return blocks_.empty() ? 0 : kFirst + (blocks_.size() - 1) * kBlock; }
  T* slot(size_t i) const {
    if (i < kFirst) return reinterpret_cast<T*>(blocks_[0].data()) + i;
    i -= kFirst;
    return reinterpret_cast<T*>(blocks_[1 + i / kBlock].data()) + i % kBlock;
  }
  std::vector<LargeBlock> blocks_;
  size_t size_ = 0;
};

// The bytes of all collected texts, back to back in blocks: a small ordinary one first, then
// huge-page blocks of 2 MiB; a text longer than a block has a block of its own. Stored bytes never
// move.
class TextStore {
 public:
  struct Place {
    uint32_t block = 0;
    uint32_t offset = 0;
  };
  // Stores `text`; false when the store would pass 4 GiB.
  bool add(std::string_view text, Place& place) {
    if (text.size() > std::numeric_limits<uint32_t>::max() - total_) return false;
    total_ += static_cast<uint32_t>(text.size());
    if (blocks_.empty() || blocks_.back().size() - used_ < text.size()) {
      const size_t standard = blocks_.empty() ? kFirstBlockBytes : kLargeBlockBytes;
      const bool own = text.size() > standard;
      blocks_.reserve(blocks_.size() + 1);
      blocks_.emplace_back(own ? text.size() : standard, !own && standard == kLargeBlockBytes);
      used_ = 0;
    }
    place.block = static_cast<uint32_t>(blocks_.size() - 1);
    place.offset = static_cast<uint32_t>(used_);
    if (!text.empty()) std::memcpy(blocks_.back().data() + used_, text.data(), text.size());
    used_ += text.size();
    return true;
  }
  std::string_view get(Place place, uint32_t length) const {
    return std::string_view(blocks_[place.block].data() + place.offset, length);
  }

 private:
  std::vector<LargeBlock> blocks_;
  size_t used_ = 0;  // bytes taken in the last block
  uint32_t total_ = 0;
};

// Where a text stands, for the structured channel: the name index of its layout as the drawing
// names it (group 410), or one of these.
constexpr uint32_t kLayoutModel = UINT32_MAX;      // model space
constexpr uint32_t kLayoutPaper = UINT32_MAX - 1;  // paper space that the entity does not name
constexpr uint32_t kLayoutUnset = UINT32_MAX - 2;  // not known (a block's text before placement)

struct DxfText {
  Point position;   // where the text stands: as read, then moved by its block's placement
  TextStore::Place text_place;  // its bytes in Collection::text_bytes
  uint32_t text_length = 0;
  uint32_t owner_block = 0;  // name index
  uint32_t layer = 0;        // name index
  Section section = Section::none;
  bool selected = false;
  uint8_t kind = 0;          // what the structured channel calls it (OVK_ITEM_*)
  uint8_t hidden = 0;        // OVK_HIDDEN_*: why the drawing does not show it (written only on request)
  TextStore::Place tag_place;  // attributes: the tag's bytes in Collection::text_bytes
  uint32_t tag_length = 0;
  uint32_t layout = kLayoutModel;  // kLayout* or a name index
};

struct DxfInsert {
  uint32_t block = 0;
  Point point;
  uint32_t layout = kLayoutModel;
  uint32_t owner_block = 0;  // the block whose definition holds it, 0 for none
};

// Read only for the structured channel: the block records (handle and name) and the layouts (the
// handle of their paper-space block record and their name), which name paper space's layouts.
struct DxfBlockRecord {
  uint64_t handle = 0;
  uint32_t name = 0;
};
struct DxfLayout {
  uint64_t block_record = 0;
  uint32_t name = 0;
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
  uint32_t layout = kLayoutModel;
};

struct DxfLayer {
  uint32_t name = 0;
  bool visible = true;
};

struct Collection {
  NameTable names;
  TextStore text_bytes;
  BlockList<DxfText> texts;
  std::vector<DxfInsert> inserts;
  std::vector<DxfNestedInsert> nested_inserts;
  std::vector<DxfDimension> dimensions;
  std::vector<DxfLayer> layers;
  uint32_t paper_space_block = 0;  // name index of the paper-space block ("*Paper_Space"), 0: none seen
  std::vector<DxfBlockRecord> block_records;
  std::vector<DxfLayout> layouts;

  std::string_view text_of(const DxfText& t) const { return text_bytes.get(t.text_place, t.text_length); }
  // Stores the bytes of `t`; false when the texts would pass 4 GiB.
  bool store_text(std::string_view text, DxfText& t) {
    // What the walk keeps counts against the drawing's memory limit; the walk's loop notices it.
    (void)OvkLimitCharge(text.size() + sizeof(DxfText));
    t.text_length = static_cast<uint32_t>(text.size());
    return text_bytes.add(text, t.text_place);
  }
  std::string_view tag_of(const DxfText& t) const { return text_bytes.get(t.tag_place, t.tag_length); }
};

}  // namespace vx::dxf
