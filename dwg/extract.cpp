#include "dwg/extract.h"

#include <cstring>

#include "dwg/container/r2004_container.h"
#include "dwg/container/r2007_container.h"
#include "dwg/multileader_decoder.h"
#include "dwg/object_reader.h"
#include "dwg/resolve.h"

namespace vx::dwg {

namespace {

// The 2000 format: sections straight from the file, whose bytes are read once into memory.
int read_r2000_drawing(DwgContext& ctx) {
  FileImage image;
  int rc = load_r2000_file(ctx, image);
  if (rc) return rc;
  const FileLocators& l = ctx.locators;
  // Class data: after the 16-byte sentinel and the size field, without CRC and end sentinel. They
  // give the numbers of the class-based objects; a damaged class section ends the request only
  // when embedded objects are extracted, otherwise those objects are passed over.
  const bool classes_required = (ctx.flags & OVK_FLAG_EMBED_EXTRACT) != 0;
  const uint64_t start = static_cast<uint64_t>(l.classes_seeker) + 20;
  const uint64_t length = l.classes_size >= 38 ? l.classes_size - 38 : 0;
  if (l.classes_size >= 38 && start <= image.size() && length <= image.size() - start) {
    rc = read_classes_r2000(ctx, {image.data() + start, static_cast<size_t>(length)});
    if (rc && classes_required) return rc;
  } else if (classes_required) {
    return OVK_ERR_CANT_READ;
  }
  if (l.map_seeker > image.size()) return OVK_ERR_CANT_READ;
  rc = read_object_map(ctx, {image.data() + l.map_seeker, image.size() - l.map_seeker}, l.map_seeker);
  if (rc) return rc;
  return read_objects(ctx, {image.data(), image.size()}, true);
}

// The 2004 format and later: the container leaves the sections as images.
int read_paged_drawing(DwgContext& ctx) {
  int rc = ctx.format->layout == FileLayout::kR2007Pages ? load_r2007_sections(*ctx.source, ctx.images)
                                                         : load_r2004_sections(*ctx.source, ctx.images);
  if (rc) return rc;
  return read_section_images(ctx);
}

}  // namespace

int read_section_images(DwgContext& ctx) {
  int rc;
  const auto& classes = ctx.images[kSectionClasses].bytes;
  const auto& handles = ctx.images[kSectionHandles].bytes;
  const auto& objects = ctx.images[kSectionObjects].bytes;
  if (ctx.version >= 21) {
    rc = read_classes_image(ctx, {classes.data(), classes.size()});
    if (rc) return rc;
  } else {
    scan_multileader_class_r2004(ctx, classes.data(), classes.size());
  }
  rc = read_object_map(ctx, {handles.data(), handles.size()}, objects.size());
  if (rc) return rc;
  return read_objects(ctx, {objects.data(), objects.size()}, false);
}

int extract_drawing(DwgContext& ctx) {
  uint8_t first[7];
  if (ctx.source->read_at(0, first, 7) != 7) return OVK_ERR_CANT_READ;
  const DwgVersion* row = dwg_version_of(first);
  if (row == nullptr) {
    // A version text this reader knows without its terminating zero is a damaged header, not an
    // unknown version.
    for (const DwgVersion& v : kDwgVersions)
      if ((v.text_plugins & ctx.variant->plugins) != 0 && std::memcmp(first, v.magic, 6) == 0)
        return OVK_ERR_INVALID_DRAWING;
    return OVK_ERR_UNSUPPORTED_VERSION;
  }
  if ((row->text_plugins & ctx.variant->plugins) == 0) return OVK_ERR_UNSUPPORTED_VERSION;
  // The R13/R14 rows belong to the reader of that line, which comes with its own text path.
  if (row->layout == FileLayout::kR13Sections) return OVK_ERR_UNSUPPORTED_VERSION;
  ctx.set_format(*row);
  int rc = ctx.writer.init(ctx.options, ctx.utf16() ? TextForm::kUtf16 : TextForm::kCodePage, ctx.text_page());
  if (rc) return rc;
  rc = row->layout == FileLayout::kR2000File ? read_r2000_drawing(ctx) : read_paged_drawing(ctx);
  if (rc) return rc;
  rc = resolve_and_write(ctx);
  if (rc) return rc;
  ctx.log_text("GetDwgText Completed!\r\n");
  return 0;
}

}  // namespace vx::dwg
