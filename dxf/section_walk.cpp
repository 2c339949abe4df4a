/*
 * Walks a DXF drawing's group pairs section by section and collects its texts into `c_`. The texts
 * come from TEXT, MTEXT, ATTRIB, ATTDEF, TOLERANCE, xref paths, multileaders and proxy graphics.
 * Alongside them it collects the placements the texts need: inserts, nested inserts, dimensions,
 * layers, block records and layouts. on_pair first passes a group 1, 2 or 3 to collect when the
 * current entity expects a text there. Next it finishes the previous object at each group 0 and
 * routes proxy chunks, multileader groups and OLE data. Only after that does it dispatch to the
 * handler of the current section. The per-entity state `es_` is reset at every group 0 and the
 * per-section state `ss_` at ENDSEC. Class names read in CLASSES resolve later proxy entities;
 * multi-line attribute originals found in OBJECTS are applied at its ENDSEC to the texts collected
 * before it.
 */
#include "dxf/section_walk.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/contract.h"
#include "common/text_items.h"
#include "dxf/embedded_ole.h"
#include "dxf/proxy_graphics.h"
#include "dxf/text_channel.h"

namespace vx::dxf {
namespace {

// Bounds of what the walk keeps of classes and proxy graphics, whatever the file says.
constexpr size_t kMaxClasses = 65536;
// 16 MiB per proxy entity; further graphics bytes are dropped.
constexpr size_t kMaxProxyGraphics = 16u << 20;
// Proxy class numbers count the CLASSES entries from this number, so 502 is the third class read.
constexpr int32_t kFirstClassNumber = 500;

// 0 to 15 for a hexadecimal digit of either case, −1 for anything else.
int hex_value(char c) {
  return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// An unknown name leaves the walk at top level, where only SECTION and EOF are acted on until the
// next section.
Section section_named(std::string_view name) {
  if (name == "HEADER") return Section::header;
  if (name == "CLASSES") return Section::classes;
  if (name == "TABLES") return Section::tables;
  if (name == "BLOCKS") return Section::blocks;
  if (name == "ENTITIES") return Section::entities;
  if (name == "OBJECTS") return Section::objects;
  return Section::none;
}

// The blocks that hold a paper-space layout's entities: "*Paper_Space", "*Paper_Space0", ... (R12:
// "$PAPER_SPACE").
bool is_paper_space_name(std::string_view name) {
  static constexpr std::string_view kPaper = "paper_space";
  // Only the prefix is compared, ignoring case, so "*PAPER_SPACE7" matches. Callers that want the
  // main layout's block also require exactly 12 characters.
  if (name.size() < kPaper.size() + 1 || (name[0] != '*' && name[0] != '$')) return false;
  for (size_t i = 0; i < kPaper.size(); ++i) {
    char c = name[i + 1];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kPaper[i]) return false;
  }
  return true;
}

}  // namespace

bool TextWalker::recognises(int code) const {
  // A multileader's groups are wanted in BLOCKS and ENTITIES whatever else the section accepts.
  if (multileader_.listens(code) && (section_ == Section::blocks || section_ == Section::entities)) return true;
  switch (section_) {
    case Section::none:
      return code == 0 || (code == 2 && ss_.section_opened);
    case Section::header:
      return code == 0;
    case Section::classes:
      return code == 0 || code == 1;
    case Section::objects:
      // Layout groups matter only once a LAYOUT object has started and items are wanted.
      return code == 0 || (es_.is_layout && (code == 100 || code == 1 || code == 330)) ||
             multiline_attributes_.listens(code);
    case Section::tables:
      return code == 0 || code == 2 || code == 100 || (code == 70 && ss_.in_layer_table) ||
             (code == 5 && es_.is_block_record);
    case Section::blocks:
      switch (code) {
        case 0: case 1: case 2: case 3: case 10: case 20: case 30: case 100: case 310: return true;
        // Groups 11/21/31 are needed only while a dimension waits for its block name.
        case 11: case 21: case 31: return es_.dimension_ready;
        case 70: return ss_.in_block;
        case 101: return es_.attribute_value;
        case 67: case 410: return rules_.items;
        case 360: return es_.is_attrib;
        case 91: case 92: case 93: case 160: return es_.is_proxy;
        default: return false;
      }
    case Section::entities:
      switch (code) {
        case 0: case 1: case 2: case 3: case 8: case 10: case 20: case 30: case 70: case 100: case 310: return true;
        case 11: case 21: case 31: return es_.dimension_ready;
        case 67: case 410: return rules_.items;
        case 101: return es_.attribute_value;
        case 360: return es_.is_attrib;
        case 91: case 92: case 93: case 160: return es_.is_proxy;
        default: return false;
      }
  }
  return false;
}

// True when this group carries text the current entity is waiting for: group 1 is a value, a
// tolerance or an xref path; group 2 is an R12-style nested insert's block name in BLOCKS, or an
// attribute definition's tag in ENTITIES; group 3 is a continuation chunk of a long text.
bool TextWalker::collector_armed(int code) const {
  bool in_blocks = section_ == Section::blocks;
  if (!in_blocks && section_ != Section::entities) return false;
  switch (code) {
    case 1: return es_.text_ready || es_.tolerance_ready || (in_blocks && es_.is_xref);
    case 2: return in_blocks ? (!rules_.newer_rules && es_.is_insert) : es_.attdef_ready;
    case 3: return es_.text_ready;
    default: return false;
  }
}

int TextWalker::collect(const Pair& pair) {
  const bool in_blocks = section_ == Section::blocks;
  std::string_view value = pair.value.substr(0, pair.value.find('\0'));
  // Under the older rules, an insert inside a block definition becomes a nested insert. Its point
  // is filled in when the insert ends.
  if (pair.code == 2 && in_blocks && es_.is_insert) {
    c_.nested_inserts.push_back({c_.names.intern(value), block_name_, {}});
    es_.nested_added = true;
  } else {
    // Chunks gather in pending_ until the group 1 or 2 that ends the text. Example: MTEXT "3 abc"
    // then "1 def" gives "abcdef".
    if (!has_pending_) {
      pending_.assign(es_.is_xref ? "Xref " : "");
      has_pending_ = true;
    }
    pending_.append(value);
    // The group 1 of an embedded text replaces the attribute value collected just before it
    // instead of adding a text.
    if (pair.code == 1 && es_.embedded_text) return replace_attribute_value();
    if (pair.code == 1 || pair.code == 2) {
      std::string_view text = pending_;
      // Xref paths are stored as read, with their "Xref " prefix and no cleaning.
      if (!es_.is_xref) {
        CleanContext cx = rules_.clean;
        cx.text_entity = es_.is_text;
        cx.braces = es_.is_mtext || es_.is_tolerance;
        cx.tolerance = es_.is_tolerance;
        cx.keep_format_codes = es_.is_attdef;
        // Any nonzero code from the cleaner ends the walk with that code.
        if (int code = clean_text(pending_, cx, channel_, cleaned_)) return code;
        text = cleaned_;
      }
      DxfText t;
      t.position = position_;
      // store_text fails only when the text cannot be kept, which is reported as out of memory.
      if (!c_.store_text(text, t)) return OVK_ERR_NO_MEMORY;
      // An attribute among the entities names the block of its insert.
      t.owner_block = !in_blocks && es_.is_attrib ? attribute_block_ : block_name_;
      t.layer = layer_name_;
      t.section = section_;
      t.layout = entity_layout();
      t.kind = es_.is_xref       ? OVK_ITEM_XREF_PATH
               : es_.is_attrib    ? OVK_ITEM_ATTRIBUTE
               : es_.is_attdef    ? OVK_ITEM_ATTDEF
               : es_.is_mtext     ? OVK_ITEM_MTEXT
               : es_.is_text      ? OVK_ITEM_TEXT
               : es_.is_tolerance ? OVK_ITEM_TOLERANCE
                                  : OVK_ITEM_OTHER;
      // An attribute definition standing among the entities shows its tag: the text is the tag.
      if (pair.code == 2 && es_.is_attdef) t.tag_place = t.text_place, t.tag_length = t.text_length;
      c_.texts.push_back(t);
      has_pending_ = false;
      // Marks that an attribute or definition value was just stored; the embedded text, the
      // multi-line attribute note and on_embedded_object depend on it.
      es_.attribute_value = pair.code == 1 && (es_.is_attrib || es_.is_attdef);
    }
  }
  // Kept after the type flags are cleared below, so that the attribute's later group 70 and tag
  // still find their text.
  es_.last_from_attrib = es_.is_attrib;
  es_.last_from_attdef = es_.is_attdef;
  // A group 1 ends the entity's readiness, so a second group 1 in the same entity is not taken as
  // a text.
  if (pair.code == 1) es_.text_ready = es_.tolerance_ready = false;
  if (pair.code == 2 && !in_blocks) es_.attdef_ready = false;
  if (pair.code == 1 || pair.code == 2) es_.is_xref = es_.is_attrib = es_.is_attdef = false;
  return OVK_OK;
}

// A multileader's label (cleaned like multi-line text) and its block attribute values become texts
// of the section they stand in, as if each were an MTEXT at its own position.
int TextWalker::add_multileader_texts() {
  // finish() returns the labels gathered since begin(); an empty list adds nothing.
  for (const MultileaderText::Label& label : multileader_.finish()) {
    CleanContext cx = rules_.clean;
    cx.braces = true;
    if (int code = clean_text(label.text, cx, channel_, cleaned_)) return code;
    DxfText t;
    t.position = label.position;
    if (!c_.store_text(cleaned_, t)) return OVK_ERR_NO_MEMORY;
    t.owner_block = block_name_;
    t.layer = layer_name_;
    t.section = section_;
    t.layout = entity_layout();
    t.kind = OVK_ITEM_MULTILEADER;
    c_.texts.push_back(t);
  }
  return OVK_OK;
}

// The tag (group 2) of the attribute whose value (group 1) was the last text collected.
void TextWalker::attach_tag(std::string_view tag) {
  // A tag is attached only to a text whose entity was an attribute or a definition, so a group 2
  // of another entity is ignored.
  if (!(es_.last_from_attrib || es_.last_from_attdef) || c_.texts.empty()) return;
  DxfText& t = c_.texts.back();
  // A tag already set, such as an attribute definition's own tag among the entities, is not
  // overwritten.
  if (t.tag_length != 0) return;
  tag = tag.substr(0, tag.find('\0'));
  // A tag that does not fit is left out: the structured channel then names no tag.
  if (c_.text_bytes.add(tag, t.tag_place)) t.tag_length = static_cast<uint32_t>(tag.size());
}

// A multi-line attribute (2018 format on) keeps its value in an embedded multi-line text after the
// attribute's own data ("101 Embedded Object", then the text's groups): its text, cleaned as
// multi-line text, becomes the value of the attribute, which keeps its own point, tag and layer.
int TextWalker::replace_attribute_value() {
  // Clearing readiness keeps later group 1 pairs of the same object from replacing the value
  // again.
  es_.embedded_text = es_.text_ready = false;
  has_pending_ = false;
  // Without a stored attribute value just before it, the embedded text is dropped.
  if (!es_.attribute_value || c_.texts.empty()) return OVK_OK;
  CleanContext cx = rules_.clean;
  cx.braces = true;
  if (int code = clean_text(pending_, cx, channel_, cleaned_)) return code;
  // Only the string of the last text changes; its position, tag and layer stay those of the
  // attribute.
  if (!c_.store_text(cleaned_, c_.texts.back())) return OVK_ERR_NO_MEMORY;
  return OVK_OK;
}

void TextWalker::append_proxy_chunk(std::string_view chunk) {
  // Binary drawings give the raw bytes; only what fits under the cap is kept. Example: 10 bytes of
  // room and a 100-byte chunk keep 10 bytes.
  if (!rules_.ascii) {
    const size_t room = kMaxProxyGraphics - std::min(kMaxProxyGraphics, proxy_bytes_.size());
    proxy_bytes_.insert(proxy_bytes_.end(), chunk.begin(), chunk.begin() + std::min(room, chunk.size()));
    return;
  }
  // ASCII drawings write the bytes as hexadecimal digits, two a byte.
  for (size_t i = 0; i + 1 < chunk.size() && proxy_bytes_.size() < kMaxProxyGraphics; i += 2) {
    const int high = hex_value(chunk[i]), low = hex_value(chunk[i + 1]);
    if (high < 0 || low < 0) break;
    proxy_bytes_.push_back(static_cast<uint8_t>(high << 4 | low));
  }
}

// A proxy stands for an entity of a class the reading program did not know; its graphics draw the
// entity, texts included. Its text primitives become one text, their lines in drawing order, of
// the kind of the class: a multileader's text (multi-line text) stands at its top left corner,
// one character height above the first line's baseline; another class's at its first baseline.
int TextWalker::add_proxy_texts() {
  (void)OvkLimitCharge(proxy_bytes_.size());
  const std::vector<ProxyText> lines = proxy_graphics_texts(proxy_bytes_);
  // Cleared so that the next proxy entity starts from empty graphics.
  proxy_bytes_.clear();
  if (lines.empty()) return OVK_OK;
  // Example: class 502 gives index 2. A number below 500 or past the classes read gives an empty
  // name, so the text is of kind other.
  const int32_t class_index = es_.proxy_class - kFirstClassNumber;
  const std::string_view class_name = class_index >= 0 && static_cast<size_t>(class_index) < class_names_.size()
                                          ? std::string_view(class_names_[static_cast<size_t>(class_index)])
                                          : std::string_view();
  const bool multileader = MultileaderText::is_start(class_name);
  std::string joined;
  CleanContext cx = rules_.clean;
  cx.text_entity = true;
  // Every primitive is cleaned as a text entity, and the lines are joined with line feeds in
  // drawing order.
  for (const ProxyText& line : lines) {
    if (int code = clean_text(line.text, cx, channel_, cleaned_)) return code;
    if (!joined.empty()) joined.push_back('\n');
    joined += cleaned_;
  }
  const ProxyText& first = lines.front();
  DxfText t;
  t.position = {first.x, first.y, first.z};
  if (multileader) {
    double dx = first.dx, dy = first.dy;
    // The direction is normalised; a zero, tiny or non-finite length falls back to (1, 0).
    const double length = std::hypot(dx, dy);
    if (!(length > 1e-12) || !std::isfinite(length)) dx = 1, dy = 0;
    else dx /= length, dy /= length;
    // The point moves one height along the perpendicular (−dy, dx). Example: direction (2, 0) and
    // height 2.5 raise y by 2.5.
    t.position.x -= first.height * dy;
    t.position.y += first.height * dx;
  }
  if (!c_.store_text(joined, t)) return OVK_ERR_NO_MEMORY;
  t.owner_block = block_name_;
  t.layer = layer_name_;
  t.section = section_;
  t.layout = entity_layout();
  t.kind = multileader ? OVK_ITEM_MULTILEADER : OVK_ITEM_OTHER;
  c_.texts.push_back(t);
  return OVK_OK;
}

int TextWalker::apply_multiline_originals() {
  // Each match pairs the index of a collected text with its original. A text that is no longer an
  // attribute is skipped.
  for (const auto& [index, original] : multiline_attributes_.matches()) {
    if (index >= c_.texts.size() || c_.texts[index].kind != OVK_ITEM_ATTRIBUTE) continue;
    CleanContext cx = rules_.clean;
    cx.braces = true;
    if (int code = clean_text(original->text, cx, channel_, cleaned_)) return code;
    DxfText& t = c_.texts[index];
    if (!c_.store_text(cleaned_, t)) return OVK_ERR_NO_MEMORY;
    // The original's tag replaces the tag only when the tag can be stored; the point always comes
    // from the original.
    if (c_.text_bytes.add(original->tag, t.tag_place)) t.tag_length = static_cast<uint32_t>(original->tag.size());
    t.position = MultilineAttributes::attribute_point(*original);
  }
  return OVK_OK;
}

// The first reason given wins. Callers make sure a text exists before calling.
void TextWalker::hide_attribute_value(uint8_t reason) {
  DxfText& t = c_.texts.back();
  if (t.hidden == OVK_HIDDEN_NONE) t.hidden = reason;
}

void TextWalker::on_embedded_object(std::string_view marker) {
  // Only "Embedded Object" right after an attribute value opens the embedded text, which then arms
  // group 1 through text_ready.
  if (marker.substr(0, marker.find('\0')) != "Embedded Object" || !es_.attribute_value) return;
  es_.embedded_text = es_.text_ready = true;
  has_pending_ = false;
}

void TextWalker::add_insert() {
  // The block name stays 0 until a group 2 arrives. The owner block is recorded only in BLOCKS.
  c_.inserts.push_back({0, {}, entity_layout(), section_ == Section::blocks ? block_name_ : 0});
  es_.insert_added = true;
}

int TextWalker::objects(const Pair& pair) {
  std::string_view v = pair.value;
  // In OBJECTS every nonzero group the multi-line attributes listen to goes to them alone.
  if (pair.code != 0 && multiline_attributes_.listens(pair.code)) {
    multiline_attributes_.on_pair(pair);
    return OVK_OK;
  }
  switch (pair.code) {
    case 0:
      // Every group 0, ENDSEC included, ends the previous object for the multi-line attributes.
      multiline_attributes_.begin_object(v);
      if (v == "ENDSEC") {
        end_section();
        // Applied at the end of OBJECTS, once every object's original has been seen.
        return apply_multiline_originals();
      }
      // LAYOUT objects are followed only when items are wanted.
      if (v == "LAYOUT") es_.is_layout = rules_.items;
      return OVK_OK;
    case 100:
      // The layout's own data follow the plot settings, which have a group 1 of their own.
      if (v == "AcDbLayout") es_.layout_ready = true;
      return OVK_OK;
    case 1:
      // Only a group 1 after the AcDbLayout marker names the layout; the group 1 of the plot
      // settings before it is ignored.
      if (es_.layout_ready) es_.layout_name = c_.names.intern(v.substr(0, v.find('\0')));
      return OVK_OK;
    case 330:
      // Only the first group 330 after the marker is recorded, with the name read so far.
      if (es_.layout_ready && !es_.layout_added) {
        c_.layouts.push_back({parse_handle(v), es_.layout_name});
        es_.layout_added = true;
      }
      return OVK_OK;
    default:
      return OVK_OK;
  }
}

void TextWalker::note_space(const Pair& pair) {
  if (pair.code == 67) {
    // Group 67 with the value 1 puts the entity in paper space; any other value puts it in model
    // space.
    es_.paper_space = pair.as_int() == 1;
  } else {
    const std::string_view name = pair.value.substr(0, pair.value.find('\0'));
    // The last interned layout name is reused while consecutive entities name the same layout.
    if (last_layout_ == 0 || c_.names.name(last_layout_) != name) last_layout_ = c_.names.intern(name);
    es_.layout = last_layout_;
  }
  // Writers put these groups before the entity's own data; a late one still reaches the
  // placement the entity already made.
  const uint32_t layout = entity_layout();
  // Only a placement made by this entity is updated, because the added flags are reset at every
  // group 0.
  if (es_.insert_added && !c_.inserts.empty()) c_.inserts.back().layout = layout;
  if (es_.dimension_added && !c_.dimensions.empty()) c_.dimensions.back().layout = layout;
}

uint32_t TextWalker::entity_layout() const {
  // The order is a named layout (410), then a paper-space block's own name, then the 67 flag.
  // Outside BLOCKS the default is model space; inside BLOCKS it is unset.
  if (es_.layout != 0) return es_.layout;
  if (section_ == Section::blocks) {
    // A paper-space layout's block stands for the layout: the file names it no better.
    if (ss_.paper_block) return block_name_;
    return es_.paper_space ? kLayoutPaper : kLayoutUnset;
  }
  return es_.paper_space ? kLayoutPaper : kLayoutModel;
}

void TextWalker::end_section() {
  section_ = Section::none;
  // Both states are reset so that nothing read in one section carries into the next.
  es_ = EntityState{};
  ss_ = SectionState{};
}

void TextWalker::set_position(const Pair& pair) {
  double v = pair.as_real();
  // Any code other than 10 or 20, which here is 30, sets z.
  if (pair.code == 10) position_.x = v;
  else if (pair.code == 20) position_.y = v;
  else position_.z = v;
}

int TextWalker::object_start(std::string_view value) {
  const bool in_blocks = section_ == Section::blocks;
  // Kept across ATTRIB and SEQEND, so attributes that follow an INSERT among the entities name its
  // block.
  if (value != "ATTRIB" && value != "SEQEND") attribute_block_ = 0;
  if (value == "TEXT") {
    es_.is_text = es_.text_ready = true;
  } else if (value == "MTEXT") {
    es_.is_mtext = es_.text_ready = true;
  } else if (value == "ATTRIB") {
    // In BLOCKS an attribute belongs to an insert inside a block definition (a title block inside a
    // frame, a layout that is not current): its value is a text of that block.
    es_.is_attrib = es_.text_ready = true;
  } else if (value == "ATTDEF") {
    es_.is_attdef = true;
    // In BLOCKS the definition's value (group 1) is collected; among the entities its tag (group
    // 2) is.
    if (in_blocks) es_.text_ready = true;
    else es_.attdef_ready = true;
  } else if (value == "DIMENSION" ||
             (rules_.newer_rules && (value == "ARC_DIMENSION" || value == "LARGE_RADIAL_DIMENSION"))) {
    es_.is_dimension = es_.dimension_ready = true;
  } else if (value == "TOLERANCE") {
    es_.is_tolerance = es_.tolerance_ready = true;
  } else if (value == "INSERT" || value == "ACAD_TABLE") {
    // A table shows its cells through its anonymous block, placed like an inserted block.
    es_.is_insert = es_.insert_ready = true;
  } else if (value == "OLE2FRAME") {
    es_.is_ole_frame = true;
  } else if (value == "ACAD_PROXY_ENTITY") {
    es_.is_proxy = true;
    // A new proxy entity starts with no graphics bytes.
    proxy_bytes_.clear();
  } else if (MultileaderText::is_start(value)) {
    multileader_.begin();
  }
  return OVK_OK;
}

int TextWalker::on_marker(std::string_view value) {
  // Drawings without subclass markers (R12 style) rely on the entity type alone. With markers, the
  // first one withdraws every readiness until the matching marker comes.
  if (!es_.seen_marker) {
    // The drawing writes subclass markers: readiness now waits for the object's own marker.
    es_.seen_marker = true;
    es_.text_ready = es_.attdef_ready = es_.dimension_ready = es_.tolerance_ready = false;
    es_.insert_ready = es_.layer_ready = false;
    // A block's name is then taken only after its AcDbBlockBegin marker.
    if (es_.is_block) ss_.block_begin = false;
  }
  const bool in_blocks = section_ == Section::blocks;
  if (value == "AcDbText") {
    if (es_.is_text || (in_blocks && es_.is_attdef) || es_.is_attrib) es_.text_ready = true;
  } else if (value == "AcDbMText") {
    if (es_.is_mtext || es_.is_attrib) es_.text_ready = true;
    else if (rules_.ascii && in_blocks) return OVK_ERR_INVALID_DRAWING;
  } else if (value == "AcDbDimension") {
    if (es_.is_dimension) es_.dimension_ready = true;
  } else if (value == "AcDbAttributeDefinition") {
    if (es_.is_attdef) es_.attdef_ready = true;
  } else if (value == "AcDbFcf") {
    if (es_.is_tolerance) es_.tolerance_ready = true;
  } else if (value == "AcDbBlockReference") {
    if (es_.is_insert) es_.insert_ready = true;
  } else if (value == "AcDbOle2Frame") {
    if (es_.is_ole_frame) es_.ole_data = true;
    else if (rules_.ascii && in_blocks) return OVK_ERR_INVALID_DRAWING;
  } else if (value == "AcDbLayerTableRecord") {
    if (es_.layer_entry) es_.layer_ready = true;
  } else if (value == "AcDbBlockBegin") {
    if (ss_.in_block) ss_.block_begin = true;
  }
  return OVK_OK;
}

int TextWalker::on_pair(const Pair& pair) {
  // Text groups are taken before anything else, so collect sees them even inside multileader or
  // OLE data.
  if (collector_armed(pair.code)) return collect(pair);
  // A group 0 first finishes the object just read, then is dispatched below as the start of the
  // next one.
  if (pair.code == 0) {
    // The object just read is finished.
    if (multileader_.active())
      if (int code = add_multileader_texts()) return code;
    // position_ holds the last 10/20/30 read for the insert, which becomes the nested insert's
    // point.
    if (section_ == Section::blocks && es_.is_insert && es_.nested_added && !c_.nested_inserts.empty())
      c_.nested_inserts.back().point = position_;
    if (es_.is_proxy)
      if (int code = add_proxy_texts()) return code;
    // An attribute value with an extension dictionary (360) is noted so that its multi-line
    // original can replace it at the end of OBJECTS.
    if (es_.dictionary != 0 && es_.attribute_value && !c_.texts.empty() && c_.texts.back().kind == OVK_ITEM_ATTRIBUTE)
      multiline_attributes_.note_attribute(static_cast<uint32_t>(c_.texts.size() - 1), es_.dictionary);
    es_ = EntityState{};
    has_pending_ = false;
    ole_.reset();
  } else if (es_.proxy_graphics && pair.code == 310) {
    append_proxy_chunk(pair.value);
    return OVK_OK;
  } else if (multileader_.listens(pair.code)) {
    multileader_.on_pair(pair);
  } else if (es_.ole_data) {
    bool ended = false;
    int code = ole_.on_value(pair, ended);
    if (ended) es_.ole_data = false;
    return code;
  }
  switch (section_) {
    case Section::none: return top_level(pair);
    case Section::tables: return tables(pair);
    case Section::blocks: return blocks(pair);
    case Section::entities: return entities(pair);
    case Section::objects: return objects(pair);
    case Section::classes:
      // Each CLASS names its record (group 1); the classes are numbered from 500 in their order.
      if (pair.code == 1 && class_names_.size() < kMaxClasses) class_names_.emplace_back(pair.value.substr(0, pair.value.find('\0')));
      // The classes stay known for the rest of the walk; only the section state is reset.
      if (pair.code == 0 && pair.value == "ENDSEC") end_section();
      return OVK_OK;
    default:
      if (pair.code == 0 && pair.value == "ENDSEC") end_section();
      return OVK_OK;
  }
}

int TextWalker::top_level(const Pair& pair) {
  if (pair.code == 0) {
    // A section's name is taken from the group 2 right after "0 SECTION".
    if (pair.value == "SECTION") ss_.section_opened = true;
    else if (pair.value == "EOF") end_of_file_ = end_marker_ = true;
  } else if (pair.code == 2 && ss_.section_opened) {
    ss_.section_opened = false;
    section_ = section_named(pair.value);
  }
  return OVK_OK;
}

int TextWalker::tables(const Pair& pair) {
  std::string_view v = pair.value;
  switch (pair.code) {
    case 0:
      if (v == "ENDSEC") end_section();
      else if (v == "EOF" && !rules_.ascii) end_of_file_ = end_marker_ = true;
      else if (v == "TABLE") ss_.table_opened = true, ss_.in_layer_table = false;
      else if (v == "ENDTBL") ss_.table_opened = ss_.in_layer_table = false;
      else if (v == "LAYER" && ss_.in_layer_table) es_.layer_entry = es_.layer_ready = true;
      else if (v == "BLOCK_RECORD") es_.is_block_record = rules_.items;
      return OVK_OK;
    case 5:
      if (es_.is_block_record) es_.record_handle = parse_handle(v);
      return OVK_OK;
    case 100:
      return on_marker(v);
    case 2:
      // Only the first group 2 of a record names it. The first record named exactly like
      // "*Paper_Space" (12 characters) becomes the paper-space block.
      if (es_.is_block_record && !es_.record_added) {
        const std::string_view name = v.substr(0, v.find('\0'));
        c_.block_records.push_back({es_.record_handle, c_.names.intern(name)});
        es_.record_added = true;
        if (c_.paper_space_block == 0 && name.size() == 12 && is_paper_space_name(name))
          c_.paper_space_block = c_.block_records.back().name;
      }
      // The first group 2 of a ready layer entry is its name; the layer counts as visible until
      // its flags say otherwise.
      if (es_.layer_ready && !es_.layer_added) {
        c_.layers.push_back({c_.names.intern(v), true});
        es_.layer_added = true;
      } else if (v == "LAYER") {
        // A LAYER name outside an opened table makes an ASCII drawing invalid.
        if (ss_.table_opened) ss_.in_layer_table = true;
        else if (rules_.ascii) return OVK_ERR_INVALID_DRAWING;
      }
      return OVK_OK;
    case 70:
      // Bit 1 of the flags hides the layer. Example: 70 = 5 gives visible false; 70 = 4 gives
      // visible true.
      if (es_.layer_ready && es_.layer_added && ss_.in_layer_table) c_.layers.back().visible = !(pair.as_int() & 1);
      return OVK_OK;
    default:
      return OVK_OK;
  }
}

int TextWalker::blocks(const Pair& pair) {
  std::string_view v = pair.value;
  // In ASCII drawings, ENDBLK or ENDSEC as the value of any group other than 0, 310 or 410 makes
  // the drawing invalid.
  if (pair.code != 0 && pair.code != 310 && pair.code != 410 && rules_.ascii && (v == "ENDBLK" || v == "ENDSEC"))
    return OVK_ERR_INVALID_DRAWING;
  switch (pair.code) {
    case 0:
      if (v == "ENDSEC") end_section();
      else if (v == "EOF" && !rules_.ascii) end_of_file_ = end_marker_ = true;
      else if (v == "BLOCK") ss_.in_block = ss_.block_begin = es_.is_block = true;
      else if (v == "ENDBLK") ss_.in_block = ss_.block_begin = ss_.paper_block = false;
      else return object_start(v);
      return OVK_OK;
    case 100:
      return on_marker(v);
    case 2:
      // The block name is taken once, from the group 2 after BLOCK (or after AcDbBlockBegin when
      // markers are written).
      if (ss_.block_begin) {
        const std::string_view name = v.substr(0, v.find('\0'));
        block_name_ = c_.names.intern(name);
        ss_.block_begin = false;
        ss_.paper_block = rules_.items && is_paper_space_name(name);
        // The 12-character check keeps "*Paper_Space0" and the like from being taken as the main
        // paper-space block.
        if (ss_.paper_block && c_.paper_space_block == 0 && name.size() == 12) c_.paper_space_block = block_name_;
      } else if (es_.dimension_ready) {
        // A dimension's group 2 names its anonymous block, owned by the block being defined.
        c_.dimensions.push_back({c_.names.intern(v), block_name_, 0, entity_layout()});
        es_.dimension_added = true;
      } else if (es_.insert_ready && rules_.newer_rules) {
        if (!es_.insert_added) add_insert();
        c_.inserts.back().block = c_.names.intern(v);
      } else {
        attach_tag(v);
      }
      return OVK_OK;
    case 101:
      on_embedded_object(v);
      return OVK_OK;
    case 10: case 20: case 30:
      if (es_.embedded_text) return OVK_OK;  // the embedded text stands at its attribute's point
      // The insert's point is written straight into its placement. Other entities' points go to
      // position_ for their texts.
      if (es_.insert_ready && rules_.newer_rules) {
        if (!es_.insert_added) add_insert();
        double r = pair.as_real();
        Point& p = c_.inserts.back().point;
        (pair.code == 10 ? p.x : pair.code == 20 ? p.y : p.z) = r;
      } else {
        set_position(pair);
      }
      return OVK_OK;
    case 11: case 21: case 31:
      if (es_.dimension_ready && es_.dimension_added)
        c_.dimensions.back().bits |= pair.code == 11 ? 1 : pair.code == 21 ? 2 : 4;
      return OVK_OK;
    case 67: case 410:
      if (rules_.items) note_space(pair);
      return OVK_OK;
    case 360:
      // Only the first group 360 of an attribute is kept.
      if (es_.is_attrib && es_.dictionary == 0) es_.dictionary = parse_handle(v);
      return OVK_OK;
    case 91:
      if (es_.is_proxy) es_.proxy_class = pair.as_int();
      return OVK_OK;
    case 92: case 160: case 93:
      // The graphics' size comes before their chunks; the entity's own data (93) follow them.
      es_.proxy_graphics = es_.is_proxy && pair.code != 93;
      return OVK_OK;
    case 70:
      // Outside a block definition's own header these flags are ignored here.
      if (ss_.in_block) {
        int32_t flags = pair.as_int();
        if (es_.last_from_attrib) {
          // The flags of an attribute: an invisible one is not shown.
          if ((flags & 1) && !c_.texts.empty()) hide_attribute_value(OVK_HIDDEN_INVISIBLE_ATTRIBUTE);
          es_.last_from_attrib = false;
        } else if (es_.last_from_attdef) {
          // The flags of a definition (4 is its "verify", not the external reference of a block's
          // flags): one that is not constant is not text of the block.
          if (!(flags & 2) && !c_.texts.empty()) hide_attribute_value(OVK_HIDDEN_DEFINITION_IN_BLOCK);
          es_.last_from_attdef = false;
        } else if (flags & 4) {
          // The block's own flags with bit 4 arm group 1 as the xref path through collector_armed.
          es_.is_xref = true;
        }
      }
      return OVK_OK;
    default:
      return OVK_OK;
  }
}

int TextWalker::entities(const Pair& pair) {
  std::string_view v = pair.value;
  switch (pair.code) {
    case 0:
      if (v == "ENDSEC") end_section();
      else if (v == "EOF" && !rules_.ascii) end_of_file_ = end_marker_ = true;
      else return object_start(v);
      return OVK_OK;
    case 100:
      return on_marker(v);
    case 2:
      if (es_.dimension_ready) {
        // Among the entities a dimension has no owner block, so 0 is recorded.
        c_.dimensions.push_back({c_.names.intern(v), 0, 0, entity_layout()});
        es_.dimension_added = true;
      } else if (es_.insert_ready) {
        if (!es_.insert_added) add_insert();
        // Also remembered in attribute_block_, so that the ATTRIBs after this INSERT name its
        // block.
        c_.inserts.back().block = attribute_block_ = c_.names.intern(v);
      } else {
        attach_tag(v);
      }
      return OVK_OK;
    case 8:
      // Texts take the layer of their own entity, attribute values included; other entities leave
      // the layer of the last text as it is.
      if (es_.is_text || es_.is_mtext || es_.is_tolerance || es_.is_attrib || es_.is_attdef || es_.is_proxy ||
          multileader_.active())
        layer_name_ = c_.names.intern(v);
      return OVK_OK;
    case 101:
      on_embedded_object(v);
      return OVK_OK;
    case 10: case 20: case 30:
      // Points of the embedded text are skipped so that the attribute keeps its own point.
      if (es_.embedded_text) return OVK_OK;  // the embedded text stands at its attribute's point
      if (es_.insert_ready) {
        if (!es_.insert_added) add_insert();
        double r = pair.as_real();
        Point& p = c_.inserts.back().point;
        (pair.code == 10 ? p.x : pair.code == 20 ? p.y : p.z) = r;
      } else {
        set_position(pair);
      }
      return OVK_OK;
    case 11: case 21: case 31:
      if (es_.dimension_ready && es_.dimension_added)
        c_.dimensions.back().bits |= pair.code == 11 ? 1 : pair.code == 21 ? 2 : 4;
      return OVK_OK;
    case 67: case 410:
      if (rules_.items) note_space(pair);
      return OVK_OK;
    case 360:
      if (es_.is_attrib && es_.dictionary == 0) es_.dictionary = parse_handle(v);
      return OVK_OK;
    case 91:
      if (es_.is_proxy) es_.proxy_class = pair.as_int();
      return OVK_OK;
    case 92: case 160: case 93:
      // The graphics' size comes before their chunks; the entity's own data (93) follow them.
      es_.proxy_graphics = es_.is_proxy && pair.code != 93;
      return OVK_OK;
    case 70:
      // Among the entities only attribute flags matter; bit 1 hides the value, and the flag is
      // cleared either way.
      if ((pair.as_int() & 1) && es_.last_from_attrib && !c_.texts.empty())
        hide_attribute_value(OVK_HIDDEN_INVISIBLE_ATTRIBUTE);
      es_.last_from_attrib = false;
      return OVK_OK;
    default:
      return OVK_OK;
  }
}

}  // namespace vx::dxf
