#pragma once
// Decoders of the objects that carry drawing text or decide where it belongs. Each reads what it
// needs from the framed object and appends at most one record to the context's tables.
#include <cstdint>

#include "dwg/dwg_context.h"
#include "dwg/object_layouts.h"
#include "dwg/object_types.h"

namespace vx::dwg {


// An object placed in the cursor: its size in bytes, type, data bit size (where the handle stream
// begins, counted from the type field) and the cursor's bit position right after the type field.
struct FramedObject {
  uint32_t size = 0;
  uint32_t type = 0;
  uint64_t bit_size = 0;
  uint64_t after_type = 0;
  bool has_bit_size = false;  // false for 2010-format objects, whose data start right after the type
};

int decode_object(DwgContext& ctx, const FramedObject& obj);

// Reads the prefix of the entity in the cursor (from the handle after its type on).
void read_entity_prefix(DwgContext& ctx, const FramedObject& obj, EntityPrefix& p);

}  // namespace vx::dwg
