#pragma once
// The working tables of the DWG reader: texts, block records, block references and dimensions as
// the decoders collect them, before block resolution puts the texts in reading order.
#include <cstdint>
#include <vector>

#include "common/text_items.h"
#include "dwg/objects/text_store.h"

namespace vx::dwg {

enum TextKind : uint8_t {
  kKindOther = 0,  // tolerance, xref path, embedded-object placeholder
  kKindText = 1,
  kKindMText = 2,
  kKindAttribute = 4,
};

// Bits of an attribute's or attribute definition's flags.
inline constexpr uint8_t kAttributeInvisible = 0x01;
inline constexpr uint8_t kAttributeConstant = 0x02;

// Why the drawing does not show a text it holds (kShown: it does show it), as the structured channel
// numbers the reasons (OVK_HIDDEN_*). The resolver decides this in one place (`Resolver::hidden`).
enum class HideReason : uint8_t {
  kShown = OVK_HIDDEN_NONE,
  kFrozenLayer = OVK_HIDDEN_FROZEN_LAYER,  // the text, or the top-level reference whose value it is, is on a frozen layer
  kInvisibleAttribute = OVK_HIDDEN_INVISIBLE_ATTRIBUTE,  // an attribute value whose flags say invisible
  kDefinitionInBlock = OVK_HIDDEN_DEFINITION_IN_BLOCK,   // an attribute definition inside a placed block
};

// Where an entity stands, for the structured channel: its entity mode (0: owned by `owner`, a
// block record or an entity; 1: paper space; 2: model space).
struct EntitySpace {
  uint8_t mode = 2;
  uint32_t owner = 0;
};

// One text of the drawing. Its bytes (value, tag, default) are views into the tables' TextStore,
// and its flags are single bits, so that a drawing of many texts keeps a small record per text.
struct TextItem {
  StoredBytes text;           // UTF-16LE or code-page bytes, no terminator
  StoredBytes tag;            // attributes: the tag (stored form as `text`)
  StoredBytes default_value;  // ATTDEF: the default value, which a constant one shows in a block
  double x = 0, y = 0, z = 0;
  int32_t index = 0;          // own position, or -1 (an attribute tag that is never written alone)
  uint32_t handle = 0;
  uint32_t block_handle = 0;  // xref path records: the block record that made it
  uint32_t layer = 0;         // the entity's layer (0: none read)
  uint32_t owner = 0;         // entity mode 0: the block record or reference that owns it
  uint32_t dictionary = 0;    // the entity's extension dictionary (0: none read)
  EntitySpace space;          // read only for the structured channel
  uint8_t kind = kKindOther;
  uint8_t item_kind = OVK_ITEM_OTHER;  // what the structured channel calls it
  uint8_t attribute_flags = 0;         // ATTRIB, ATTDEF: kAttributeInvisible, kAttributeConstant...
  bool utf16 : 1 = false;              // a code-page text that had to become UTF-16LE to keep a character
  bool tag_utf16 : 1 = false;
  bool default_utf16 : 1 = false;
  bool tag_text : 1 = false;
  bool is_xref_path : 1 = false;
  bool has_owner : 1 = false;
  bool written : 1 = false;
  bool keep_unwritten : 1 = false;
  bool in_container : 1 = false;
};
static_assert(sizeof(TextItem) <= 88, "the table holds a record per text: it stays small");

// Entity handles: a list (2004 format on) or, up to the 2000 format, the first and last handle of a
// range (kNoHandle when missing).
constexpr uint32_t kNoHandle = 0xFFFFFFFFu;

struct HandleSet {
  std::vector<uint32_t> list;
  bool is_range = false;
  uint32_t first = kNoHandle;
  uint32_t last = kNoHandle;
  bool contains(uint32_t h) const;
  bool empty() const { return is_range ? (first == kNoHandle && last == kNoHandle) : list.empty(); }
};

struct BlockRecord {
  uint32_t handle = 0;
  bool is_paper_space = false;
  bool is_model_space = false;
  bool is_xref = false;
  bool is_overlaid = false;
  double base_x = 0, base_y = 0, base_z = 0;
  HandleSet entities;
  std::vector<uint8_t> name;  // stored form (UTF-16LE from the 2007 format on), for the structured channel
  std::vector<int32_t> texts;
  std::vector<int32_t> dimensions;
};

struct InsertRecord {
  uint32_t handle = 0;
  double x = 0, y = 0, z = 0;
  double scale_x = 1, scale_y = 1, scale_z = 1;
  bool has_attributes = false;
  HandleSet attributes;
  uint32_t block_handle = 0;
  int32_t block_index = -1;
  bool top_level = false;
  bool is_table = false;  // a table: its block holds the cell texts
  std::vector<int32_t> attribute_texts;
  uint32_t layer = 0;
  uint32_t owner = 0;  // entity mode 0: the block record that holds it
  EntitySpace space;
};

struct DimensionRecord {
  int32_t index = 0;
  uint32_t handle = 0;
  uint32_t block_handle = 0;
  double text_x = 0, text_y = 0, elevation = 0;
  int32_t block_index = -1;
  bool inside_block = false;
  uint32_t layer = 0;
  EntitySpace space;
};

// A LAYER object: whether entities on it are drawn.
struct LayerRecord {
  uint32_t handle = 0;
  bool frozen = false;
};

// A block record of model space or of a paper-space layout (read only for the structured channel).
// `name` is the layout's name where the drawing gives it, else the block record's own name.
struct SpaceRecord {
  uint32_t handle = 0;
  bool is_model_space = false;
  bool is_active_paper = false;  // "*Paper_Space": the layout that entity mode 1 means
  uint32_t layout_handle = 0;    // its LAYOUT object, 0 when not read
  std::vector<uint8_t> name;     // stored form
};

// A LAYOUT object: its handle and name (stored form), read only for the structured channel.
struct LayoutRecord {
  uint32_t handle = 0;
  std::vector<uint8_t> name;
};

// The multi-line original of an attribute value of a 2000-to-2013 save (its "ACAD_MLATT" record),
// its texts cleaned and its point that of the one-line attribute of the 2018 format: the resolver
// gives the attribute its tag, text and point.
struct MultilineOriginalRecord {
  int32_t text = -1;  // the attribute's place in the texts
  std::vector<uint8_t> tag, value;  // stored form
  bool tag_utf16 = false, value_utf16 = false;
  double x = 0, y = 0, z = 0;
};

struct MapEntry {
  uint32_t handle = 0;
  uint32_t offset = 0;
};
// The object map: an entry per object, so its storage comes in huge pages once it is large.
using ObjectMap = std::vector<MapEntry, LargeAllocator<MapEntry>>;

struct DrawingTables {
  TextStore text_bytes;  // the bytes that the texts' views show
  std::vector<TextItem, LargeAllocator<TextItem>> texts;
  std::vector<BlockRecord> blocks;
  std::vector<InsertRecord> inserts;
  std::vector<DimensionRecord> dimensions;
  std::vector<SpaceRecord> spaces;
  std::vector<LayoutRecord> layouts;
  std::vector<LayerRecord> layers;
  std::vector<MultilineOriginalRecord> multiline_originals;
};

}  // namespace vx::dwg
