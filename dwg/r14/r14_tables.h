#pragma once
// The working tables of one R13/R14 extraction call: what the object pass collects and the
// selection stage consumes. Texts live in one byte pool so that an item costs no allocation.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vx::dwg::r14 {

struct ObjectMapEntry {
  uint32_t handle = 0;
  uint32_t offset = 0;  // absolute file offset of the object's size field
};

// Entity modes: owned by a block or a reference, paper space, model space; unknown when the
// entity's common data could not be read.
constexpr uint8_t kModeOwned = 0, kModePaper = 1, kModeModel = 2, kModeUnknown = 3;

struct TextItem {
  uint8_t kind = 0;            // 0 ordinary, 1 external-reference path
  uint8_t attribute = 0;       // made from ATTRIB or ATTDEF
  uint8_t claimed = 0;         // taken by a block reference as a source
  int32_t state = 0;           // collection index while live, -1 suppressed (an ATTDEF tag item holds 1)
  uint8_t relative_owner = 0;  // first handle of the entity's handle stream has code 12
  uint8_t frozen = 0;
  double x = 0, y = 0, z = 0;
  uint32_t text_offset = 0;  // into Tables::pool
  uint32_t text_length = 0;
  uint32_t handle = 0;
  uint32_t owner = 0;  // first handle when its code is 4 and it is not null
  uint32_t layer = 0;
  uint8_t tag = 0;  // holds an attribute's tag instead of its value
  uint32_t parent = 0;
  uint8_t item_kind = 0;     // what the structured channel calls it (OVK_ITEM_*)
  uint32_t tag_offset = 0;   // attributes: the tag's bytes in Tables::pool
  uint32_t tag_length = 0;
  uint8_t wide = 0;  // the bytes are UTF-16LE (the cleaning met a character the code page lacks)
  uint8_t entity_mode = kModeUnknown;  // kModeOwned, kModePaper, kModeModel or kModeUnknown
};

struct InsertRecord {
  int32_t suppressed = 0;  // -1 on a frozen layer
  uint8_t owned_by_code3 = 0;
  uint8_t is_table = 0;  // a table: its anonymous block holds the cell texts
  uint32_t handle = 0;
  uint32_t layer = 0;
  uint32_t block = 0;  // handle of the block record it places
  uint32_t owner = 0;  // the block record that owns it (entity mode 0), 0 when not read
  double x = 0, y = 0, z = 0;
  double sx = 1, sy = 1, sz = 1;
  uint64_t file_offset = 0;
  uint32_t first_attribute = 0;
  uint32_t last_attribute = 0;
  uint8_t entity_mode = kModeUnknown;
};

struct BlockRecord {
  uint8_t xref = 0;
  uint8_t in_use = 0;
  uint8_t anonymous = 0;
  uint32_t handle = 0;
  uint32_t first_entity = 0;
  uint32_t last_entity = 0;
  double bx = 0, by = 0, bz = 0;
  int64_t block_offset = -1;   // file offset of the BLOCK entity, -1 when unknown
  int64_t endblk_offset = -1;  // file offset of the ENDBLK entity
  uint32_t block_entity = 0;
  uint32_t endblk_entity = 0;
  uint32_t name_offset = 0;  // the name's bytes in Tables::pool (kept for the structured channel)
  uint32_t name_length = 0;

  bool holds(uint32_t h) const { return h >= first_entity && h <= last_entity; }
};

struct BlockBoundary {
  uint32_t handle = 0;
  uint64_t offset = 0;
};

struct LayerRecord {
  uint32_t handle = 0;
  uint8_t frozen = 0;
};

struct DimensionRecord {
  int32_t index = 0;  // -1 when suppressed
  uint32_t handle = 0;
  uint32_t block = 0;  // block holding the dimension's graphics and text
  uint32_t layer = 0;
  double x = 0, y = 0;  // text midpoint
  uint8_t entity_mode = kModeUnknown;
};

struct HandleRange {
  uint32_t first = 0;
  uint32_t last = 0;
  bool holds(uint32_t h) const { return h >= first && h <= last; }
};

// A copy of a block text placed by a block reference.
struct ExpandedText {
  double x = 0, y = 0, z = 0;
  uint32_t item = 0;  // the TextItem whose bytes are placed
};

struct Tables {
  std::string pool;  // text bytes of every item, back to back
  std::vector<TextItem> texts;
  std::vector<InsertRecord> inserts;
  std::vector<BlockRecord> blocks;
  std::vector<BlockBoundary> block_starts;
  std::vector<BlockBoundary> block_ends;
  std::vector<LayerRecord> layers;
  std::vector<DimensionRecord> dimensions;
  std::vector<uint32_t> dimstyle_refs;
  std::vector<HandleRange> paper_ranges;  // at most kMaxPaperRanges
  bool have_active_paper = false;
  bool paper_takeover = false;  // a later record has taken over once: every later one does
  uint32_t active_paper_owner = 0;  // own handle of the record whose range is active
  HandleRange active_paper;
  uint32_t paper_name_offset = 0;  // the active paper-space record's name in the pool (structured channel)
  uint32_t paper_name_length = 0;
  bool item_facts = false;  // the structured channel is asked for: selection also says where texts stand

  static constexpr size_t kMaxPaperRanges = 20;

  // Appends bytes to the pool and makes an item that refers to them.
  TextItem& add_text(const char* bytes, size_t length) {
    TextItem item;
    item.text_offset = static_cast<uint32_t>(pool.size());
    item.text_length = static_cast<uint32_t>(length);
    pool.append(bytes, length);
    item.state = static_cast<int32_t>(texts.size());
    texts.push_back(item);
    return texts.back();
  }
  std::string_view text_of(const TextItem& t) const { return std::string_view(pool).substr(t.text_offset, t.text_length); }
  std::string_view tag_of(const TextItem& t) const { return std::string_view(pool).substr(t.tag_offset, t.tag_length); }
  std::string_view name_of(const BlockRecord& b) const { return std::string_view(pool).substr(b.name_offset, b.name_length); }
  std::string_view paper_name() const { return std::string_view(pool).substr(paper_name_offset, paper_name_length); }
  // Appends bytes to the pool for the structured channel; false when the pool would pass 4 GiB.
  bool keep(std::string_view bytes, uint32_t& offset, uint32_t& length) {
    if (pool.size() + bytes.size() > UINT32_MAX) return false;
    offset = static_cast<uint32_t>(pool.size());
    length = static_cast<uint32_t>(bytes.size());
    pool.append(bytes);
    return true;
  }
};

}  // namespace vx::dwg::r14
