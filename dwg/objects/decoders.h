#pragma once
// Decoders of the objects that carry drawing text or decide where it belongs, for every version
// from R13 to 2018. Each reads what it needs from the framed object and appends at most one record
// to the context's tables.
#include <cstdint>

#include "dwg/base/status.h"
#include "dwg/dwg_context.h"
#include "dwg/objects/object_layouts.h"
#include "dwg/objects/object_types.h"

namespace vx::dwg {

// An object placed in the cursor: its size in bytes, type, data bit size (where the handle stream
// begins, counted from the type field) and the cursor's bit position right after the type field.
// R13/R14 objects state their bit size inside their prefix: it is known once the prefix is read.
struct FramedObject {
  uint32_t size = 0;
  uint32_t type = 0;
  uint64_t bit_size = 0;
  uint64_t after_type = 0;
};

// Whether the cursor has read past the object's bytes. (Its overrun mark is also set by a read up to
// the object's last bit, as it fetches a byte ahead.)
inline bool read_past(const BitCursor& c, const FramedObject& o) { return c.bit_position() > uint64_t{o.size} * 8; }

// Decodes one object into the tables. OK, or the failure that ends the drawing (text cleaning,
// an embedded object refused or failed).
Status decode_object(DwgContext& ctx, FramedObject& obj);

// Reads the prefix of the non-entity object in the cursor (from the handle after its type on); for
// R13/R14 objects the bit size of `obj` comes from it (0 when the prefix could not be read whole).
ObjectPrefix read_object_head(DwgContext& ctx, FramedObject& obj);

// Positions the cursor at the start of the object's string stream (2007 format on); false when the
// object has no room for one.
bool seek_string_stream(DwgContext& ctx, const FramedObject& obj);

// Reads the prefix of the entity in the cursor (from the handle after its type on). False when the
// entity is given up: its handles cannot be found (R13/R14: a prefix that could not be read whole).
bool read_entity_head(DwgContext& ctx, FramedObject& obj, EntityPrefix& p);

}  // namespace vx::dwg
