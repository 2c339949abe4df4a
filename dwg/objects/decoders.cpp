#include "dwg/objects/decoders.h"

#include <cstring>
#include <type_traits>

#include "dwg/objects/handle_walk.h"
#include "dwg/objects/multileader_decoder.h"
#include "dwg/objects/object_fields.h"
#include "dwg/objects/ole_object.h"
#include "dwg/objects/r2018_attribute.h"
#include "dwg/objects/text_value.h"

namespace vx::dwg {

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

ObjectPrefix read_object_head(DwgContext& ctx, FramedObject& o) {
  ObjectPrefix p;
  ctx.cursor.seek_bit(o.after_type);
  read_object_prefix(ctx.cursor, ctx.version, p);
  if (r13_line(ctx.version)) o.bit_size = p.complete ? p.bit_size : 0;
  return p;
}

namespace {

// Objects whose text values sit just before the handle stream need 17 bits of room for the
// string-stream size and flag.
bool too_short(const FramedObject& o, bool text_kind) {
  int64_t b = static_cast<int64_t>(o.bit_size);
  if (text_kind) b -= 17;
  return b / 8 >= static_cast<int64_t>(o.size);
}

void add_text(DwgContext& ctx, TextItem&& t) {
  t.index = static_cast<int32_t>(ctx.tables.texts.size());
  ctx.tables.texts.push_back(std::move(t));
}

// Walks an object's handle stream from its start.
void walk(DwgContext& ctx, const FramedObject& o, HandleWalk steps, const WalkFlags& flags, HandleValues& out) {
  ctx.cursor.seek_bit(o.bit_size);
  walk_handles(ctx.cursor, o.size, steps, ctx.version, flags, out);
}

// The owner (of an entity of mode 0) and the layer of an entity: the common part of its handle
// stream.
void read_owner_and_layer(DwgContext& ctx, const FramedObject& o, const EntityPrefix& p, TextItem& t) {
  HandleValues h;
  walk(ctx, o, kEntityCommonWalk, walk_flags(p), h);
  t.layer = h.found[kHandleLayer] ? h.value(kHandleLayer) : 0;
  t.owner = h.found[kHandleOwner] ? absolute_handle(h.slot[kHandleOwner], p.handle) : 0;
  t.dictionary = h.found[kHandleDictionary] ? h.value(kHandleDictionary) : 0;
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

  // The values take the context's buffers for the object's time, with the room they have grown.
  explicit ObjectTexts(DwgContext& ctx)
      : buffers_(ctx.text_values), cleaner_(ctx.text_cleaner()), rule_(text_rule(ctx.version)) {
    static_assert(kTextOther + 1 <= std::extent_v<decltype(DwgContext::text_values)>);
    for (size_t i = 0; i < std::size(values_); ++i) {
      values_[i].bytes.swap(buffers_[i]);
      values_[i].bytes.clear();
    }
  }
  ~ObjectTexts() {
    for (size_t i = 0; i < std::size(values_); ++i) buffers_[i].swap(values_[i].bytes);
  }
  ObjectTexts(const ObjectTexts&) = delete;
  ObjectTexts& operator=(const ObjectTexts&) = delete;
  void want(uint8_t slot, Use use, TextMode mode = TextMode::kText) {
    use_[slot] = use;
    mode_[slot] = mode;
  }
  Value& operator[](uint8_t slot) { return values_[slot]; }
  bool any_stopped_early() const { return any_early_; }

  Status text(BitCursor& c, uint8_t slot, const FieldValues&) override {
    Value& v = values_[slot];
    if (use_[slot] == kClean) {
      BitCursor probe = c;
      v.zero_length = probe.read_bb() == 2;
      return read_text_value(c, rule_, cleaner_, mode_[slot], v.bytes, &v.wide);
    }
    read_raw_text(c, rule_, use_[slot] == kRaw ? v.bytes : scratch_, v.stopped_early);
    any_early_ = any_early_ || v.stopped_early;
    return OVK_OK;
  }

  // From the 2007 format on: reads the layout's texts from the string stream. False when the
  // object has none.
  bool read_string_stream(DwgContext& ctx, const FramedObject& o, FieldLayout layout, Status& status) {
    status = OVK_OK;
    if (!seek_string_stream(ctx, o)) return false;
    uint8_t slots[16];
    const size_t n = text_slots(layout, ctx.version, slots, std::size(slots));
    for (size_t i = 0; i < n && status.ok(); ++i) status = text(ctx.cursor, slots[i], kNoFieldValues);
    return true;
  }

 private:
  std::vector<uint8_t> (&buffers_)[8];
  TextCleaner cleaner_;
  TextRule rule_;
  Use use_[kTextOther + 1] = {};
  TextMode mode_[kTextOther + 1] = {};
  Value values_[kTextOther + 1];
  std::vector<uint8_t> scratch_;
  bool any_early_ = false;
};

// Reads an object's fields from the cursor on; the texts inline or, from the 2007 format on, from
// the string stream (`have_strings` false when it has none). OK or the text cleaning's failure.
Status read_object_fields(DwgContext& ctx, const FramedObject& o, FieldLayout layout, FieldValues& fields,
                          ObjectTexts& texts, bool* have_strings = nullptr) {
  // The handles are found by the object's bit size: the fields after the last one kept are not read.
  constexpr FieldExtent kExtent = FieldExtent::kToLastKept;
  if (!ctx.utf16()) {
    if (have_strings) *have_strings = true;
    return read_fields(ctx.cursor, layout, ctx.version, fields, &texts, kExtent);
  }
  if (Status s = read_fields(ctx.cursor, layout, ctx.version, fields, nullptr, kExtent); s.failed()) return s;
  Status s;
  const bool found = texts.read_string_stream(ctx, o, layout, s);
  if (have_strings) *have_strings = found;
  return s;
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

Status decode_text_entity(DwgContext& ctx, FramedObject& o, const TextEntity& entity) {
  EntityPrefix p;
  if (!read_entity_head(ctx, o, p) || too_short(o, entity.value_before_handles)) return OVK_OK;
  FieldValues f;
  ObjectTexts texts(ctx);
  texts.want(kTextValue, ObjectTexts::kClean, entity.mode);
  if (Status s = read_object_fields(ctx, o, entity.layout, f, texts); s.failed()) return s;
  ObjectTexts::Value& value = texts[kTextValue];
  if (entity.drop_empty && value.bytes.empty()) return OVK_OK;
  TextItem t;
  t.text = ctx.tables.text_bytes.keep(value.bytes);
  t.utf16 = value.wide;
  t.kind = entity.kind;
  t.item_kind = entity.item_kind;
  t.handle = p.handle;
  t.x = f.x();
  t.y = f.y();
  t.z = f.z();
  read_owner_and_layer(ctx, o, p, t);
  add_text(ctx, std::move(t));
  return OVK_OK;
}

Status decode_attribute(DwgContext& ctx, FramedObject& o, bool is_attrib) {
  EntityPrefix p;
  if (!read_entity_head(ctx, o, p) || too_short(o, true)) return OVK_OK;
  BitCursor& c = ctx.cursor;
  const FieldLayout layout = is_attrib ? kAttributeLayout : kAttributeDefinitionLayout;
  FieldValues f;
  ObjectTexts texts(ctx);
  texts.want(kTextValue, ObjectTexts::kClean, TextMode::kAttribute);
  texts.want(kTextTag, ObjectTexts::kClean, TextMode::kAttribute);
  // The values stay where they were read (the object's buffers, or the multi-line strings) until
  // the store keeps them.
  const std::vector<uint8_t>* value = &texts[kTextValue].bytes;
  const std::vector<uint8_t>* tag = &texts[kTextTag].bytes;
  MultiLineStrings m;
  bool value_wide = false, tag_wide = false;
  bool value_missing = false;
  bool have_strings = true;
  uint8_t flags = 0;
  const auto take_single_line = [&] {
    value_missing = texts[kTextValue].zero_length;
    value_wide = texts[kTextValue].wide;
    tag_wide = texts[kTextTag].wide;
  };
  if (ctx.version < DwgVersion::kR2018) {
    if (Status s = read_object_fields(ctx, o, layout, f, texts, &have_strings); s.failed()) return s;
    take_single_line();
    flags = static_cast<uint8_t>(f.whole[kSlotAttributeFlags]);
  } else {
    // A 2018 attribute says in its data whether its strings are those of a multi-line text.
    if (Status s = read_fields(c, layout, ctx.version, f, nullptr, FieldExtent::kToLastKept); s.failed()) return s;
    if (!is_multiline_attribute(static_cast<uint8_t>(f.whole[kSlotAttributeType]))) {
      Status s;
      have_strings = texts.read_string_stream(ctx, o, layout, s);
      if (s.failed()) return s;
      take_single_line();
      flags = static_cast<uint8_t>(f.whole[kSlotAttributeFlags]);
    } else if ((have_strings = seek_string_stream(ctx, o))) {
      // The flags of a multi-line attribute follow its embedded text's fields, which are not read:
      // it counts as visible.
      if (Status s = read_r2018_multiline_strings(c, o.bit_size, !is_attrib, ctx.text_cleaner(), m); s.failed())
        return s;
      value = &m.value;
      value_wide = m.value_wide;
      value_missing = m.value_missing;
      tag = &m.tag;
      tag_wide = m.tag_wide;
    }
  }
  if (!have_strings) value_missing = true;
  TextItem t;
  TextStore& store = ctx.tables.text_bytes;
  if (is_attrib && !value_missing) {
    t.text = store.keep(*value);
    t.utf16 = value_wide;
    t.tag_text = false;
    t.tag = store.keep(*tag);
    t.tag_utf16 = tag_wide;
  } else {
    // The tag stands for the text too: both views show the same bytes.
    t.tag = store.keep(*tag);
    t.tag_utf16 = tag_wide;
    t.text = t.tag;
    t.utf16 = tag_wide;
    t.tag_text = true;
    if (!is_attrib && !value_missing) {
      t.default_value = store.keep(*value);
      t.default_utf16 = value_wide;
    }
  }
  t.attribute_flags = flags;
  t.kind = kKindAttribute;
  t.item_kind = is_attrib ? OVK_ITEM_ATTRIBUTE : OVK_ITEM_ATTDEF;
  t.handle = p.handle;
  t.x = f.x();
  t.y = f.y();
  // An attribute owned by a reference, or a definition owned by a block, has entity mode 0.
  t.has_owner = p.common.mode == 0;
  read_owner_and_layer(ctx, o, p, t);
  t.index = (is_attrib && value_missing) ? -1 : static_cast<int32_t>(ctx.tables.texts.size());
  ctx.tables.texts.push_back(std::move(t));
  return OVK_OK;
}

// A block reference, or a table (`table`), which opens like one in every version: its anonymous
// block holds the cell texts.
Status decode_insert(DwgContext& ctx, FramedObject& o, bool table = false) {
  EntityPrefix p;
  if (!read_entity_head(ctx, o, p) || too_short(o, false)) return OVK_OK;
  FieldValues f;
  if (Status s = read_fields(ctx.cursor, kInsertLayout, ctx.version, f, nullptr, FieldExtent::kToLastKept); s.failed())
    return s;
  InsertRecord r;
  r.handle = p.handle;
  r.x = f.x();
  r.y = f.y();
  r.z = f.z();
  r.scale_x = f.number[kSlotScaleX];
  r.scale_y = f.number[kSlotScaleY];
  r.scale_z = f.number[kSlotScaleZ];
  r.has_attributes = f.whole[kSlotHasAttributes] != 0;
  r.is_table = table;

  WalkFlags flags = walk_flags(p);
  flags.has_attributes = r.has_attributes;
  HandleValues h;
  walk(ctx, o, kInsertWalk, flags, h);
  const HandleRef& block = h.slot[kHandleBlock];
  if (!h.found[kHandleBlock] || block.code != 5 || block.counter == 0) return OVK_OK;
  r.block_handle = block.value;
  r.layer = h.value(kHandleLayer);
  r.owner = h.found[kHandleOwner] ? absolute_handle(h.slot[kHandleOwner], r.handle) : 0;
  if (ctx.version <= DwgVersion::kR2000) {
    r.attributes.is_range = true;
    if (h.found[kHandleFirst]) r.attributes.first = absolute_handle(h.slot[kHandleFirst], r.handle);
    if (h.found[kHandleLast]) r.attributes.last = absolute_handle(h.slot[kHandleLast], r.handle);
  } else {
    r.attributes.list = std::move(h.list);
  }
  ctx.tables.inserts.push_back(std::move(r));
  return OVK_OK;
}

// A LAYOUT object (read for the structured channel): its name follows the plot settings, whose
// fields differ between the 2000 and 2004 formats; from the 2007 format on the texts are in the
// string stream, the name the fifth of them.
Status decode_layout(DwgContext& ctx, FramedObject& o) {
  if (too_short(o, true)) return OVK_OK;
  LayoutRecord r;
  const ObjectPrefix prefix = read_object_head(ctx, o);
  if (prefix.damaged) return OVK_OK;
  r.handle = prefix.handle;
  FieldValues f;
  ObjectTexts texts(ctx);
  texts.want(kTextName, ObjectTexts::kRaw);
  bool have_strings = true;
  if (Status s = read_object_fields(ctx, o, kLayoutLayout, f, texts, &have_strings); s.failed()) return s;
  // Up to the 2004 format the name itself must be whole; from 2007 on every string before it too,
  // or the string stream is out of step.
  const bool early = ctx.utf16() ? texts.any_stopped_early() : texts[kTextName].stopped_early;
  if (!have_strings || early || ctx.cursor.overran()) return OVK_OK;
  r.name = std::move(texts[kTextName].bytes);
  if (r.name.empty()) return OVK_OK;
  ctx.tables.layouts.push_back(std::move(r));
  return OVK_OK;
}

Status decode_layer(DwgContext& ctx, FramedObject& o) {
  const ObjectPrefix prefix = read_object_head(ctx, o);
  if (!prefix.complete) return OVK_OK;
  FieldValues f;
  ObjectTexts texts(ctx);
  if (Status s = read_fields(ctx.cursor, kLayerLayout, ctx.version, f, ctx.utf16() ? nullptr : &texts,
                             FieldExtent::kToLastKept);
      s.failed())
    return s;
  if (ctx.cursor.overran()) return OVK_OK;
  LayerRecord l;
  l.handle = prefix.handle;
  l.frozen = r13_line(ctx.version) ? f.whole[kSlotFrozen] != 0 : (f.whole[kSlotLayerFlags] & 1) != 0;
  ctx.tables.layers.push_back(l);
  return OVK_OK;
}

// The block record's name, upper-cased ASCII, one unit per character.
std::string upper_name(const std::vector<uint8_t>& name, size_t unit) {
  std::string upper;
  for (size_t i = 0; i + unit <= name.size(); i += unit) {
    uint32_t ch = name[i] | (unit == 2 ? (name[i + 1] << 8) : 0);
    if (ch == 0) break;  // some writers count a terminating zero in the length
    if (ch >= 'a' && ch <= 'z') ch -= 32;
    upper.push_back(ch < 0x80 ? static_cast<char>(ch) : '?');
  }
  return upper;
}

Status decode_block_header(DwgContext& ctx, FramedObject& o) {
  // A damaged extended-data group: the fields go on from where it stopped.
  const ObjectPrefix prefix = read_object_head(ctx, o);
  if (r13_line(ctx.version) && !prefix.complete) return OVK_OK;
  if (too_short(o, true)) return OVK_OK;
  BlockRecord r;
  r.handle = prefix.handle;

  FieldValues f;
  ObjectTexts texts(ctx);
  texts.want(kTextName, ObjectTexts::kRaw);
  texts.want(kTextXrefPath, ObjectTexts::kRaw);
  if (Status s = read_object_fields(ctx, o, kBlockHeaderLayout, f, texts); s.failed()) return s;
  std::vector<uint8_t>& name = texts[kTextName].bytes;
  const std::vector<uint8_t>& path = texts[kTextXrefPath].bytes;
  r.is_xref = f.whole[kSlotXref] != 0;
  r.is_overlaid = f.whole[kSlotOverlaid] != 0;
  r.base_x = f.number[kSlotBaseX];
  r.base_y = f.number[kSlotBaseY];
  r.base_z = f.number[kSlotBaseZ];
  const size_t unit = ctx.utf16() ? 2 : 1;
  const std::string upper = upper_name(name, unit);
  r.is_model_space = upper == "*MODEL_SPACE";
  r.is_paper_space = upper.rfind("*PAPER_SPACE", 0) == 0;
  WalkFlags flags = walk_flags(prefix);
  if (ctx.sink.items != nullptr && (r.is_model_space || r.is_paper_space)) {
    SpaceRecord space;
    space.handle = r.handle;
    space.is_model_space = r.is_model_space;
    space.is_active_paper = upper == "*PAPER_SPACE";
    space.name = name;
    HandleValues h;
    walk(ctx, o, kBlockLayoutWalk, flags, h);
    space.layout_handle = h.found[kHandleLayout] ? h.value(kHandleLayout) : 0;
    ctx.tables.spaces.push_back(std::move(space));
  }

  size_t path_units = path.size() / unit;
  if (path_units >= 1 && path_units <= 124 && path.size() > name.size() && !r.is_model_space && !r.is_paper_space) {
    TextItem t;
    std::vector<uint8_t> prefix;
    for (char ch : std::string("Xref ")) {
      prefix.push_back(static_cast<uint8_t>(ch));
      if (unit == 2) prefix.push_back(0);
    }
    t.text = ctx.tables.text_bytes.keep_joined(prefix, path);
    t.is_xref_path = true;
    t.item_kind = OVK_ITEM_XREF_PATH;
    t.block_handle = r.handle;
    t.handle = r.handle;
    t.kind = kKindOther;
    add_text(ctx, std::move(t));
  }

  // Model space and paper space hold the drawing's own entities: they are not block definitions
  // that references place, so they never act as containers.
  if (r.is_model_space || r.is_paper_space) return OVK_OK;
  if (r.is_xref || r.is_overlaid) return OVK_OK;
  if (ctx.sink.items != nullptr) r.name = std::move(name);
  flags.owned = f.whole[kSlotOwnedCount];
  HandleValues h;
  walk(ctx, o, kBlockEntitiesWalk, flags, h);
  if (ctx.version <= DwgVersion::kR2000) {
    r.entities.is_range = true;
    if (h.found[kHandleFirst]) r.entities.first = absolute_handle(h.slot[kHandleFirst], r.handle);
    if (h.found[kHandleLast]) r.entities.last = absolute_handle(h.slot[kHandleLast], r.handle);
    if (r.entities.first == kNoHandle && r.entities.last == kNoHandle) return OVK_OK;
  } else {
    r.entities.list = std::move(h.list);
    if (r.entities.list.empty()) return OVK_OK;
  }
  ctx.tables.blocks.push_back(std::move(r));
  return OVK_OK;
}

Status decode_dimension(DwgContext& ctx, FramedObject& o, bool class_based) {
  EntityPrefix p;
  if (!read_entity_head(ctx, o, p) || too_short(o, false)) return OVK_OK;
  BitCursor& c = ctx.cursor;
  FieldValues f;
  ObjectTexts texts(ctx);
  if (Status s = read_fields(c, kDimensionLayout, ctx.version, f, ctx.utf16() ? nullptr : &texts); s.failed())
    return s;
  if (Status s = read_fields(c, dimension_points_layout(o.type), ctx.version, f, nullptr); s.failed()) return s;
  DimensionRecord r;
  r.handle = p.handle;
  r.text_x = f.x();
  r.text_y = f.y();
  r.elevation = f.z();
  if ((o.type == kTypeDimLinear || o.type == kTypeDimAligned) && (o.size < c.consumed() + 3)) return OVK_OK;

  // Layer, then (after the optional linetype and plot-style handles) the dimension style and the
  // anonymous block that holds the displayed text.
  WalkFlags flags = walk_flags(p);
  flags.lenient = class_based;
  HandleValues h;
  walk(ctx, o, kDimensionWalk, flags, h);
  r.block_handle = h.found[kHandleBlock] ? h.value(kHandleBlock) : 0;
  r.layer = h.value(kHandleLayer);
  r.index = static_cast<int32_t>(ctx.tables.dimensions.size());
  ctx.tables.dimensions.push_back(r);
  return OVK_OK;
}

Status decode_object_data(DwgContext& ctx, FramedObject& o) {
  if (is_dimension_type(o.type)) return decode_dimension(ctx, o, false);
  switch (o.type) {
    case kTypeText: return decode_text_entity(ctx, o, kTextEntity);
    case kTypeAttrib: return decode_attribute(ctx, o, true);
    case kTypeAttdef: return decode_attribute(ctx, o, false);
    case kTypeInsert: return decode_insert(ctx, o);
    case kTypeMText: return decode_text_entity(ctx, o, kMTextEntity);
    case kTypeTolerance: return decode_text_entity(ctx, o, kToleranceEntity);
    case kTypeBlockHeader: return decode_block_header(ctx, o);
    case kTypeLayer: return decode_layer(ctx, o);
    case kTypeOle2Frame: return decode_ole_frame(ctx, o);
    default: break;
  }
  const ClassScan& classes = ctx.classes;
  if (classes.is_class_dimension(o.type)) return decode_dimension(ctx, o, true);
  if (classes.is_multileader(o.type)) return decode_multileader(ctx, o);
  if (ctx.sink.items != nullptr && (o.type == kTypeLayout || (o.type >= 500 && classes.layout && o.type == classes.layout_class)))
    return decode_layout(ctx, o);
  // A table opens like a block reference: its anonymous block holds the cell texts.
  if (classes.is_table(o.type)) return decode_insert(ctx, o, true);
  return OVK_OK;
}

// Where the entity just decoded stands: its entity mode, and for mode 0 its owner, the first
// handle of its handle stream.
EntitySpace read_space(DwgContext& ctx, FramedObject& o) {
  EntityPrefix p;
  EntitySpace space;
  if (!read_entity_head(ctx, o, p)) return space;
  space.mode = p.common.mode;
  if (space.mode == 0) {
    ctx.cursor.seek_bit(o.bit_size);
    space.owner = absolute_handle(ctx.cursor.read_handle(), p.handle);
  }
  return space;
}

}  // namespace

bool read_entity_head(DwgContext& ctx, FramedObject& o, EntityPrefix& p) {
  ctx.cursor.seek_bit(o.after_type);
  const bool kept = read_entity_prefix(ctx.cursor, ctx.version, p);
  if (!r13_line(ctx.version)) return kept;
  // R13/R14 entities state where their handles begin inside their common data.
  if (!kept || !p.complete || p.common.bit_size >= static_cast<uint64_t>(o.size) * 8) return false;
  o.bit_size = p.common.bit_size;
  return true;
}

Status decode_object(DwgContext& ctx, FramedObject& o) {
  DrawingTables& t = ctx.tables;
  const size_t texts = t.texts.size(), inserts = t.inserts.size(), dimensions = t.dimensions.size();
  const Status status = decode_object_data(ctx, o);
  // The structured channel names each text's layout: the entities that made records say where
  // they stand (the block header's xref path is no entity).
  if (ctx.sink.items == nullptr || o.type == kTypeBlockHeader) return status;
  if (t.texts.size() == texts && t.inserts.size() == inserts && t.dimensions.size() == dimensions) return status;
  const EntitySpace space = read_space(ctx, o);
  for (size_t i = texts; i < t.texts.size(); ++i) t.texts[i].space = space;
  for (size_t i = inserts; i < t.inserts.size(); ++i) t.inserts[i].space = space;
  for (size_t i = dimensions; i < t.dimensions.size(); ++i) t.dimensions[i].space = space;
  return status;
}

}  // namespace vx::dwg
