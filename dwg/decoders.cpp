#include "dwg/decoders.h"

#include <cstring>

#include "dwg/multileader_decoder.h"
#include "dwg/object_hooks.h"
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

// The value a handle reference points at, with the relative codes resolved against the object's
// own handle.
uint32_t absolute_handle(const HandleRef& h, uint32_t own) {
  switch (h.code) {
    case 0x6: return own + 1;
    case 0x8: return own - 1;
    case 0xA: return own + h.value;
    case 0xC: return own - h.value;
    default: return h.value;
  }
}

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
  int extra = (p.linetype_flags == 3) + (p.plotstyle_flags == 3) + (ctx.version >= 21 && p.material_flags == 3) +
              (ctx.version >= 24 ? p.visual_style_bits : 0);
  for (int i = 0; i < extra; ++i) ctx.cursor.skip_handle();
}

// Reads handles from the cursor up to and including the first hard pointer (the layer). Returns
// false when the object ends first.
bool skip_to_layer(DwgContext& ctx, const FramedObject& o, bool* saw_other = nullptr) {
  while (!at_end(ctx, o)) {
    HandleRef h = ctx.cursor.read_handle();
    if (h.code == 5) return true;
    if (saw_other) *saw_other = true;
  }
  return false;
}

// ---- TEXT, ATTRIB, ATTDEF fields of the 2000 and 2004 formats after the insertion point ----
void skip_text_fields_r2000(BitCursor& c, uint8_t flags, double x, double y) {
  if (!(flags & 0x02)) {
    c.read_dd(x);
    c.read_dd(y);
  }
  if (!c.read_b()) c.read_3bd(x, y, x);  // extrusion unless it is the default
  if (!c.read_b()) c.skip_bd();          // thickness unless zero
  if (!(flags & 0x04)) c.skip_bytes(8);   // oblique angle
  if (!(flags & 0x08)) c.skip_bytes(8);   // rotation
  c.skip_bytes(8);                        // height
  if (!(flags & 0x10)) c.skip_bytes(8);   // width factor
}

void skip_alignment_r2000(BitCursor& c, uint8_t flags) {
  if (!(flags & 0x20)) c.skip_bs();
  if (!(flags & 0x40)) c.skip_bs();
  if (!(flags & 0x80)) c.skip_bs();
}

int decode_text(DwgContext& ctx, const FramedObject& o) {
  if (too_short(o, true)) return 0;
  EntityPrefix p;
  read_entity_prefix(ctx, o, p);
  BitCursor& c = ctx.cursor;
  uint8_t flags = c.read_rc();
  if (!(flags & 0x01)) c.skip_bytes(8);
  double x = c.read_rd(), y = c.read_rd();
  std::vector<uint8_t> text;
  TextCleaner cl = cleaner_for(ctx);
  bool wide = false;
  if (ctx.utf16()) {
    if (seek_string_stream(ctx, o)) {
      int rc = read_text_value(c, cl, TextMode::kText, text);
      if (rc) return rc;
    }
  } else {
    skip_text_fields_r2000(c, flags, x, y);
    int rc = read_text_value(c, cl, TextMode::kText, text, &wide);
    if (rc) return rc;
  }
  return add_text(ctx, std::move(text), kKindText, OVK_ITEM_TEXT, p.handle, x, y, 0, wide);
}

int decode_mtext(DwgContext& ctx, const FramedObject& o) {
  if (too_short(o, true)) return 0;
  EntityPrefix p;
  read_entity_prefix(ctx, o, p);
  BitCursor& c = ctx.cursor;
  double x, y, z;
  c.read_3bd(x, y, z);
  int skips = ctx.version >= 21 ? 9 : 8;  // the rectangle height exists from the 2007 format on
  for (int i = 0; i < skips; ++i) c.skip_bd();
  c.skip_bs();
  c.skip_bs();
  c.skip_bd();
  c.skip_bd();
  std::vector<uint8_t> text;
  bool wide = false;
  if (!ctx.utf16() || seek_string_stream(ctx, o)) {
    int rc = read_text_value(c, cleaner_for(ctx), TextMode::kMText, text, &wide);
    if (rc) return rc;
  }
  if (text.empty()) return 0;
  return add_text(ctx, std::move(text), kKindMText, OVK_ITEM_MTEXT, p.handle, x, y, z, wide);
}

int decode_attribute(DwgContext& ctx, const FramedObject& o, bool is_attrib) {
  if (too_short(o, true)) return 0;
  EntityPrefix p;
  read_entity_prefix(ctx, o, p);
  BitCursor& c = ctx.cursor;
  uint8_t flags = c.read_rc();
  if (!(flags & 0x01)) c.skip_bytes(8);
  double x = c.read_rd(), y = c.read_rd();
  TextCleaner cl = cleaner_for(ctx);
  std::vector<uint8_t> value, tag;
  bool value_wide = false, tag_wide = false;
  bool value_missing = false;
  bool have_strings = true;
  bool multi_line = ctx.version >= 32 && is_multiline_attribute(read_r2018_attribute_type(c, flags));
  if (ctx.utf16()) {
    have_strings = seek_string_stream(ctx, o);
  } else {
    skip_text_fields_r2000(c, flags, x, y);
  }
  if (have_strings && multi_line) {
    MultiLineStrings m;
    int rc = read_r2018_multiline_strings(c, o.bit_size, !is_attrib, cl, m);
    if (rc) return rc;
    value = std::move(m.value);
    value_wide = m.value_wide;
    value_missing = m.value_missing;
    tag = std::move(m.tag);
    tag_wide = m.tag_wide;
  } else if (have_strings) {
    BitCursor probe = c;
    value_missing = probe.read_bb() == 2;  // a zero-length value
    int rc = read_text_value(c, cl, TextMode::kAttribute, value, &value_wide);
    if (rc) return rc;
    if (!ctx.utf16()) {
      skip_alignment_r2000(c, flags);
    }
    rc = read_text_value(c, cl, TextMode::kAttribute, tag, &tag_wide);
    if (rc) return rc;
  } else {
    value_missing = true;
  }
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
  skip_to_layer(ctx, o, &other);
  t.has_owner = other;
  ctx.tables.texts.push_back(std::move(t));
  return 0;
}

int decode_tolerance(DwgContext& ctx, const FramedObject& o) {
  if (too_short(o, false)) return 0;
  EntityPrefix p;
  read_entity_prefix(ctx, o, p);
  BitCursor& c = ctx.cursor;
  double x, y, z;
  c.read_3bd(x, y, z);
  for (int i = 0; i < 6; ++i) c.skip_bd();
  std::vector<uint8_t> text;
  bool wide = false;
  int rc = read_text_value(c, cleaner_for(ctx), TextMode::kAttribute, text, &wide);
  if (rc) return rc;
  return add_text(ctx, std::move(text), kKindOther, OVK_ITEM_TOLERANCE, p.handle, x, y, z, wide);
}

int decode_insert(DwgContext& ctx, const FramedObject& o) {
  if (too_short(o, false)) return 0;
  EntityPrefix p;
  read_entity_prefix(ctx, o, p);
  BitCursor& c = ctx.cursor;
  InsertRecord r;
  r.handle = p.handle;
  c.read_3bd(r.x, r.y, r.z);
  switch (c.read_bb()) {
    case 0:
      r.scale_x = c.read_rd();
      r.scale_y = c.read_dd(r.scale_x);
      r.scale_z = c.read_dd(r.scale_x);
      break;
    case 1:
      r.scale_x = 1.0;
      r.scale_y = c.read_dd(1.0);
      r.scale_z = c.read_dd(1.0);
      break;
    case 2:
      r.scale_x = r.scale_y = r.scale_z = c.read_rd();
      break;
    default:
      r.scale_x = r.scale_y = r.scale_z = 1.0;
      break;
  }
  if (r.scale_y == 0.0) r.scale_y = r.scale_x;
  if (r.scale_z == 0.0) r.scale_z = r.scale_x;
  for (int i = 0; i < 4; ++i) c.skip_bd();
  r.has_attributes = c.read_b() != 0;

  c.seek_bit(o.bit_size);
  if (!skip_to_layer(ctx, o)) return 0;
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

// The common data of a non-entity object: its own handle, extended data, reactor count and (2004
// format on) the flag for a missing extension dictionary, (2013 on) the data-store flag.
struct ObjectPrefix {
  uint32_t handle = 0;
  uint32_t reactors = 0;
  bool no_dictionary = false;
  bool damaged = false;  // the extended data did not end where they should; the rest is read on
};

ObjectPrefix read_object_prefix(DwgContext& ctx) {
  BitCursor& c = ctx.cursor;
  ObjectPrefix p;
  p.handle = c.read_handle().value;
  p.damaged = pass_extended_data(c, false) == ExtendedDataEnd::kDamaged;
  p.reactors = c.read_bl();
  p.no_dictionary = ctx.version >= 18 && c.read_b();
  if (ctx.version >= 27) c.read_b();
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
  BitCursor& c = ctx.cursor;
  LayoutRecord r;
  const ObjectPrefix prefix = read_object_prefix(ctx);
  if (prefix.damaged) return 0;
  r.handle = prefix.handle;
  bool early = false;
  std::vector<uint8_t> text;
  if (ctx.utf16()) {
    if (!seek_string_stream(ctx, o)) return 0;
    for (int i = 0; i < 5 && !early; ++i) read_raw_text(c, true, i == 4 ? r.name : text, early);
  } else {
    auto skip_text = [&] { read_raw_text(c, false, text, early); };
    skip_text();  // page setup name
    skip_text();  // printer or configuration
    c.skip_bs();  // plot layout flags
    for (int i = 0; i < 6; ++i) c.skip_bd();  // margins, paper width and height
    skip_text();  // paper size
    c.skip_bd();  // plot origin
    c.skip_bd();
    for (int i = 0; i < 3; ++i) c.skip_bs();  // paper units, rotation, plot type
    for (int i = 0; i < 4; ++i) c.skip_bd();  // plot window
    if (ctx.version == 15) skip_text();       // plot view name (a handle from the 2004 format on)
    c.skip_bd();  // real world units
    c.skip_bd();  // drawing units
    skip_text();  // current style sheet
    c.skip_bs();  // scale type
    c.skip_bd();  // scale factor
    c.skip_bd();  // paper image origin
    c.skip_bd();
    if (ctx.version >= 18)
      for (int i = 0; i < 3; ++i) c.skip_bs();  // shade plot mode, resolution level, custom DPI
    read_raw_text(c, false, r.name, early);
  }
  if (early || c.overran() || r.name.empty()) return 0;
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

  std::vector<uint8_t> name, path;
  bool early = false;
  uint64_t data_pos = c.bit_position();
  if (ctx.utf16()) {
    if (seek_string_stream(ctx, o)) {
      read_raw_text(c, true, name, early);
      read_raw_text(c, true, path, early);
    }
    c.seek_bit(data_pos);
  } else {
    read_raw_text(c, false, name, early);
  }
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
    const uint64_t after_name = c.bit_position();
    space.layout_handle = read_layout_handle(ctx, o, reactors, no_dictionary);
    c.seek_bit(after_name);
    ctx.tables.spaces.push_back(std::move(space));
  }

  c.read_b();    // 64-flag
  c.skip_bs();   // xref index
  c.read_b();    // xref dependent
  c.read_b();    // anonymous
  c.read_b();    // has attribute definitions
  r.is_xref = c.read_b() != 0;  // external reference
  r.is_overlaid = c.read_b() != 0;  // overlaid
  c.read_b();    // loaded
  uint32_t owned = ctx.version >= 18 ? c.read_bl() : 0;  // owned object count
  c.read_3bd(r.base_x, r.base_y, r.base_z);
  if (!ctx.utf16()) read_raw_text(c, false, path, early);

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
  if (ctx.version >= 24) c.read_rc();
  for (int i = 0; i < 3; ++i) c.skip_bd();
  DimensionRecord r;
  r.handle = p.handle;
  r.text_x = c.read_rd();
  r.text_y = c.read_rd();
  r.elevation = c.read_bd();
  c.read_rc();
  if (!ctx.utf16()) {
    std::vector<uint8_t> user_text;
    bool early;
    read_raw_text(c, false, user_text, early);
  }
  for (int i = 0; i < 6; ++i) c.skip_bd();
  c.skip_bs();
  c.skip_bs();
  c.skip_bd();
  c.skip_bd();
  if (ctx.version >= 21) {
    c.read_b();
    c.read_b();
    c.read_b();
  }
  c.skip_bytes(16);
  int bds = 0;
  switch (o.type) {
    case kTypeDimOrdinate: bds = 9; break;
    case kTypeDimLinear: bds = 11; break;
    case kTypeDimAligned: bds = 10; break;
    case kTypeDimAng3Pt: bds = 12; break;
    case kTypeDimAng2Ln: c.skip_bytes(16); bds = 12; break;
    case kTypeDimRadius:
    case kTypeDimDiameter: bds = 7; break;
    default: break;
  }
  for (int i = 0; i < bds; ++i) c.skip_bd();
  if (o.type == kTypeDimOrdinate) c.read_rc();
  if ((o.type == kTypeDimLinear || o.type == kTypeDimAligned) && (o.size < c.consumed() + 3)) return 0;

  c.seek_bit(o.bit_size);
  // Layer, then (after the optional linetype and plot-style handles) the dimension style and the
  // anonymous block that holds the displayed text.
  int hard = 0;
  uint32_t last_hard = 0;
  while (!at_end(ctx, o) && hard < 3) {
    HandleRef h = class_based ? c.read_handle_lenient() : c.read_handle();
    if (h.code == 5) {
      ++hard;
      last_hard = h.value;
      if (hard == 1) skip_handles_after_layer(ctx, p);
    }
  }
  r.block_handle = last_hard;
  r.index = static_cast<int32_t>(ctx.tables.dimensions.size());
  ctx.tables.dimensions.push_back(r);
  return 0;
}

}  // namespace

void read_entity_prefix(DwgContext& ctx, const FramedObject& o, EntityPrefix& p) {
  BitCursor& c = ctx.cursor;
  c.seek_bit(o.after_type);
  p.handle = c.read_handle().value;
  // Damaged extended data: the decoder goes on from here without the rest of the prefix.
  if (pass_extended_data(c, false) == ExtendedDataEnd::kDamaged) return;
  if (c.read_b()) {
    uint64_t graphics;
    if (ctx.version >= 24) {
      uint32_t n = (c.read_b() << 2) | c.read_bb();
      graphics = 0;
      for (uint32_t i = 0; i < n; ++i) graphics |= static_cast<uint64_t>(c.read_rc()) << (8 * i);
    } else {
      graphics = c.read_rl();
    }
    c.skip_bytes(graphics);
  }
  p.entity_mode = static_cast<uint8_t>(c.read_bb());
  c.skip_bl();
  c.read_b();
  if (ctx.version >= 27) c.read_b();  // has data-store data (2013 format on)
  uint32_t colour = c.read_bs();
  if (ctx.version >= 18) {
    if (colour & 0x8000) c.skip_bl();
    if (colour & 0x4000) p.colour_book = true;
    if (colour & 0x2000) c.skip_bl();
  }
  c.skip_bd();
  p.linetype_flags = static_cast<uint8_t>(c.read_bb());
  p.plotstyle_flags = static_cast<uint8_t>(c.read_bb());
  if (ctx.version >= 21) {
    p.material_flags = static_cast<uint8_t>(c.read_bb());
    c.read_rc();  // shadow flags
  }
  if (ctx.version >= 24) p.visual_style_bits = static_cast<uint8_t>(c.read_b() + c.read_b() + c.read_b());
  p.invisibility = c.read_bs();
  c.read_rc();
}

namespace {

int decode_object_data(DwgContext& ctx, const FramedObject& o) {
  if (is_dimension_type(o.type)) return decode_dimension(ctx, o, false);
  switch (o.type) {
    case kTypeText: return decode_text(ctx, o);
    case kTypeAttrib: return decode_attribute(ctx, o, true);
    case kTypeAttdef: return decode_attribute(ctx, o, false);
    case kTypeInsert: return decode_insert(ctx, o);
    case kTypeMText: return decode_mtext(ctx, o);
    case kTypeTolerance: return decode_tolerance(ctx, o);
    case kTypeBlockHeader: return decode_block_header(ctx, o);
    case kTypeOle2Frame: return decode_ole_frame(ctx, o);
    default: break;
  }
  if (o.type >= 500) {
    if ((ctx.classes.arc_dimension && o.type == ctx.classes.arc_dimension_class) ||
        (ctx.classes.radial_large && o.type == ctx.classes.radial_large_class))
      return decode_dimension(ctx, o, true);
  }
  if (ctx.version >= 18 && o.type >= 500 && ctx.classes.multileader && o.type == ctx.classes.multileader_class)
    return decode_multileader(ctx, o);
  if (ctx.sink.items != nullptr &&
      (o.type == kTypeLayout || (o.type >= 500 && ctx.classes.layout && o.type == ctx.classes.layout_class)))
    return decode_layout(ctx, o);
  // A 2004-format table opens like a block reference: its anonymous block holds the cell texts.
  if (ctx.version == 18 && o.type >= 500 && ctx.classes.table && o.type == ctx.classes.table_class) {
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
  space.mode = p.entity_mode;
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
