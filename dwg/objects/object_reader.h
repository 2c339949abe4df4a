#pragma once
// Sections of a drawing as byte images, the object map, the classes scan and the walk over every
// object, which frames each one and hands it to the decoder for its type.
#include <cstdint>
#include <vector>

#include "dwg/base/status.h"
#include "dwg/dwg_context.h"
#include "dwg/base/file_image.h"
#include "dwg/objects/decoders.h"
#include "dwg/objects/object_bytes.h"

namespace vx::dwg {

// R13 to 2000: reads the whole file once and takes the section locators from its header.
// OK, 25 (short read), 12.
Status load_file_sections(DwgContext& ctx, FileImage& file_image);

// R13 to 2000 read from a source that does not hold its bytes: takes the locators, the classes and
// the object map with a read each, and leaves the objects to be read through `objects`' window (or
// whole, when the map sends the reader back and forth in the file). OK, 25 (short read), 12, or the
// class or map readers' failures.
Status load_file_parts(DwgContext& ctx, ObjectBytes& objects);

// Fills ctx.classes from a classes image (2004 format on) or the class section of R13 to 2000.
Status read_classes_image(DwgContext& ctx, SectionView classes);
Status read_class_section(DwgContext& ctx, SectionView class_data);

// Decodes the object map sections. `limit`: the largest offset an object may have (3002 beyond).
Status read_object_map(DwgContext& ctx, SectionView map, uint64_t limit);

// Where the object at `offset` of `objects` lies: the start of its bytes after its MS size, and
// that size. False when they are not all inside `objects`.
bool locate_object(SectionView objects, uint32_t offset, size_t& start, uint64_t& size);

// How framing a located object went: framed (in ctx.cursor, `obj` filled), cut short by the end of
// `objects` (a read error where the objects lie in the file), or passed over (not an object to read).
enum class Framing : uint8_t { kFramed, kCut, kPassed };
Framing frame_object(DwgContext& ctx, SectionView objects, size_t start, uint64_t size, FramedObject& obj);

// Walks the map: frames every object of `objects` (absolute file offsets up to the 2000 format,
// offsets into the objects image otherwise) and decodes it, then reads the originals of multi-line
// attributes. OK or the first decoder's failure.
Status read_objects(DwgContext& ctx, ObjectBytes& objects, bool short_is_read_error);

}  // namespace vx::dwg
