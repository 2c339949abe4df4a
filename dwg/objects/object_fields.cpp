/*
 * Interprets the field tables: read_fields walks a layout's steps in order, skips those the
 * version lacks or the data flags leave out, and stores each value in its slot of the two arrays,
 * handing texts to the TextFieldReader hook. A layout must read kSlotDataFlags before any step
 * that tests it, since presence is judged on the values read so far. text_slots lists the same
 * texts for the string stream.
 */
#include "dwg/objects/object_fields.h"

namespace vx::dwg {

namespace {

// A step with absent_if 0 is present across its whole version range; the flags slot starts at
// zero, so steps before it are never left out.
bool present(const FieldStep& step, DwgVersion version, const FieldValues& values) {
  if (version < step.first || version > step.last) return false;
  return (values.whole[kSlotDataFlags] & step.absent_if) == 0;
}

void read_insert_scale(BitCursor& c, FieldValues& v) {
  double& x = v.number[kSlotScaleX];
  double& y = v.number[kSlotScaleY];
  double& z = v.number[kSlotScaleZ];
  // Form 0 reads x, then y and z against it; form 1 fixes x at 1; form 2 gives all three one RD,
  // so 2.5 yields 2.5, 2.5, 2.5; form 3 leaves 1, 1, 1.
  switch (c.read_bb()) {
    case 0:
      x = c.read_rd();
      y = c.read_dd(x);
      z = c.read_dd(x);
      break;
    case 1:
      x = 1.0;
      y = c.read_dd(1.0);
      z = c.read_dd(1.0);
      break;
    case 2: x = y = z = c.read_rd(); break;
    default: x = y = z = 1.0; break;
  }
  // A zero scale stands for the x scale.
  if (y == 0.0) y = x;
  if (z == 0.0) z = x;
}

// One past the last step of `layout` that keeps a value or reads a text.
size_t kept_extent(FieldLayout layout, DwgVersion version, bool texts) {
  for (size_t i = layout.size(); i > 0; --i) {
    const FieldStep& step = layout[i - 1];
    if (version < step.first || version > step.last) continue;
    // For kXrecordLayout this returns 1, as its only step keeps the byte count.
    if (step.type == FieldType::kText ? texts : step.slot != kSlotNone) return i;
  }
  return 0;
}

}  // namespace

Status read_fields(BitCursor& c, FieldLayout layout, DwgVersion version, FieldValues& v, TextFieldReader* texts,
                   FieldExtent extent) {
  if (extent == FieldExtent::kToLastKept) layout = layout.first(kept_extent(layout, version, texts != nullptr));
  for (const FieldStep& step : layout) {
    if (!present(step, version, v)) continue;
    for (uint8_t i = 0; i < step.count; ++i) {
      // Numeric steps advance the slot per repeat, so kBitDouble count 3 at kSlotX fills X, Y, Z;
      // texts keep their TextSlot.
      const uint8_t slot = static_cast<uint8_t>(step.slot + (step.slot != kSlotNone && step.type != FieldType::kText ? i : 0));
      switch (step.type) {
        case FieldType::kBit: v.whole[slot] = c.read_b(); break;
        case FieldType::kBitPair: v.whole[slot] = c.read_bb(); break;
        case FieldType::kRawChar: v.whole[slot] = c.read_rc(); break;
        case FieldType::kBitShort: v.whole[slot] = c.read_bs(); break;
        case FieldType::kBitLong: v.whole[slot] = c.read_bl(); break;
        case FieldType::kRawDouble:
          if (slot == kSlotNone) c.skip_bytes(8);
          else v.number[slot] = c.read_rd();
          break;
        case FieldType::kBitDouble:
          if (slot == kSlotNone) c.skip_bd();
          else v.number[slot] = c.read_bd();
          break;
        // The default is the slot's current value, e.g. the insertion point for the alignment
        // point.
        case FieldType::kDefaultDouble: c.read_dd(v.number[slot]); break;
        case FieldType::kExtrusion:
          if (!c.read_b())
            for (int k = 0; k < 3; ++k) c.skip_bd();
          break;
        case FieldType::kThickness:
          if (!c.read_b()) c.skip_bd();
          break;
        case FieldType::kInsertScale: read_insert_scale(c, v); break;
        case FieldType::kText:
          if (texts != nullptr)
            if (Status s = texts->text(c, step.slot, v); s.failed()) return s;
          break;
      }
    }
  }
  // Slot 0 takes the values of unnamed fields; it is never read.
  v.whole[kSlotNone] = 0;
  v.number[kSlotNone] = 0;
  return OVK_OK;
}

size_t text_slots(FieldLayout layout, DwgVersion version, uint8_t* slots, size_t capacity) {
  size_t n = 0;
  for (const FieldStep& step : layout) {
    if (step.type != FieldType::kText || version < step.first || version > step.last) continue;
    // Texts past `capacity` are dropped, and the return value counts only those written.
    for (uint8_t i = 0; i < step.count && n < capacity; ++i) slots[n++] = step.slot;
  }
  return n;
}

}  // namespace vx::dwg
