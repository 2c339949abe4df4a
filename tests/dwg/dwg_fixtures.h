#pragma once
// Objects of the text-bearing kinds, built field by field for any format version, and a runner
// that puts them through the object layer (section images) or through a whole 2000-format file.
#include <string>
#include <utility>
#include <vector>

#include "dwg/decoders.h"
#include "dwg/driver.h"
#include "dwg/dwg_context.h"
#include "dwg/extract.h"
#include "dwg/resolve.h"
#include "dwg/sources.h"
#include "dwg/variant.h"
#include "tests/support/dwg_writer.h"

namespace vx::test::dwgfx {

using Objects = std::vector<std::pair<uint32_t, std::vector<uint8_t>>>;

inline std::vector<uint8_t> text(int v, uint32_t handle, double x, double y, const std::string& s,
                                 uint32_t type = vx::dwg::kTypeText) {
  ObjectWriter o(v, type);
  o.entity_prefix(handle);
  auto& d = o.data();
  d.rc(0x01 | 0x02 | 0x04 | 0x08 | 0x10 | 0x20 | 0x40 | 0x80);  // defaults everywhere, no elevation
  d.rd2(x, y);
  if (v < 21) {
    d.b(1);      // default extrusion
    d.b(1);      // zero thickness
    d.rd(2.5);   // height
  }
  o.text(s);
  o.handles().h(5, 0x10);  // layer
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
  o.handles().h(5, 0x10);
  return o.finish();
}

// ATTRIB (value wanted) or ATTDEF; `owner`: the handle of the owning reference (0: none).
inline std::vector<uint8_t> attribute(int v, bool attrib, uint32_t handle, double x, double y,
                                      const std::string& value, const std::string& tag, uint32_t owner) {
  ObjectWriter o(v, attrib ? vx::dwg::kTypeAttrib : vx::dwg::kTypeAttdef);
  o.entity_prefix(handle, owner ? 0 : 2);
  auto& d = o.data();
  d.rc(0xFF);
  d.rd2(x, y);
  if (v < 21) {
    d.b(1);
    d.b(1);
    d.rd(2.5);
  }
  o.text(value);
  o.text(tag);
  if (owner) o.handles().h(4, owner);
  o.handles().h(5, 0x10);
  return o.finish();
}

// INSERT of `block` at (x, y); attribute handles (ATTRIBs then SEQEND for lists; the first and last
// for 2000-format ranges).
// `colour_book`: the handle of a colour-book colour (2004 on), 0 for none.
inline std::vector<uint8_t> insert(int v, uint32_t handle, double x, double y, uint32_t block,
                                   const std::vector<uint32_t>& attribs = {}, uint32_t colour_book = 0) {
  ObjectWriter o(v, vx::dwg::kTypeInsert);
  o.set_colour_book(colour_book != 0);
  o.entity_prefix(handle);
  auto& d = o.data();
  d.bd3(x, y, 0);
  d.bb(3);  // unit scale
  d.bd(0);
  d.bd(0);
  d.bd(0);
  d.bd(1);
  d.b(attribs.empty() ? 0 : 1);
  if (v >= 18 && !attribs.empty()) d.bl(static_cast<uint32_t>(attribs.size()));
  auto& h = o.handles();
  if (colour_book) h.h(5, colour_book);
  h.h(5, 0x10);   // layer
  h.h(5, block);  // block header
  if (!attribs.empty()) {
    if (v == 15) {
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
  d.bs(0);
  d.b(0);
  d.b(0);
  d.b(0);
  d.b(0);  // not an external reference
  d.b(0);  // not overlaid
  d.b(0);  // loaded
  if (v >= 18) d.bl(static_cast<uint32_t>(entities.size()));
  d.bd3(0, 0, 0);
  o.text("");  // no xref path
  auto& h = o.handles();
  h.h(4, 1);  // block control
  if (v == 15) {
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
  d.bs(5);
  d.bs(1);
  d.bd(1);
  d.bd(12.5);
  if (v >= 21) {
    d.b(0);
    d.b(0);
    d.b(0);
  }
  d.rd2(0, 0);
  if (type == vx::dwg::kTypeDimLinear)
    for (int i = 0; i < 11; ++i) d.bd(0);
  d.rl(0);  // room after the fields
  auto& h = o.handles();
  if (colour_book) h.h(5, colour_book);
  h.h(5, 0x10);   // layer
  h.h(5, 0x11);   // dimension style
  h.h(5, block);  // anonymous block
  return o.finish();
}

struct Result {
  int rc = -99;
  std::string text;
};

inline int collect(void* context, const void* data, size_t length) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), length);
  return 0;
}

inline ExtractOptions utf8_options(uint32_t flags = OVK_FLAG_SEPARATOR, uint16_t separator = '|') {
  ExtractOptions o{};
  std::snprintf(o.target_charset, sizeof o.target_charset, "%s", "UTF-8");
  o.flags = flags;
  o.separator = separator;
  return o;
}

// The 2004-format and later path: objects as section images, then resolution and writing.
inline Result run_images(int version, const Objects& objects, const ExtractOptions& options = utf8_options(),
                         uint16_t language = OVK_LANG_WESTERN, std::vector<uint8_t> classes = {}) {
  static const vx::dwg::DwgVariant variant{"OvkDwg24", vx::dwg::kOvkDwg15 | vx::dwg::kOvkDwg24, "dwg2007", true};
  vx::dwg::DwgContext ctx;
  Result r;
  OvkOutStream stream{collect, &r.text};
  ctx.variant = &variant;
  ctx.options = &options;
  ctx.flags = options.flags;
  ctx.language = language;
  ctx.set_format(*vx::dwg::dwg_version_numbered(version));
  std::vector<uint8_t> objects_image, handles_image;
  build_images(objects, version, objects_image, handles_image);
  ctx.images[vx::dwg::kSectionObjects].bytes.assign(objects_image.begin(), objects_image.end());
  ctx.images[vx::dwg::kSectionHandles].bytes.assign(handles_image.begin(), handles_image.end());
  ctx.images[vx::dwg::kSectionClasses].bytes.assign(classes.begin(), classes.end());
  vx::dwg::MemorySource none(nullptr, 0);
  ctx.source = &none;
  ctx.sink.stream = &stream;
  r.rc = ctx.writer.init(&options, version >= 21 ? vx::dwg::TextForm::kUtf16 : vx::dwg::TextForm::kCodePage,
                         vx::code_page_of_language(language));
  if (r.rc == 0) r.rc = vx::dwg::read_section_images(ctx);
  if (r.rc == 0) r.rc = vx::dwg::resolve_and_write(ctx);
  return r;
}

// A whole 2000-format file through the driver's stream path.
inline Result run_file_bytes(const std::vector<uint8_t>& file, const ExtractOptions& options = utf8_options(),
                             uint16_t language = OVK_LANG_WESTERN, const vx::EmbedHost* host = nullptr) {
  static const vx::dwg::DwgVariant variant{"OvkDwg15", vx::dwg::kOvkDwg15, "dwg2004", false};
  Result r;
  OvkOutStream stream{collect, &r.text};
  SourceInfo info{};
  info.language_code = language;
  vx::dwg::MemorySource source(file.data(), file.size());
  r.rc = vx::dwg::extract_to_stream(variant, source, &stream, &options, &info, nullptr, host);
  return r;
}

inline std::vector<uint8_t> r2000_file(const Objects& objects, std::vector<uint8_t> class_data = {}) {
  R2000Writer w;
  w.set_class_data(std::move(class_data));
  for (const auto& [h, data] : objects) w.add_object(h, data);
  return w.build();
}

}  // namespace vx::test::dwgfx
