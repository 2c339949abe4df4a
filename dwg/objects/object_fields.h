#pragma once
// Object layouts as data: the fields of an object, each with the versions that have it, read by
// one interpreter over the bit stream. The object layers of R13/R14 and of 2000 to 2018 read their
// text-bearing objects through the same tables (object_layouts.h); what is not a plain field (the
// text values, whose reading rule differs between the two lines of files, and the handle walks)
// stays with the decoder as a named hook.
#include <cstdint>
#include <span>

#include "dwg/base/status.h"
#include "dwg/objects/bit_cursor.h"
#include "dwg/versions.h"

namespace vx::dwg {

enum class FieldType : uint8_t {
  kBit,             // B
  kBitPair,         // BB: two raw bits
  kRawChar,         // RC
  kBitShort,        // BS
  kBitLong,         // BL
  kRawDouble,       // RD
  kBitDouble,       // BD
  kDefaultDouble,   // DD against the value of `slot` (0 without one); the result goes nowhere
  kExtrusion,       // BE: a bit, then three BD unless the bit says the default
  kThickness,       // BT: a bit, then a BD unless the bit says zero
  kInsertScale,     // the 2000-format scale of a block reference: BB form, then RD/DD (kScaleX..Z)
  kText,            // TV or TU; inline up to the 2004 format, in the string stream from 2007 on
};

// Where a field's value is kept. Numbers and whole values share one numbering.
enum FieldSlot : uint8_t {
  kSlotNone = 0,
  kSlotX,
  kSlotY,
  kSlotZ,
  kSlotScaleX,
  kSlotScaleY,
  kSlotScaleZ,
  kSlotBaseX,
  kSlotBaseY,
  kSlotBaseZ,
  kSlotDataFlags,       // the RC of a 2000-format TEXT, ATTRIB, ATTDEF: which fields are absent
  kSlotAttributeFlags,  // invisible, constant, verify, preset
  kSlotAttributeType,   // 2018: single-line or multi-line attribute
  kSlotHasAttributes,
  kSlotAnonymous,
  kSlotXref,
  kSlotOverlaid,
  kSlotOwnedCount,
  kSlotFrozen,
  kSlotLayerFlags,  // 2000 on: frozen, on, frozen in new viewports, locked...
  kSlotEntryCount,  // a DICTIONARY's entries
  kSlotDataBytes,   // the byte count of an XRECORD's data
  kSlotCount
};

// The text values of an object, in the order its layout lists them.
enum TextSlot : uint8_t { kTextValue, kTextTag, kTextPrompt, kTextName, kTextXrefPath, kTextOther };

struct FieldStep {
  FieldType type;
  uint8_t count = 1;               // the same field this many times (points, runs of skipped values)
  DwgVersion first = kFirstVersion;  // the versions that have the field
  DwgVersion last = kLastVersion;
  uint8_t slot = kSlotNone;        // FieldSlot, or TextSlot for kText
  uint8_t absent_if = 0;           // data-flag bits that say the field is left out (2000 format on)
};

using FieldLayout = std::span<const FieldStep>;

struct FieldValues {
  double number[kSlotCount] = {};
  uint32_t whole[kSlotCount] = {};
  double x() const { return number[kSlotX]; }
  double y() const { return number[kSlotY]; }
  double z() const { return number[kSlotZ]; }
};

// The values of no field, for text values read apart from their object's fields (string streams).
inline constexpr FieldValues kNoFieldValues{};

// What reads a text value where the layout has one: the rules of the two lines of files differ
// (R13/R14 values end at their first zero byte; later ones at three zeros, with a length escape),
// and from the 2007 format on the values are not in the data at all. `slot` is the TextSlot, or
// kTextOther for a value that is only passed over.
class TextFieldReader {
 public:
  virtual ~TextFieldReader() = default;
  // OK, or the failure that ends the object's fields.
  virtual Status text(BitCursor& cursor, uint8_t slot, const FieldValues& values) = 0;
};

// How much of a layout to read: all of it (the cursor must end after the last field: R13/R14
// objects, whose handles follow their data, or a layout read on by another), or up to the last
// field whose value is kept or whose text is read (the caller finds what follows by the object's
// bit size).
enum class FieldExtent : uint8_t { kWhole, kToLastKept };

// Reads the fields of `layout` that `version` has, from the cursor on. Text values go to `texts`
// when they are in the data (`texts` null: the data hold no texts, they are in the string stream).
// OK, or the text reader's first failure.
Status read_fields(BitCursor& cursor, FieldLayout layout, DwgVersion version, FieldValues& values,
                   TextFieldReader* texts, FieldExtent extent = FieldExtent::kWhole);

// The texts of a layout in its order, for the string stream: their slots, how many.
size_t text_slots(FieldLayout layout, DwgVersion version, uint8_t* slots, size_t capacity);

}  // namespace vx::dwg
