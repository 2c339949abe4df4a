#pragma once
// Objects of the text-bearing kinds, built field by field for any format version, and a runner
// that puts them through the object layer (section images) or through a whole 2000-format file.
#include <string>
#include <utility>
#include <vector>

#include "dwg/objects/decoders.h"
#include "dwg/driver.h"
#include "dwg/dwg_context.h"
#include "dwg/extract.h"
#include "dwg/objects/resolve.h"
#include "dwg/sources.h"
#include "dwg/r14/r14_variant.h"
#include "dwg/variant.h"
#include "tests/support/dwg_writer.h"

namespace vx::test::dwgfx {

using Objects = std::vector<std::pair<uint32_t, std::vector<uint8_t>>>;

// Versions: 12 (R13), 14 (R14), 15 (2000), 18 (2004), 21 (2007), 24 (2010), 27 (2013), 32 (2018).
inline bool r13_line(int v) { return v <= 14; }

// The fields TEXT, ATTRIB and ATTDEF share, up to and including the value.
inline void text_fields(ObjectWriter& o, double x, double y, const std::string& value) {
  const int v = o.version();
  auto& d = o.data();
  if (r13_line(v)) {
    d.bd(0);  // elevation
    d.rd2(x, y);
    d.rd2(0, 0);  // alignment point
    d.bd3(0, 0, 1);
    for (int i = 0; i < 5; ++i) d.bd(i == 3 ? 2.5 : 0);  // thickness, oblique, rotation, height, width
  } else {
    d.rc(0x01 | 0x02 | 0x04 | 0x08 | 0x10 | 0x20 | 0x40 | 0x80);  // defaults everywhere, no elevation
    d.rd2(x, y);
    d.b(1);     // default extrusion
    d.b(1);     // zero thickness
    d.rd(2.5);  // height
  }
  o.text(value);
  if (r13_line(v))
    for (int i = 0; i < 3; ++i) d.bs(0);  // generation, alignments
}

inline std::vector<uint8_t> text(int v, uint32_t handle, double x, double y, const std::string& s,
                                 uint32_t type = vx::dwg::kTypeText, uint32_t layer = 0x10) {
  ObjectWriter o(v, type);
  o.entity_prefix(handle);
  text_fields(o, x, y, s);
  o.entity_handles(layer);
  return o.finish();
}

inline std::vector<uint8_t> mtext(int v, uint32_t handle, double x, double y, const std::string& s) {
  ObjectWriter o(v, vx::dwg::kTypeMText);
  o.entity_prefix(handle);
  auto& d = o.data();
  d.bd3(x, y, 0);
  for (int i = 0; i < (v >= 21 ? 9 : 8); ++i) d.bd(0);
  d.bs(1);
  d.bs(1);
  d.bd(0);
  d.bd(0);
  o.text(s);
  o.entity_handles(0x10);
  return o.finish();
}

// ATTRIB (value wanted) or ATTDEF; `owner`: the handle of the owning reference or block (0: none,
// the attribute stands in model space). `flags`: invisible 1, constant 2. `dictionary`: its
// extension dictionary (0: none).
inline std::vector<uint8_t> attribute(int v, bool attrib, uint32_t handle, double x, double y,
                                      const std::string& value, const std::string& tag, uint32_t owner,
                                      uint32_t flags = 0, uint32_t layer = 0x10, uint32_t dictionary = 0) {
  ObjectWriter o(v, attrib ? vx::dwg::kTypeAttrib : vx::dwg::kTypeAttdef);
  o.set_dictionary(dictionary);
  o.entity_prefix(handle, owner ? 0 : 2);
  auto& d = o.data();
  text_fields(o, x, y, value);
  if (v >= 24) d.rc(0);  // version
  if (v >= 32) d.rc(1);  // a single-line attribute
  o.text(tag);
  d.bs(0);  // field length
  d.rc(flags);
  if (v >= 21) d.b(0);  // lock position
  if (!attrib) {
    if (v >= 24) d.rc(0);
    o.text("prompt");
  }
  o.entity_handles(layer, owner);
  return o.finish();
}

// INSERT of `block` at (x, y); attribute handles (ATTRIBs then SEQEND for lists; the first and last
// for the ranges up to 2000).
// `colour_book`: the handle of a colour-book colour (2004 on), 0 for none.
// `type`: another type that opens like INSERT (a table's class number).
inline std::vector<uint8_t> insert(int v, uint32_t handle, double x, double y, uint32_t block,
                                   const std::vector<uint32_t>& attribs = {}, uint32_t colour_book = 0,
                                   uint32_t layer = 0x10, uint32_t owner = 0, uint32_t type = vx::dwg::kTypeInsert) {
  ObjectWriter o(v, type);
  o.set_colour_book(colour_book != 0);
  o.entity_prefix(handle, owner ? 0 : 2);
  auto& d = o.data();
  d.bd3(x, y, 0);
  if (r13_line(v)) {
    d.bd3(1, 1, 1);
  } else {
    d.bb(3);  // unit scale
  }
  d.bd(0);
  d.bd(0);
  d.bd(0);
  d.bd(1);
  d.b(attribs.empty() ? 0 : 1);
  if (v >= 18 && !attribs.empty()) d.bl(static_cast<uint32_t>(attribs.size()));
  o.entity_handles(layer, owner, colour_book);
  auto& h = o.handles();
  h.h(5, block);  // block header
  if (!attribs.empty()) {
    if (v <= 15) {
      h.h(4, attribs.front());
      h.h(4, attribs.back());
    } else {
      for (uint32_t a : attribs) h.h(3, a);
      h.h(3, 0x7FFF);  // SEQEND
    }
  }
  return o.finish();
}

// BLOCK_HEADER named `name` holding `entities` (handles).
inline std::vector<uint8_t> block_header(int v, uint32_t handle, const std::string& name,
                                         const std::vector<uint32_t>& entities) {
  ObjectWriter o(v, vx::dwg::kTypeBlockHeader);
  o.object_prefix(handle);
  auto& d = o.data();
  o.text(name);
  d.b(0);
  if (v < 21) d.bs(0);  // xref index, up to the 2004 format
  d.b(0);
  d.b(name.starts_with("*") ? 1 : 0);  // anonymous
  d.b(0);
  d.b(0);  // not an external reference
  d.b(0);  // not overlaid
  if (v >= 15) d.b(0);  // loaded
  if (v >= 18) d.bl(static_cast<uint32_t>(entities.size()));
  d.bd3(0, 0, 0);
  o.text("");  // no xref path
  auto& h = o.handles();
  h.h(4, 1);  // block control
  if (v <= 15) {
    h.h(3, 0);     // dictionary
    h.h(5, 0);     // null hard pointer
    h.h(3, 0x7000 + handle);  // BLOCK entity
    if (!entities.empty()) {
      h.h(4, entities.front());
      h.h(4, entities.back());
    } else {
      h.h(4, 0);
      h.h(4, 0);
    }
  } else {
    h.h(3, 0x7000 + handle);
    for (uint32_t e : entities) h.h(3, e);
  }
  h.h(3, 0x7100 + handle);  // ENDBLK
  return o.finish();
}

// LAYER `handle`, frozen or not, switched off or not.
inline std::vector<uint8_t> layer(int v, uint32_t handle, const std::string& name, bool frozen, bool off = false) {
  ObjectWriter o(v, vx::dwg::kTypeLayer);
  o.object_prefix(handle);
  auto& d = o.data();
  o.text(name);
  d.b(0);
  if (v < 21) d.bs(0);  // xref index, up to the 2004 format
  d.b(0);
  if (r13_line(v)) {
    d.b(frozen ? 1 : 0);
    d.b(off ? 0 : 1);  // on
    d.b(0);
    d.b(0);
  } else {
    d.bs((frozen ? 1 : 0) | (off ? 2 : 0));
  }
  d.bs(7);  // colour
  o.handles().h(4, 2);  // layer table
  return o.finish();
}

// A linear DIMENSION whose anonymous block is `block`, text midpoint (x, y). With another `type` (a
// class number), the same common dimension fields under that type and no fields of its own.
inline std::vector<uint8_t> dimension(int v, uint32_t handle, double x, double y, uint32_t block,
                                      uint32_t type = vx::dwg::kTypeDimLinear, uint32_t colour_book = 0) {
  ObjectWriter o(v, type);
  o.set_colour_book(colour_book != 0);
  o.entity_prefix(handle);
  auto& d = o.data();
  if (v >= 24) d.rc(0);
  d.bd(0);
  d.bd(0);
  d.bd(1);
  d.rd2(x, y);
  d.bd(0);
  d.rc(0);
  if (v < 21) d.tv("");
  for (int i = 0; i < 6; ++i) d.bd(0);
  if (v >= 15) {
    d.bs(5);
    d.bs(1);
    d.bd(1);
    d.bd(12.5);
  }
  if (v >= 21) {
    d.b(0);
    d.b(0);
    d.b(0);
  }
  d.rd2(0, 0);
  if (type == vx::dwg::kTypeDimLinear)
    for (int i = 0; i < 11; ++i) d.bd(0);
  d.rl(0);  // room after the fields
  o.entity_handles(0x10, 0, colour_book);
  auto& h = o.handles();
  h.h(5, 0x11);   // dimension style
  h.h(5, block);  // anonymous block
  return o.finish();
}

// A DICTIONARY owned by `owner` with the named entries (soft owners), in their order. `count`:
// the entry count it states, when not theirs.
inline std::vector<uint8_t> dictionary(int v, uint32_t handle, uint32_t owner,
                                       const std::vector<std::pair<std::string, uint32_t>>& entries,
                                       int64_t count = -1) {
  ObjectWriter o(v, vx::dwg::kTypeDictionary);
  o.object_prefix(handle);
  auto& d = o.data();
  d.bl(count >= 0 ? static_cast<uint32_t>(count) : static_cast<uint32_t>(entries.size()));
  if (r13_line(v)) {
    d.rc(0);
  } else {
    d.bs(0);  // cloning flag
    d.rc(0);  // hard-owner flag
  }
  for (const auto& e : entries) o.text(e.first);
  auto& h = o.handles();
  h.h(4, owner);
  if (v <= 15) h.h(3, 0);  // no extension dictionary of its own
  for (const auto& e : entries) h.h(2, e.second);
  return o.finish();
}

// An XRECORD owned by `owner` holding `items` (written in the version's text form); `count`: the
// data's byte count it states, when not theirs.
inline std::vector<uint8_t> xrecord(int v, uint32_t handle, uint32_t owner, const XrecordItems& items,
                                    int64_t count = -1) {
  ObjectWriter o(v, vx::dwg::kTypeXrecord);
  o.object_prefix(handle);
  auto& d = o.data();
  d.bl(count >= 0 ? static_cast<uint32_t>(count) : static_cast<uint32_t>(items.bytes.size()));
  d.raw(items.bytes);
  if (v >= 15) d.bs(0);  // cloning flag
  auto& h = o.handles();
  h.h(4, owner);
  if (v <= 15) h.h(3, 0);
  return o.finish();
}

// A text item of the structured channel, its strings in the target charset.
struct Item {
  uint32_t kind = 0;
  std::string text, tag, block, layout;
  double x = 0, y = 0;
  // OVK_HIDDEN_* when the item is marked hidden, else 0; a hidden mark without a reason, or a
  // reason without the mark, is kHiddenMismatch.
  uint32_t hidden = 0;
};
inline constexpr uint32_t kHiddenMismatch = 0xFFFF;

struct Result {
  int rc = -99;
  std::string text;
  std::vector<Item> items;  // only when the run asked for them
};

inline int collect(void* context, const void* data, size_t length) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), length);
  return 0;
}

inline int collect_item(void* context, const OvkTextItem* item) {
  Item i;
  i.kind = item->kind;
  i.text.assign(item->text, item->text_length);
  if (item->tag != nullptr) i.tag.assign(item->tag, item->tag_length);
  i.block.assign(item->block, item->block_length);
  i.layout.assign(item->layout, item->layout_length);
  i.x = item->x;
  i.y = item->y;
  const bool marked = (item->flags & OVK_ITEM_HIDDEN) != 0;
  i.hidden = marked == (item->hidden != OVK_HIDDEN_NONE) ? item->hidden : kHiddenMismatch;
  static_cast<std::vector<Item>*>(context)->push_back(std::move(i));
  return 0;
}

inline ExtractOptions utf8_options(uint32_t flags = OVK_FLAG_SEPARATOR, uint16_t separator = '|') {
  ExtractOptions o{};
  std::snprintf(o.target_charset, sizeof o.target_charset, "%s", "UTF-8");
  o.flags = flags;
  o.separator = separator;
  return o;
}

inline vx::dwg::DwgVersion dwg_version(int v) { return static_cast<vx::dwg::DwgVersion>(v); }

// The 2004-format and later path: objects as section images, then resolution and writing.
inline Result run_images(int version, const Objects& objects, const ExtractOptions& options = utf8_options(),
                         uint16_t language = OVK_LANG_WESTERN, std::vector<uint8_t> classes = {},
                         bool with_items = false) {
  static const vx::dwg::DwgVariant variant{"OvkDwg24", vx::dwg::kOvkDwg15 | vx::dwg::kOvkDwg24 | vx::dwg::kOvkDwg32,
                                           "dwg2007", true};
  vx::dwg::DwgContext ctx;
  Result r;
  OvkOutStream stream{collect, &r.text};
  ctx.variant = &variant;
  ctx.options = &options;
  ctx.flags = options.flags;
  ctx.language = language;
  ctx.set_format(vx::dwg::version_row(dwg_version(version)));
  std::vector<uint8_t> objects_image, handles_image;
  build_images(objects, version, objects_image, handles_image);
  ctx.images[vx::dwg::kSectionObjects].bytes.assign(objects_image.begin(), objects_image.end());
  ctx.images[vx::dwg::kSectionHandles].bytes.assign(handles_image.begin(), handles_image.end());
  ctx.images[vx::dwg::kSectionClasses].bytes.assign(classes.begin(), classes.end());
  vx::dwg::MemorySource none(nullptr, 0);
  ctx.source = &none;
  ctx.sink.stream = &stream;
  const OvkItemSink items{collect_item, &r.items};
  if (with_items) ctx.sink.items = &items;
  r.rc = ctx.writer.init(&options).code();
  ctx.writer.set_text_form(version >= 21 ? vx::dwg::TextForm::kUtf16 : vx::dwg::TextForm::kCodePage,
                           vx::code_page_of_language(language));
  if (r.rc == 0) r.rc = vx::dwg::read_section_images(ctx).code();
  if (r.rc == 0) r.rc = vx::dwg::resolve_and_write(ctx).code();
  return r;
}

inline const vx::dwg::DwgVariant kOvkDwg15Variant{"OvkDwg15", vx::dwg::kOvkDwg15, "dwg2004", false};

// A whole file whose objects lie at file offsets (R13 to 2000) through the driver's stream path.
inline Result run_file_bytes(const std::vector<uint8_t>& file, const ExtractOptions& options = utf8_options(),
                             uint16_t language = OVK_LANG_WESTERN, const vx::EmbedHost* host = nullptr,
                             const vx::dwg::DwgVariant& variant = kOvkDwg15Variant, bool with_items = false) {
  Result r;
  OvkOutStream stream{collect, &r.text};
  SourceInfo info{};
  info.language_code = language;
  vx::dwg::MemorySource source(file.data(), file.size());
  const OvkItemSink items{collect_item, &r.items};
  r.rc = vx::dwg::extract_to_stream(variant, source, &stream, &options, &info, nullptr, host,
                                    with_items ? &items : nullptr);
  return r;
}

inline std::vector<uint8_t> r2000_file(const Objects& objects, std::vector<uint8_t> class_data = {},
                                       const std::string& version = "AC1015") {
  R2000Writer w;
  w.set_version(version);
  w.set_class_data(std::move(class_data));
  for (const auto& [h, data] : objects) w.add_object(h, data);
  return w.build();
}

}  // namespace vx::test::dwgfx

namespace vx::test::dwgfx {

// Every version of the object layer, in the fixtures' numbering.
inline constexpr int kAllVersions[] = {12, 14, 15, 18, 21, 24, 27, 32};

// One drawing of `objects` in version v through its plug-in's path: R13 to 2000 as a whole file,
// later versions as section images.
// `with_items`: the structured channel's items too.
inline Result run_version(int v, const Objects& objects, const ExtractOptions& options = utf8_options(),
                          uint16_t language = OVK_LANG_WESTERN, std::vector<uint8_t> classes = {},
                          bool with_items = false) {
  if (v == 12 || v == 14)
    return run_file_bytes(r2000_file(objects, std::move(classes), v == 12 ? "AC1012" : "AC1014"), options, language,
                          nullptr, vx::dwg::r14::kOvkDwg14Variant, with_items);
  if (v == 15) return run_file_bytes(r2000_file(objects, std::move(classes)), options, language, nullptr,
                                     kOvkDwg15Variant, with_items);
  return run_images(v, objects, options, language, std::move(classes), with_items);
}

}  // namespace vx::test::dwgfx
