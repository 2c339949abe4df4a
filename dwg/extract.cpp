#include "dwg/extract.h"

#include <cstring>

#include "dwg/container/r2004_container.h"
#include "dwg/container/r2007_container.h"
#include "dwg/objects/multileader_decoder.h"
#include "dwg/objects/object_reader.h"
#include "dwg/objects/resolve.h"

namespace vx::dwg {

namespace {

// R13 to 2000 from a source that holds its bytes: sections straight from them.
Status read_file_drawing_in_memory(DwgContext& ctx) {
  FileImage image;
  if (Status s = load_file_sections(ctx, image); s.failed()) return s;
  const FileLocators& l = ctx.locators;
  // Class data: after the 16-byte sentinel and the size field, without CRC and end sentinel. They
  // give the numbers of the class-based objects; from 2000 on a damaged class section ends the
  // request when embedded objects are extracted, otherwise those objects are passed over. R13/R14
  // embedded objects have a type of their own and need no class.
  const bool classes_required = (ctx.flags & OVK_FLAG_EMBED_EXTRACT) != 0 && !r13_line(ctx.version);
  const uint64_t start = static_cast<uint64_t>(l.classes_seeker) + 20;
  const uint64_t length = l.classes_size >= 38 ? l.classes_size - 38 : 0;
  if (l.classes_size >= 38 && start <= image.size() && length <= image.size() - start) {
    const Status s = read_class_section(ctx, {image.data() + start, static_cast<size_t>(length)});
    if (s.failed() && classes_required) return s;
  } else if (classes_required) {
    return OVK_ERR_CANT_READ;
  }
  if (l.map_seeker > image.size()) return OVK_ERR_CANT_READ;
  if (Status s = read_object_map(ctx, {image.data() + l.map_seeker, image.size() - l.map_seeker}, l.map_seeker);
      s.failed())
    return s;
  ObjectBytes objects({image.data(), image.size()});
  return read_objects(ctx, objects, true);
}

// R13 to 2000: the header, classes and map with a read each, then the objects through a window
// that moves on through the file, so that the whole file is not held while the texts are collected.
Status read_file_drawing(DwgContext& ctx) {
  if (ctx.source->bytes_in_memory() != nullptr) return read_file_drawing_in_memory(ctx);
  const int64_t size = ctx.source->size();
  ObjectBytes objects(*ctx.source, size > 0 ? static_cast<uint64_t>(size) : 0);
  if (Status s = load_file_parts(ctx, objects); s.failed()) return s;
  return read_objects(ctx, objects, true);
}

// The 2004 format and later: the container leaves the sections as images.
Status read_paged_drawing(DwgContext& ctx) {
  const Status loaded = ctx.format->layout == FileLayout::kR2007Pages ? load_r2007_sections(*ctx.source, ctx.images)
                                                                     : load_r2004_sections(*ctx.source, ctx.images);
  if (loaded.failed()) return loaded;
  return read_section_images(ctx);
}

// The start of the file header: the version text, and at 0x13 the code-page index of the drawing's
// 8-bit text.
constexpr size_t kHeadBytes = 0x15;

// The version row of a drawing, or the status that ends it: a version the plug-in does not read,
// or a damaged header (a version text the plug-in knows without its terminating zero). A plug-in
// that makes no version test takes any other file as its last version.
Result<const VersionRow*> version_of(const DwgContext& ctx, const uint8_t* head) {
  const VersionRow* row = dwg_version_of(head);
  if (row != nullptr && (row->text_plugins & ctx.variant->plugins) != 0) return row;
  if (ctx.variant->any_file_as != nullptr) return ctx.variant->any_file_as;
  if (row == nullptr)
    for (const VersionRow& v : kDwgVersions)
      if ((v.text_plugins & ctx.variant->plugins) != 0 && std::memcmp(head, v.magic, 6) == 0)
        return Status(OVK_ERR_INVALID_DRAWING);
  return Status(OVK_ERR_UNSUPPORTED_VERSION);
}

}  // namespace

Status read_section_images(DwgContext& ctx) {
  const auto& classes = ctx.images[kSectionClasses].bytes;
  const auto& handles = ctx.images[kSectionHandles].bytes;
  const auto& objects = ctx.images[kSectionObjects].bytes;
  if (ctx.version >= DwgVersion::kR2007) {
    if (Status s = read_classes_image(ctx, {classes.data(), classes.size()}); s.failed()) return s;
  } else {
    scan_multileader_class_r2004(ctx, classes.data(), classes.size());
  }
  if (Status s = read_object_map(ctx, {handles.data(), handles.size()}, objects.size()); s.failed()) return s;
  ObjectBytes bytes({objects.data(), objects.size()});
  return read_objects(ctx, bytes, false);
}

Status extract_drawing(DwgContext& ctx) {
  uint8_t head[kHeadBytes] = {};
  const size_t got = ctx.source->read_at(0, head, sizeof head);
  if (got < 7) return OVK_ERR_CANT_READ;
  const Result<const VersionRow*> found = version_of(ctx, head);
  if (!found.ok()) return found.status();
  const VersionRow* row = found.value();
  ctx.set_format(*row);
  const CodePage* declared = got == kHeadBytes ? code_page_of_dwg_index(head[0x13] | (head[0x14] << 8)) : nullptr;
  ctx.code_page = &drawing_code_page(declared, ctx.language);
  ctx.writer.set_text_form(ctx.utf16() ? TextForm::kUtf16 : TextForm::kCodePage, *ctx.code_page);
  const Status read = row->layout == FileLayout::kFileSections ? read_file_drawing(ctx) : read_paged_drawing(ctx);
  if (read.failed()) return read;
  // What only the object pass reads (the object map, the section images) is let go before the texts
  // are placed and written, so that it does not add to the drawing's peak of memory.
  ctx.map = ObjectMap();
  ctx.images = SectionImages();
  if (Status s = resolve_and_write(ctx); s.failed()) return s;
  ctx.log_line("GetDwgText Completed!");
  return OVK_OK;
}

}  // namespace vx::dwg
