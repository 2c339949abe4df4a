#include "dwg/r14/r14_objects.h"

#include "common/text_items.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "common/contract.h"
#include "dwg/multileader_decoder.h"
#include "dwg/object_layouts.h"

namespace vx::dwg::r14 {
namespace {

// An OLE2FRAME object smaller than this holds no embedded document worth extracting.
constexpr uint32_t kMinEmbeddedSize = 4096;
// Objects larger than this cannot be R13/R14 objects of any kind the reader needs; a size beyond the
// file is caught by the short read anyway, this only bounds the buffer when the length is unknown.
constexpr uint32_t kMaxObjectSize = 64u << 20;

enum TextMode { kModeText = 0, kModeMText = 1, kModeAttribute = 2 };

// One object being decoded: the cursor over its bytes and where its declared data end.
struct Object {
  BitCursor c;
  uint32_t size = 0;
  uint64_t file_offset = 0;
  const ObjectPassOptions* options = nullptr;
  Tables* tables = nullptr;

  uint64_t end_bit() const { return static_cast<uint64_t>(size) * 8; }
  bool at_end() const { return c.bit_position() >= end_bit(); }
  uint64_t bytes_left() const { return c.consumed() < size ? size - c.consumed() : 0; }
};

// The object-layer version of R13 and R14 objects, which share one layout.
constexpr uint8_t kVersion = 14;

// Common entity data. Returns false when the object is to be skipped (graphics larger than the object).
bool read_entity_prefix(Object& o, EntityPrefix& p) { return vx::dwg::read_entity_prefix(o.c, kVersion, p); }

void read_object_prefix(Object& o, ObjectPrefix& p) { vx::dwg::read_object_prefix(o.c, kVersion, p); }

// A TV value: BS byte count, then the bytes. Empty when the count is 0 or larger than the object.
bool read_tv(Object& o, std::string& out) {
  out.clear();
  uint32_t length = o.c.read_bs();
  if (length == 0 || length > o.size) return false;
  out.resize(length);
  for (uint32_t i = 0; i < length; ++i) out[i] = static_cast<char>(o.c.read_rc());
  // Values may carry their terminating zero; the text ends at the first one.
  size_t zero = out.find('\0');
  if (zero != std::string::npos) out.resize(zero);
  return !out.empty();
}

void skip_tv(Object& o) {
  uint32_t length = o.c.read_bs();
  o.c.skip_bytes(std::min<uint64_t>(length, o.bytes_left() + 1));
}

// What the text reader returns when an external reference's path is too long to be one: the
// block record is given up.
constexpr int kGiveUpObject = -1;

// The text values of an R13/R14 object: values end at their first zero byte; the ones a decoder
// does not keep are passed over.
class ObjectTexts final : public TextFieldReader {
 public:
  explicit ObjectTexts(Object& o) : o_(o) {}
  std::string& operator[](uint8_t slot) { return values_[slot]; }

  int text(BitCursor&, uint8_t slot, const FieldValues& fields) override {
    switch (slot) {
      case kTextValue:
      case kTextTag:
      case kTextName: read_tv(o_, values_[slot]); return OVK_OK;
      case kTextXrefPath: return fields.whole[kSlotXref] ? read_xref_path() : (skip_tv(o_), OVK_OK);
      default: skip_tv(o_); return OVK_OK;
    }
  }

 private:
  // The path of an external reference: up to 249 bytes, ending at the first zero.
  int read_xref_path() {
    const uint32_t length = o_.c.read_bs();
    if (length > 249) return kGiveUpObject;
    std::string& path = values_[kTextXrefPath];
    path.assign(length, '\0');
    for (char& ch : path) ch = static_cast<char>(o_.c.read_rc());
    const size_t zero = path.find('\0');
    if (zero != std::string::npos) path.resize(zero);
    return OVK_OK;
  }

  Object& o_;
  std::string values_[kTextOther + 1];
};

HandleRef read_handle(Object& o) { return o.c.read_handle(); }

// Handles up to the first one with code 5 (the layer); when the data end first, the last one read.
HandleRef read_to_code5(Object& o) {
  HandleRef last;
  while (!o.at_end()) {
    last = read_handle(o);
    if (last.code == 5) break;
  }
  return last;
}

uint8_t entity_mode(const EntityPrefix& p) { return p.complete ? p.common.mode : kModeUnknown; }

int store_text(Object& o, const std::string& raw, int mode, TextItem*& item) {
  item = nullptr;
  if (raw.empty()) return OVK_OK;
  const std::string* bytes = &raw;
  std::string cleaned;
  bool wide = false;
  if (o.options->clean) {
    int rc = o.options->clean(raw, mode, cleaned, wide);
    if (rc != OVK_OK) return rc;
    bytes = &cleaned;
  }
  if (bytes->empty()) return OVK_OK;
  item = &o.tables->add_text(bytes->data(), bytes->size());
  item->wide = wide ? 1 : 0;
  return OVK_OK;
}

// The owner of an entity is the first handle of its handle stream, present only when the entity
// mode says the entity is owned (inside a block, or an attribute of a reference); an entity of model
// or paper space starts with its reactors or its dictionary, which are no owners.
void take_owner(TextItem& t, const EntityPrefix& p, const HandleRef& first, bool mtext) {
  if (p.complete && p.common.mode != 0) return;
  t.owner = (first.code == 4 && first.counter != 0) ? first.value : 0;
  t.relative_owner = (first.code == 12 && (!mtext || first.counter != 0)) ? 1 : 0;
  switch (first.code) {
    case 2: case 3: case 4: case 5: t.parent = first.value; break;
    case 6: t.parent = p.handle + 1; break;
    case 8: t.parent = p.handle - 1; break;
    case 10: t.parent = p.handle + first.value; break;
    case 12: t.parent = p.handle - first.value; break;
    default: break;
  }
}

// Reads an object's fields; 0 or the text reader's code.
int read_object_fields(Object& o, FieldLayout layout, FieldValues& fields, ObjectTexts& texts) {
  return read_fields(o.c, layout, kVersion, fields, &texts);
}

// The handles every R13/R14 entity's handle stream opens with: its owner (entity mode 0 only), its
// reactors, its extension dictionary, its layer, its linetype unless by layer, and the previous and
// next entity unless it has no links. Returns the layer; `owner` gets the owner's handle, 0 for none.
HandleRef read_common_handles(Object& o, const EntityPrefix& p, uint32_t* owner = nullptr) {
  const EntityCommon& e = p.common;
  if (e.mode == 0) {
    const HandleRef h = read_handle(o);
    if (owner != nullptr) *owner = absolute_handle(h, p.handle);
  }
  for (uint32_t i = 0; i < e.reactors && !o.at_end(); ++i) read_handle(o);
  read_handle(o);  // extension dictionary
  const HandleRef layer = read_handle(o);
  if (e.linetype_flags == 3) read_handle(o);
  if (!e.no_links) {
    read_handle(o);  // previous entity
    read_handle(o);  // next entity
  }
  return layer;
}

// The entities whose one text value is their text: the fields they are read by, how the value is
// cleaned, what the structured channel calls it, and whether the first handle can name an owner.
struct TextEntity {
  FieldLayout layout;
  int mode;
  uint8_t item_kind;
  enum Owner : uint8_t { kNoOwner, kOwnerOfText, kOwnerOfMText } owner;
};

const TextEntity kTextEntity{kTextLayout, kModeText, OVK_ITEM_TEXT, TextEntity::kOwnerOfText};
const TextEntity kMTextEntity{kMTextLayout, kModeMText, OVK_ITEM_MTEXT, TextEntity::kOwnerOfMText};
const TextEntity kToleranceEntity{kToleranceLayout, kModeAttribute, OVK_ITEM_TOLERANCE, TextEntity::kNoOwner};

int decode_text_entity(Object& o, const TextEntity& kind) {
  EntityPrefix p;
  if (!read_entity_prefix(o, p)) return OVK_OK;
  FieldValues f;
  ObjectTexts texts(o);
  read_object_fields(o, kind.layout, f, texts);
  HandleRef first;
  HandleRef layer;
  if (kind.owner == TextEntity::kNoOwner) {
    layer = read_to_code5(o);
  } else {
    first = read_handle(o);
    layer = first.code == 5 ? first : read_to_code5(o);
  }
  TextItem* t;
  if (int rc = store_text(o, texts[kTextValue], kind.mode, t); rc != OVK_OK || t == nullptr) return rc;
  t->item_kind = kind.item_kind;
  t->entity_mode = entity_mode(p);
  t->x = f.x();
  t->y = f.y();
  t->z = f.z();
  t->handle = p.handle;
  if (kind.owner != TextEntity::kNoOwner) take_owner(*t, p, first, kind.owner == TextEntity::kOwnerOfMText);
  t->layer = layer.value;
  return OVK_OK;
}

int decode_attribute(Object& o, bool definition) {
  EntityPrefix p;
  if (!read_entity_prefix(o, p)) return OVK_OK;
  FieldValues f;
  ObjectTexts texts(o);
  read_object_fields(o, definition ? kAttributeDefinitionLayout : kAttributeLayout, f, texts);
  const std::string& value = texts[kTextValue];
  const std::string& tag = texts[kTextTag];
  const uint32_t flags = f.whole[kSlotAttributeFlags];
  const double x = f.x(), y = f.y();
  HandleRef first = read_handle(o);
  HandleRef layer = first.code == 5 ? first : read_to_code5(o);
  // An invisible or constant attribute, or one without a value, shows its tag.
  bool holds_tag = flags != 0 || value.empty();
  TextItem* t;
  if (int rc = store_text(o, holds_tag ? tag : value, kModeAttribute, t); rc != OVK_OK || t == nullptr) return rc;
  t->attribute = 1;
  t->item_kind = definition ? OVK_ITEM_ATTDEF : OVK_ITEM_ATTRIBUTE;
  t->entity_mode = entity_mode(p);
  if (o.options->keep_tags && !tag.empty() && o.tables->pool.size() + tag.size() <= UINT32_MAX) {
    t->tag_offset = static_cast<uint32_t>(o.tables->pool.size());
    t->tag_length = static_cast<uint32_t>(tag.size());
    o.tables->pool.append(tag);
  }
  t->x = x;
  t->y = y;
  t->handle = p.handle;
  take_owner(*t, p, first, false);
  t->layer = layer.value;
  if (holds_tag) {
    t->tag = 1;
    t->state = definition ? 1 : -1;
  }
  return OVK_OK;
}


// The head of a block reference (or of a table, which opens like one): where it stands and its
// fields up to the attributes flag, which `f` keeps.
InsertRecord read_reference_head(Object& o, const EntityPrefix& p, FieldValues& f) {
  InsertRecord r;
  r.handle = p.handle;
  r.entity_mode = entity_mode(p);
  r.file_offset = o.file_offset;
  read_fields(o.c, kInsertLayout, kVersion, f, nullptr);
  r.x = f.x();
  r.y = f.y();
  r.z = f.z();
  r.sx = f.number[kSlotScaleX];
  r.sy = f.number[kSlotScaleY];
  r.sz = f.number[kSlotScaleZ];
  return r;
}

int decode_insert(Object& o) {
  EntityPrefix p;
  if (!read_entity_prefix(o, p)) return OVK_OK;
  FieldValues f;
  InsertRecord r = read_reference_head(o, p, f);
  // Without the common data the handles cannot be told apart: the reference is given up.
  if (!p.complete) return OVK_OK;
  r.owned_by_code3 = p.common.mode != 0 ? 1 : 0;  // a reference of model or paper space
  r.layer = read_common_handles(o, p, &r.owner).value;
  const HandleRef block = read_handle(o);
  if (block.code != 5 || o.c.overran()) return OVK_OK;
  r.block = block.value;
  if (f.whole[kSlotHasAttributes]) {
    r.first_attribute = read_handle(o).value;
    r.last_attribute = read_handle(o).value;
  }
  o.tables->inserts.push_back(r);
  return OVK_OK;
}

// A table opens like a block reference; its anonymous block holds the cell texts. Its own data
// follow, so its handles are found by the data's bit size.
int decode_table(Object& o) {
  EntityPrefix p;
  if (!read_entity_prefix(o, p) || !p.complete || p.common.bit_size >= o.end_bit()) return OVK_OK;
  FieldValues f;
  InsertRecord r = read_reference_head(o, p, f);
  r.owned_by_code3 = p.common.mode != 0 ? 1 : 0;
  r.is_table = 1;
  o.c.seek_bit(p.common.bit_size);
  r.layer = read_common_handles(o, p, &r.owner).value;
  const HandleRef block = read_handle(o);
  if (block.code != 5 || o.c.overran()) return OVK_OK;
  r.block = block.value;
  o.tables->inserts.push_back(r);
  return OVK_OK;
}

// A multileader: its label, a multi-line text, at the label's place.
int decode_multileader(Object& o) {
  EntityPrefix p;
  if (!read_entity_prefix(o, p) || !p.complete || p.common.bit_size >= o.end_bit()) return OVK_OK;
  ObjectTexts texts(o);
  MultileaderPlace at;
  if (int rc = read_multileader(o.c, kVersion, p.common.bit_size, o.size, texts, at); rc != OVK_OK || !at.found)
    return rc;
  o.c.seek_bit(p.common.bit_size);
  const HandleRef layer = read_common_handles(o, p);
  TextItem* t;
  if (int rc = store_text(o, texts[kTextValue], kModeMText, t); rc != OVK_OK || t == nullptr) return rc;
  t->item_kind = OVK_ITEM_MULTILEADER;
  t->entity_mode = entity_mode(p);
  t->x = at.x;
  t->y = at.y;
  t->z = at.z;
  t->handle = p.handle;
  t->layer = layer.value;
  return OVK_OK;
}

void decode_boundary(Object& o, std::vector<BlockBoundary>& list) {
  BlockBoundary b;
  b.handle = o.c.read_handle().value;
  b.offset = o.file_offset;
  list.push_back(b);
}

// `class_based`: an arc-length or large radial dimension, whose own points are not read: its handles
// are found by the data's bit size.
int decode_dimension(Object& o, uint32_t type, bool class_based = false) {
  EntityPrefix p;
  if (!read_entity_prefix(o, p)) return OVK_OK;
  FieldValues f;
  ObjectTexts texts(o);
  read_object_fields(o, kDimensionLayout, f, texts);
  read_fields(o.c, dimension_points_layout(type), kVersion, f, nullptr);
  if (class_based) {
    if (!p.complete || p.common.bit_size >= o.end_bit()) return OVK_OK;
    o.c.seek_bit(p.common.bit_size);
  }
  DimensionRecord d;
  d.handle = p.handle;
  d.entity_mode = entity_mode(p);
  d.x = f.x();
  d.y = f.y();
  if ((type == kTypeDimLinear || type == kTypeDimAligned) && o.bytes_left() < 3) return OVK_OK;
  bool have_layer = false;
  while (!o.at_end()) {
    HandleRef h = read_handle(o);
    if (h.code != 5) continue;
    if (!have_layer) {
      d.layer = h.value;
      have_layer = true;
    }
    d.block = h.value;
  }
  d.index = static_cast<int32_t>(o.tables->dimensions.size());
  o.tables->dimensions.push_back(d);
  return OVK_OK;
}

bool name_is(const std::string& name, const char* upper) {
  if (name.size() != std::strlen(upper)) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    char ch = name[i];
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    if (ch != upper[i]) return false;
  }
  return true;
}

void take_paper_range(Tables& t, uint32_t own, HandleRange range) {
  if (t.paper_ranges.size() < Tables::kMaxPaperRanges) t.paper_ranges.push_back(range);
  // The first paper-space record is active; a later one with a smaller own handle takes over, and
  // from then on every later one does.
  if (!t.have_active_paper || t.paper_takeover || own < t.active_paper_owner) {
    if (t.have_active_paper) t.paper_takeover = true;
    t.have_active_paper = true;
    t.active_paper_owner = own;
    t.active_paper = range;
  }
}

int decode_block_header(Object& o) {
  ObjectPrefix p;
  read_object_prefix(o, p);
  FieldValues f;
  ObjectTexts texts(o);
  if (read_object_fields(o, kBlockHeaderLayout, f, texts) == kGiveUpObject) return OVK_OK;
  // The name: drawings of the R14 line store it with its terminating zero (13 bytes for
  // "*MODEL_SPACE"), those of R13 without; both are compared without the zero.
  const std::string& name = texts[kTextName];
  bool paper = false;
  if (name.size() == 12) {
    if (name_is(name, "*MODEL_SPACE")) return OVK_OK;
    paper = name_is(name, "*PAPER_SPACE");
  }
  BlockRecord b;
  b.handle = p.handle;
  b.anonymous = static_cast<uint8_t>(f.whole[kSlotAnonymous]);
  b.xref = static_cast<uint8_t>(f.whole[kSlotXref]);
  b.bx = f.number[kSlotBaseX];
  b.by = f.number[kSlotBaseY];
  b.bz = f.number[kSlotBaseZ];
  if (b.xref) {
    const std::string text = "Xref " + texts[kTextXrefPath];
    TextItem& t = o.tables->add_text(text.data(), text.size());
    t.kind = 1;
    t.item_kind = OVK_ITEM_XREF_PATH;
    t.handle = p.handle;
  }
  read_to_code5(o);
  uint32_t code3[2] = {0, 0};
  int n3 = 0;
  uint32_t code4[2] = {0, 0};
  int n4 = 0;
  while (n3 < 2) {
    if (o.at_end()) return OVK_OK;
    HandleRef h = read_handle(o);
    if (h.code == 5) return OVK_OK;
    if (h.code == 3) {
      code3[n3++] = h.value;
    } else if (h.code == 4) {
      code4[0] = code4[1];
      code4[1] = h.value;
      ++n4;
    }
  }
  b.block_entity = code3[0];
  b.endblk_entity = code3[1];
  if (n4 >= 2) {
    b.first_entity = code4[0];
    b.last_entity = code4[1];
  } else if (n4 == 1) {
    b.first_entity = b.last_entity = code4[1];
  }
  if (paper) {
    Tables& t = *o.tables;
    take_paper_range(t, p.handle, {b.first_entity, b.last_entity});
    // Paper space has no layout names before the 2000 format: its block record's name stands for it.
    if (o.options->keep_tags && t.paper_name_length == 0) t.keep(name, t.paper_name_offset, t.paper_name_length);
    return OVK_OK;
  }
  if (o.options->keep_tags) o.tables->keep(name, b.name_offset, b.name_length);
  o.tables->blocks.push_back(b);
  return OVK_OK;
}

int decode_layer(Object& o) {
  ObjectPrefix p;
  read_object_prefix(o, p);
  FieldValues f;
  ObjectTexts texts(o);
  read_object_fields(o, kLayerLayout, f, texts);
  LayerRecord l;
  l.handle = p.handle;
  l.frozen = static_cast<uint8_t>(f.whole[kSlotFrozen]);
  o.tables->layers.push_back(l);
  return OVK_OK;
}

int decode_dimstyle(Object& o) {
  ObjectPrefix p;
  read_object_prefix(o, p);
  if (!p.complete || p.bit_size >= o.end_bit()) return OVK_OK;
  // The style's many fixed values are passed over by jumping to the handle stream.
  o.c.seek_bit(p.bit_size);
  if (o.at_end()) return OVK_OK;
  read_handle(o);  // the style table
  while (!o.at_end()) {
    HandleRef h = read_handle(o);
    if (h.code == 5) break;
    if (h.code == 4) o.tables->dimstyle_refs.push_back(h.value);
  }
  return OVK_OK;
}

int decode_ole2frame(Object& o) {
  const ObjectPassOptions& opt = *o.options;
  if (o.size < kMinEmbeddedSize) return OVK_OK;
  if (!opt.embedded_wanted) return opt.embedded_refused ? OVK_ERR_OLE_OUT_OF_LIMIT : OVK_OK;
  EntityPrefix p;
  if (!read_entity_prefix(o, p)) return OVK_OK;
  o.c.skip_bs();  // flags
  uint32_t length = o.c.read_bl();
  uint64_t left = o.bytes_left();
  if (length == 0 || length > left) return OVK_OK;
  std::vector<uint8_t> bytes(length);
  for (uint8_t& b : bytes) b = o.c.read_rc();
  // The data open with a small header of the frame's placement; the compound document follows.
  static const uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  auto it = std::search(bytes.begin(), bytes.end(), kSignature, kSignature + 8);
  if (it == bytes.end()) return OVK_OK;
  EmbeddedObject e;
  e.data = &*it;
  e.length = static_cast<size_t>(bytes.end() - it);
  // The placement header begins with the frame's corner points.
  if (it - bytes.begin() >= 16) {
    std::memcpy(&e.x, bytes.data(), 8);
    std::memcpy(&e.y, bytes.data() + 8, 8);
  }
  return opt.on_embedded ? opt.on_embedded(e) : OVK_OK;
}

// The type: a BS; a full 16-bit form of 255 or less, or an 8-bit form of 0, is followed by the
// real type as a raw 16-bit value.
uint32_t read_type(BitCursor& c) {
  switch (c.read_bb()) {
    case 0: {
      uint32_t v = c.read_rs();
      return v <= 255 ? c.read_rs() : v;
    }
    case 1: {
      uint32_t v = c.read_rc();
      return v == 0 ? c.read_rs() : v;
    }
    case 2: return 0;
    default: return 256;
  }
}

// True when the bits of the current byte that follow the type are all zero.
bool rest_of_byte_clear(const BitCursor& c) {
  int n = c.pending_count();
  if (n == 0 || n == 8) return true;
  uint8_t b = c.byte_at(c.next_index() - 1);
  return (b & ((1u << n) - 1u)) == 0;
}

}  // namespace

int decode_object(const uint8_t* data, size_t length, uint32_t size, uint64_t file_offset,
                  const ObjectPassOptions& options, Tables& tables) {
  Object o;
  o.c.reset(data, length, size);
  o.size = size;
  o.file_offset = file_offset;
  o.options = &options;
  o.tables = &tables;
  uint32_t type = read_type(o.c);
  if (is_dimension_type(type)) return decode_dimension(o, type);
  switch (type) {
    case kTypeText: return decode_text_entity(o, kTextEntity);
    case kTypeAttrib:
    case kTypeAttdef:
      if (!rest_of_byte_clear(o.c)) return OVK_OK;
      return decode_attribute(o, type == kTypeAttdef);
    case kTypeBlock: decode_boundary(o, tables.block_starts); return OVK_OK;
    case kTypeEndblk: decode_boundary(o, tables.block_ends); return OVK_OK;
    case kTypeInsert: return decode_insert(o);
    case kTypeMText: return decode_text_entity(o, kMTextEntity);
    case kTypeTolerance: return decode_text_entity(o, kToleranceEntity);
    case kTypeBlockHeader: return decode_block_header(o);
    case kTypeLayer: return decode_layer(o);
    case kTypeDimStyle: return decode_dimstyle(o);
    case kTypeOle2Frame: return decode_ole2frame(o);
    default:
      if (options.classes.is_class_dimension(type)) return decode_dimension(o, type, true);
      if (options.classes.is_table(type)) return decode_table(o);
      if (options.classes.is_multileader(type)) return decode_multileader(o);
      return OVK_OK;  // no text and no structure the selection needs (LEADER included)
  }
}

int read_objects(std::span<const uint8_t> file, const std::vector<ObjectMapEntry>& map,
                 const ObjectPassOptions& options, Tables& tables) {
  const uint64_t file_size = file.size();
  uint32_t rounds = 0;
  // The objects of a drawing lie side by side, so decoding them all visits the file's bytes about
  // once. A map that sends the reader over the same bytes again and again (many entries naming one
  // large object) is damaged; the budget keeps such a file from taking quadratic time.
  const uint64_t budget = 2 * file_size + (1u << 20);
  uint64_t visited = 0;
  for (const ObjectMapEntry& entry : map) {
    if (options.loop_guard && ++rounds > OVK_LOOP_GUARD_ROUNDS) return OVK_ERR_MAX_LOOP;
    if (entry.offset >= file_size || file_size - entry.offset < 2) return OVK_ERR_CANT_READ;
    const size_t head_length = static_cast<size_t>(std::min<uint64_t>(4, file_size - entry.offset));
    size_t index = 0;
    ModularResult ms = read_ms(file.data() + entry.offset, head_length, index);
    if (index > head_length) return OVK_ERR_CANT_READ;
    const uint32_t size = ms.value;
    const uint64_t data_offset = static_cast<uint64_t>(entry.offset) + index;
    const uint64_t want = static_cast<uint64_t>(size) + 2;  // data and CRC
    if (size > kMaxObjectSize) return OVK_ERR_CANT_READ;
    if (data_offset + want > file_size) return OVK_ERR_CANT_READ;
    visited += want;
    if (visited > budget) return OVK_ERR_INVALID_DRAWING;
    // The cursor sees exactly the object and its CRC; reads past them yield zero bits.
    int rc = decode_object(file.data() + data_offset, static_cast<size_t>(want), size, entry.offset, options, tables);
    if (rc != OVK_OK) return rc;
  }
  return OVK_OK;
}

}  // namespace vx::dwg::r14
