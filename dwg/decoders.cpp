#include "dwg/decoders.h"

#include <cstring>

#include "dwg/multileader_decoder.h"
#include "dwg/object_fields.h"
#include "dwg/ole_object.h"
#include "dwg/r2018_attribute.h"
#include "dwg/text_value.h"

namespace vx::dwg {

namespace {

TextCleaner cleaner_for(const DwgContext& ctx) {
  TextCleaner c = ctx.text_cleaner();
  c.multibyte_escapes = true;
  return c;
}

// Objects whose text values sit just before the handle stream need 17 bits of room for the
// string-stream size and flag.
bool too_short(const FramedObject& o, bool text_kind) {
  int64_t b = static_cast<int64_t>(o.bit_size);
  if (text_kind) b -= 17;
  return b / 8 >= static_cast<int64_t>(o.size);
}

bool at_end(const DwgContext& ctx, const FramedObject& o) { return ctx.cursor.consumed() >= o.size; }

// Positions the cursor at the start of the string stream (2007 format on); false when the object
// has no room for one.
bool seek_string_stream(DwgContext& ctx, const FramedObject& o) {
  BitCursor& c = ctx.cursor;
  if (o.bit_size < 18) return false;
  uint64_t b = o.bit_size;
  c.seek_bit(b - 17);
  uint32_t d = c.read_rs();
  int64_t start;
  if (d & 0x8000) {
    if (b < 34) return false;
    c.seek_bit(b - 33);
    uint32_t hi = c.read_rs();
    uint64_t size = (d & 0x7FFF) | (static_cast<uint64_t>(hi) << 15);
    start = static_cast<int64_t>(b) - 33 - static_cast<int64_t>(size);
  } else {
    start = static_cast<int64_t>(b) - 17 - static_cast<int64_t>(d);
  }
  if (start < 0) return false;
  c.seek_bit(static_cast<uint64_t>(start));
  return true;
}

int add_text(DwgContext& ctx, std::vector<uint8_t>&& text, uint8_t kind, uint32_t item_kind, uint32_t handle,
             double x, double y, double z, bool utf16 = false) {
  auto& texts = ctx.tables.texts;
  TextItem t;
  t.text = std::move(text);
  t.utf16 = utf16;
  t.kind = kind;
  t.item_kind = static_cast<uint8_t>(item_kind);
  t.handle = handle;
  t.x = x;
  t.y = y;
  t.z = z;
  t.index = static_cast<int32_t>(texts.size());
  texts.push_back(std::move(t));
  return 0;
}

// Passes over the handles that follow the layer in the common entity handle data: linetype,
// material, plot style and visual styles, each present only when its flags say so.
void skip_handles_after_layer(DwgContext& ctx, const EntityPrefix& p) {
  const EntityCommon& e = p.common;
  int extra = (e.linetype_flags == 3) + (e.plotstyle_flags == 3) + (ctx.version >= 21 && e.material_flags == 3) +
              (ctx.version >= 24 ? e.visual_style_bits : 0);
  for (int i = 0; i < extra; ++i) ctx.cursor.skip_handle();
}

// Reads handles from the cursor up to and including the layer, the first hard pointer (for an
// entity with a colour-book colour the second: the colour's handle stands before the layer).
// Returns false when the object ends first.
bool skip_to_layer(DwgContext& ctx, const FramedObject& o, bool* saw_other = nullptr, bool colour_book = false) {
  int hard_before_layer = colour_book ? 1 : 0;
  while (!at_end(ctx, o)) {
    HandleRef h = ctx.cursor.read_handle();
    if (h.code == 5 && hard_before_layer-- == 0) return true;
    if (h.code != 5 && saw_other) *saw_other = true;
  }
  return false;
}

// The text values of one object as its decoder wants them: cleaned for their kind, kept raw, or
// passed over. Up to the 2004 format they are read where the layout has them; from 2007 on from the
// object's string stream, in the layout's order.
class ObjectTexts final : public TextFieldReader {
 public:
  enum Use : uint8_t { kPass, kRaw, kClean };
  struct Value {
    std::vector<uint8_t> bytes;
    bool wide = false;           // cleaned into UTF-16LE to keep a character
    bool zero_length = false;    // the value's length field said 0
    bool stopped_early = false;  // three zero bytes ended it
  };

  ObjectTexts(const DwgContext& ctx) : cleaner_(cleaner_for(ctx)), utf16_(ctx.utf16()) {}
  void want(uint8_t slot, Use use, TextMode mode = TextMode::kText) {
    use_[slot] = use;
    mode_[slot] = mode;
  }
  Value& operator[](uint8_t slot) { return values_[slot]; }
  bool any_stopped_early() const { return any_early_; }

  int text(BitCursor& c, uint8_t slot, const FieldValues&) override {
    Value& v = values_[slot];
    int rc = 0;
    if (use_[slot] == kClean) {
      BitCursor probe = c;
      v.zero_length = probe.read_bb() == 2;
      rc = read_text_value(c, cleaner_, mode_[slot], v.bytes, &v.wide);
    } else {
      read_raw_text(c, utf16_, use_[slot] == kRaw ? v.bytes : scratch_, v.stopped_early);
      any_early_ = any_early_ || v.stopped_early;
    }
    return rc;
  }

  // From the 2007 format on: reads the layout's texts from the string stream. False when the
  // object has none.
  bool read_string_stream(DwgContext& ctx, const FramedObject& o, FieldLayout layout, int& rc) {
    rc = 0;
    if (!seek_string_stream(ctx, o)) return false;
    uint8_t slots[16];
    const size_t n = text_slots(layout, static_cast<uint8_t>(ctx.version), slots, std::size(slots));
    for (size_t i = 0; i < n && rc == 0; ++i) rc = text(ctx.cursor, slots[i], kNoFieldValues);
    return true;
  }

 private:
  TextCleaner cleaner_;
  bool utf16_;
  Use use_[kTextOther + 1] = {};
  TextMode mode_[kTextOther + 1] = {};
  Value values_[kTextOther + 1];
  std::vector<uint8_t> scratch_;
  bool any_early_ = false;
};

// Reads an object's fields from the cursor on; the texts inline or, from the 2007 format on, from
// the string stream (`have_strings` false when it has none). 0 or the text cleaning's code.
int read_object_fields(DwgContext& ctx, const FramedObject& o, FieldLayout layout, FieldValues& fields,
                       ObjectTexts& texts, bool* have_strings = nullptr) {
  // The handles are found by the object's bit size: the fields after the last one kept are not read.
  const uint8_t version = static_cast<uint8_t>(ctx.version);
  constexpr FieldExtent kExtent = FieldExtent::kToLastKept;
  if (!ctx.utf16()) {
    if (have_strings) *have_strings = true;
    return read_fields(ctx.cursor, layout, version, fields, &texts, kExtent);
  }
  if (int rc = read_fields(ctx.cursor, layout, version, fields, nullptr, kExtent); rc != 0) return rc;
  int rc = 0;
  const bool found = texts.read_string_stream(ctx, o, layout, rc);
  if (have_strings) *have_strings = found;
  return rc;
}

// The entities whose one text value is their text: the fields they are read by, how the value is
// cleaned, what it is, and whether an empty one is dropped.
struct TextEntity {
  FieldLayout layout;
  TextMode mode;
  uint8_t kind;
  uint8_t item_kind;
  bool value_before_handles;  // the object needs room for a string-stream size before its handles
  bool drop_empty;
};

const TextEntity kTextEntity{kTextLayout, TextMode::kText, kKindText, OVK_ITEM_TEXT, true, false};
const TextEntity kMTextEntity{kMTextLayout, TextMode::kMText, kKindMText, OVK_ITEM_MTEXT, true, true};
const TextEntity kToleranceEntity{kToleranceLayout, TextMode::kAttribute, kKindOther, OVK_ITEM_TOLERANCE, false,
                                  false};

int decode_text_entity(DwgContext& ctx, const FramedObject& o, const TextEntity& entity) {
  if (too_short(o, entity.value_before_handles)) return 0;
  EntityPrefix p;
  read_entity_prefix(ctx, o, p);
  FieldValues f;
  ObjectTexts texts(ctx);
  texts.want(kTextValue, ObjectTexts::kClean, entity.mode);
  if (int rc = read_object_fields(ctx, o, entity.layout, f, texts); rc != 0) return rc;
  ObjectTexts::Value& value = texts[kTextValue];
  if (entity.drop_empty && value.bytes.empty()) return 0;
  return add_text(ctx, std::move(value.bytes), entity.kind, entity.item_kind, p.handle, f.x(), f.y(), f.z(),
                  value.wide);
}

int decode_attribute(DwgContext& ctx, const FramedObject& o, bool is_attrib) {
  if (too_short(o, true)) return 0;
  EntityPrefix p;
  read_entity_prefix(ctx, o, p);
  BitCursor& c = ctx.cursor;
  const FieldLayout layout = is_attrib ? kAttributeLayout : kAttributeDefinitionLayout;
  FieldValues f;
  ObjectTexts texts(ctx);
  texts.want(kTextValue, ObjectTexts::kClean, TextMode::kAttribute);
  texts.want(kTextTag, ObjectTexts::kClean, TextMode::kAttribute);
  std::vector<uint8_t> value, tag;
  bool value_wide = false, tag_wide = false;
  bool value_missing = false;
  bool have_strings = true;
  const auto take_single_line = [&] {
    value_missing = texts[kTextValue].zero_length;
    value = std::move(texts[kTextValue].bytes);
    value_wide = texts[kTextValue].wide;
    tag = std::move(texts[kTextTag].bytes);
    tag_wide = texts[kTextTag].wide;
  };
  int rc;
  if (ctx.version < 32) {
    if ((rc = read_object_fields(ctx, o, layout, f, texts, &have_strings)) != 0) return rc;
    take_single_line();
  } else {
    // A 2018 attribute says in its data whether its strings are those of a multi-line text.
    if ((rc = read_fields(c, layout, static_cast<uint8_t>(ctx.version), f, nullptr, FieldExtent::kToLastKept)) != 0)
      return rc;
    if (!is_multiline_attribute(static_cast<uint8_t>(f.whole[kSlotAttributeType]))) {
      have_strings = texts.read_string_stream(ctx, o, layout, rc);
      if (rc != 0) return rc;
      take_single_line();
    } else if ((have_strings = seek_string_stream(ctx, o))) {
      MultiLineStrings m;
      if ((rc = read_r2018_multiline_strings(c, o.bit_size, !is_attrib, cleaner_for(ctx), m)) != 0) return rc;
      value = std::move(m.value);
      value_wide = m.value_wide;
      value_missing = m.value_missing;
      tag = std::move(m.tag);
      tag_wide = m.tag_wide;
    }
  }
  if (!have_strings) value_missing = true;
  const double x = f.x(), y = f.y();
  TextItem t;
  if (is_attrib && !value_missing) {
    t.text = std::move(value);
    t.utf16 = value_wide;
    t.tag_text = false;
    t.tag = std::move(tag);
    t.tag_utf16 = tag_wide;
  } else {
    t.tag = tag;
    t.tag_utf16 = tag_wide;
    t.text = std::move(tag);
    t.utf16 = tag_wide;
    t.tag_text = true;
  }
  t.kind = kKindAttribute;
  t.item_kind = is_attrib ? OVK_ITEM_ATTRIBUTE : OVK_ITEM_ATTDEF;
  t.handle = p.handle;
  t.x = x;
  t.y = y;
  t.index = (is_attrib && value_missing) ? -1 : static_cast<int32_t>(ctx.tables.texts.size());
  // Handles before the layer that are not hard pointers belong to an owner (the block reference).
  c.seek_bit(o.bit_size);
  bool other = false;
  skip_to_layer(ctx, o, &other, p.common.colour_book);
  t.has_owner = other;
  ctx.tables.texts.push_back(std::move(t));
  return 0;
}

int decode_insert(DwgContext& ctx, const FramedObject& o) {
  if (too_short(o, false)) return 0;
  EntityPrefix p;
  read_entity_prefix(ctx, o, p);
  BitCursor& c = ctx.cursor;
  FieldValues f;
  read_fields(c, kInsertLayout, static_cast<uint8_t>(ctx.version), f, nullptr, FieldExtent::kToLastKept);
  InsertRecord r;
  r.handle = p.handle;
  r.x = f.x();
  r.y = f.y();
  r.z = f.z();
  r.scale_x = f.number[kSlotScaleX];
  r.scale_y = f.number[kSlotScaleY];
  r.scale_z = f.number[kSlotScaleZ];
  r.has_attributes = f.whole[kSlotHasAttributes] != 0;

  c.seek_bit(o.bit_size);
  if (!skip_to_layer(ctx, o, nullptr, p.common.colour_book)) return 0;
  skip_handles_after_layer(ctx, p);
  HandleRef block = c.read_handle();
  if (block.code != 5 || block.counter == 0) return 0;
  r.block_handle = block.value;
  if (ctx.version == 15) {
    r.attributes.is_range = true;
    if (r.has_attributes) {
      r.attributes.first = absolute_handle(c.read_handle(), r.handle);
      r.attributes.last = absolute_handle(c.read_handle(), r.handle);
    }
  } else {
    while (!at_end(ctx, o)) {
      HandleRef h = c.read_handle();
      if (h.code == 0 || h.code == 5) break;
      if (h.code == 3) r.attributes.list.push_back(h.value);
    }
    if (!r.attributes.list.empty()) r.attributes.list.pop_back();  // the SEQEND
  }
  ctx.tables.inserts.push_back(std::move(r));
  return 0;
}

ObjectPrefix read_object_prefix(DwgContext& ctx) {
  ObjectPrefix p;
  read_object_prefix(ctx.cursor, static_cast<uint8_t>(ctx.version), p);
  return p;
}

// The LAYOUT object of a model or paper-space block record: in its handle stream, after the control
// object, the reactors, the dictionary, (2000 format) a null pointer and the BLOCK entity, the owned
// entities, the ENDBLK entity and the references that place the block come as owners and soft
// pointers; the layout is the first hard pointer after them. 0 when there is none.
uint32_t read_layout_handle(DwgContext& ctx, const FramedObject& o, uint32_t reactors, bool no_dictionary) {
  BitCursor& c = ctx.cursor;
  c.seek_bit(o.bit_size);
  uint64_t skip = 1 + static_cast<uint64_t>(reactors) + (no_dictionary ? 0 : 1) + (ctx.version == 15 ? 1 : 0) + 1;
  for (uint64_t i = 0; i < skip && !at_end(ctx, o); ++i) c.skip_handle();
  while (!at_end(ctx, o)) {
    const HandleRef h = c.read_handle();
    if (h.code == 5) return h.value;
  }
  return 0;
}

// A LAYOUT object (read for the structured channel): its name follows the plot settings, whose
// fields differ between the 2000 and 2004 formats; from the 2007 format on the texts are in the
// string stream, the name the fifth of them.
int decode_layout(DwgContext& ctx, const FramedObject& o) {
  if (too_short(o, true)) return 0;
  LayoutRecord r;
  const ObjectPrefix prefix = read_object_prefix(ctx);
  if (prefix.damaged) return 0;
  r.handle = prefix.handle;
  FieldValues f;
  ObjectTexts texts(ctx);
  texts.want(kTextName, ObjectTexts::kRaw);
  bool have_strings = true;
  read_object_fields(ctx, o, kLayoutLayout, f, texts, &have_strings);
  // Up to the 2004 format the name itself must be whole; from 2007 on every string before it too,
  // or the string stream is out of step.
  const bool early = ctx.utf16() ? texts.any_stopped_early() : texts[kTextName].stopped_early;
  if (!have_strings || early || ctx.cursor.overran()) return 0;
  r.name = std::move(texts[kTextName].bytes);
  if (r.name.empty()) return 0;
  ctx.tables.layouts.push_back(std::move(r));
  return 0;
}

int decode_block_header(DwgContext& ctx, const FramedObject& o) {
  if (too_short(o, true)) return 0;
  BitCursor& c = ctx.cursor;
  BlockRecord r;
  // A damaged extended-data group: the fields go on from where it stopped.
  const ObjectPrefix prefix = read_object_prefix(ctx);
  r.handle = prefix.handle;
  const uint32_t reactors = prefix.reactors;
  const bool no_dictionary = prefix.no_dictionary;

  FieldValues f;
  ObjectTexts texts(ctx);
  texts.want(kTextName, ObjectTexts::kRaw);
  texts.want(kTextXrefPath, ObjectTexts::kRaw);
  read_object_fields(ctx, o, kBlockHeaderLayout, f, texts);
  std::vector<uint8_t>& name = texts[kTextName].bytes;
  const std::vector<uint8_t>& path = texts[kTextXrefPath].bytes;
  r.is_xref = f.whole[kSlotXref] != 0;
  r.is_overlaid = f.whole[kSlotOverlaid] != 0;
  r.base_x = f.number[kSlotBaseX];
  r.base_y = f.number[kSlotBaseY];
  r.base_z = f.number[kSlotBaseZ];
  const uint32_t owned = f.whole[kSlotOwnedCount];
  // Upper-cased ASCII name, one unit per character.
  std::string upper;
  size_t unit = ctx.utf16() ? 2 : 1;
  for (size_t i = 0; i + unit <= name.size(); i += unit) {
    uint32_t ch = name[i] | (unit == 2 ? (name[i + 1] << 8) : 0);
    if (ch == 0) break;  // some writers count a terminating zero in the length
    if (ch >= 'a' && ch <= 'z') ch -= 32;
    upper.push_back(ch < 0x80 ? static_cast<char>(ch) : '?');
  }
  r.is_model_space = upper == "*MODEL_SPACE";
  r.is_paper_space = upper.rfind("*PAPER_SPACE", 0) == 0;
  if (ctx.sink.items != nullptr && (r.is_model_space || r.is_paper_space)) {
    SpaceRecord space;
    space.handle = r.handle;
    space.is_model_space = r.is_model_space;
    space.is_active_paper = upper == "*PAPER_SPACE";
    space.name = name;
    space.layout_handle = read_layout_handle(ctx, o, reactors, no_dictionary);
    ctx.tables.spaces.push_back(std::move(space));
  }

  size_t path_units = path.size() / unit;
  if (path_units >= 1 && path_units <= 124 && path.size() > name.size() && !r.is_model_space && !r.is_paper_space) {
    std::vector<uint8_t> text;
    for (char ch : std::string("Xref ")) {
      text.push_back(static_cast<uint8_t>(ch));
      if (unit == 2) text.push_back(0);
    }
    text.insert(text.end(), path.begin(), path.end());
    TextItem t;
    t.text = std::move(text);
    t.is_xref_path = true;
    t.item_kind = OVK_ITEM_XREF_PATH;
    t.block_handle = r.handle;
    t.handle = r.handle;
    t.kind = kKindOther;
    t.index = static_cast<int32_t>(ctx.tables.texts.size());
    ctx.tables.texts.push_back(std::move(t));
  }

  // Model space and paper space hold the drawing's own entities: they are not block definitions
  // that references place, so they never act as containers.
  if (r.is_model_space || r.is_paper_space) return 0;
  if (r.is_xref || r.is_overlaid) return 0;
  if (ctx.sink.items != nullptr) r.name = std::move(name);
  c.seek_bit(o.bit_size);
  if (ctx.version == 15) {
    // Control object, reactors, dictionary and a null hard pointer; then the BLOCK entity (hard
    // owner) and the first and last entity of the definition.
    if (!skip_to_layer(ctx, o)) return 0;
    r.entities.is_range = true;
    HandleRef h = c.read_handle();
    if (h.code == 3) h = c.read_handle();
    if (h.code != 3 && h.code != 5 && h.counter != 0) r.entities.first = absolute_handle(h, r.handle);
    h = c.read_handle();
    if (h.code != 3 && h.code != 5 && h.counter != 0) r.entities.last = absolute_handle(h, r.handle);
    if (r.entities.first == kNoHandle && r.entities.last == kNoHandle) return 0;
  } else {
    // Control object, reactors and (unless missing) the dictionary; then the BLOCK entity and the
    // owned entities, all hard owners.
    uint64_t skip = 1 + static_cast<uint64_t>(reactors) + (no_dictionary ? 0 : 1);
    for (uint64_t i = 0; i < skip && !at_end(ctx, o); ++i) c.skip_handle();
    c.skip_handle();  // the BLOCK entity
    // Owned entities are hard owners; the soft pointers to the references that place the block
    // follow them, so the run also ends at the first handle of another code.
    for (uint32_t i = 0; i < owned && !at_end(ctx, o); ++i) {
      HandleRef h = c.read_handle();
      if (h.code != 3) break;
      r.entities.list.push_back(h.value);
    }
    if (r.entities.list.empty()) return 0;
  }
  ctx.tables.blocks.push_back(std::move(r));
  return 0;
}

int decode_dimension(DwgContext& ctx, const FramedObject& o, bool class_based) {
  if (too_short(o, false)) return 0;
  EntityPrefix p;
  read_entity_prefix(ctx, o, p);
  BitCursor& c = ctx.cursor;
  const uint8_t version = static_cast<uint8_t>(ctx.version);
  FieldValues f;
  ObjectTexts texts(ctx);
  read_fields(c, kDimensionLayout, version, f, ctx.utf16() ? nullptr : &texts);
  read_fields(c, dimension_points_layout(o.type), version, f, nullptr);
  DimensionRecord r;
  r.handle = p.handle;
  r.text_x = f.x();
  r.text_y = f.y();
  r.elevation = f.z();
  if ((o.type == kTypeDimLinear || o.type == kTypeDimAligned) && (o.size < c.consumed() + 3)) return 0;

  c.seek_bit(o.bit_size);
  // Layer, then (after the optional linetype and plot-style handles) the dimension style and the
  // anonymous block that holds the displayed text.
  const int layer_at = p.common.colour_book ? 2 : 1;  // a colour-book colour's handle comes first
  int hard = 0;
  uint32_t last_hard = 0;
  while (!at_end(ctx, o) && hard < layer_at + 2) {
    HandleRef h = class_based ? c.read_handle_lenient() : c.read_handle();
    if (h.code == 5) {
      ++hard;
      last_hard = h.value;
      if (hard == layer_at) skip_handles_after_layer(ctx, p);
    }
  }
  r.block_handle = last_hard;
  r.index = static_cast<int32_t>(ctx.tables.dimensions.size());
  ctx.tables.dimensions.push_back(r);
  return 0;
}

}  // namespace

void read_entity_prefix(DwgContext& ctx, const FramedObject& o, EntityPrefix& p) {
  ctx.cursor.seek_bit(o.after_type);
  read_entity_prefix(ctx.cursor, static_cast<uint8_t>(ctx.version), p);
}

namespace {

int decode_object_data(DwgContext& ctx, const FramedObject& o) {
  if (is_dimension_type(o.type)) return decode_dimension(ctx, o, false);
  switch (o.type) {
    case kTypeText: return decode_text_entity(ctx, o, kTextEntity);
    case kTypeAttrib: return decode_attribute(ctx, o, true);
    case kTypeAttdef: return decode_attribute(ctx, o, false);
    case kTypeInsert: return decode_insert(ctx, o);
    case kTypeMText: return decode_text_entity(ctx, o, kMTextEntity);
    case kTypeTolerance: return decode_text_entity(ctx, o, kToleranceEntity);
    case kTypeBlockHeader: return decode_block_header(ctx, o);
    case kTypeOle2Frame: return decode_ole_frame(ctx, o);
    default: break;
  }
  if (o.type >= 500) {
    if ((ctx.classes.arc_dimension && o.type == ctx.classes.arc_dimension_class) ||
        (ctx.classes.radial_large && o.type == ctx.classes.radial_large_class))
      return decode_dimension(ctx, o, true);
  }
  if (o.type >= 500 && ctx.classes.multileader && o.type == ctx.classes.multileader_class)
    return decode_multileader(ctx, o);
  if (ctx.sink.items != nullptr &&
      (o.type == kTypeLayout || (o.type >= 500 && ctx.classes.layout && o.type == ctx.classes.layout_class)))
    return decode_layout(ctx, o);
  // A 2004-format table opens like a block reference: its anonymous block holds the cell texts.
  if (ctx.version <= 18 && o.type >= 500 && ctx.classes.table && o.type == ctx.classes.table_class) {
    const size_t before = ctx.tables.inserts.size();
    const int rc = decode_insert(ctx, o);
    if (ctx.tables.inserts.size() > before) ctx.tables.inserts.back().is_table = true;
    return rc;
  }
  return 0;
}

// Where the entity just decoded stands: its entity mode, and for mode 0 its owner, the first
// handle of its handle stream.
EntitySpace read_space(DwgContext& ctx, const FramedObject& o) {
  EntityPrefix p;
  read_entity_prefix(ctx, o, p);
  EntitySpace space;
  space.mode = p.common.mode;
  if (space.mode == 0) {
    ctx.cursor.seek_bit(o.bit_size);
    space.owner = absolute_handle(ctx.cursor.read_handle(), p.handle);
  }
  return space;
}

}  // namespace

int decode_object(DwgContext& ctx, const FramedObject& o) {
  DrawingTables& t = ctx.tables;
  const size_t texts = t.texts.size(), inserts = t.inserts.size(), dimensions = t.dimensions.size();
  const int rc = decode_object_data(ctx, o);
  // The structured channel names each text's layout: the entities that made records say where
  // they stand (the block header's xref path is no entity).
  if (ctx.sink.items == nullptr || o.type == kTypeBlockHeader) return rc;
  if (t.texts.size() == texts && t.inserts.size() == inserts && t.dimensions.size() == dimensions) return rc;
  const EntitySpace space = read_space(ctx, o);
  for (size_t i = texts; i < t.texts.size(); ++i) t.texts[i].space = space;
  for (size_t i = inserts; i < t.inserts.size(); ++i) t.inserts[i].space = space;
  for (size_t i = dimensions; i < t.dimensions.size(); ++i) t.dimensions[i].space = space;
  return rc;
}

}  // namespace vx::dwg
