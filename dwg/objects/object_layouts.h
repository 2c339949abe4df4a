#pragma once
// The fields of the objects that carry drawing text or decide where it belongs, from R13 to 2018,
// as the published layouts give them: each field with the versions that have it. Both object
// layers read them through `read_fields`; a field neither needs is listed all the same when a
// field they need follows it.
#include "dwg/objects/object_fields.h"
#include "dwg/objects/object_hooks.h"

namespace vx::dwg {

// The common entity data after the handle, the extended data and the graphics image.
struct EntityCommon {
  uint32_t bit_size = 0;   // R13/R14: the data's size in bits (the handles follow it)
  uint8_t mode = 0;        // entity mode: 0 owned, 1 paper space, 2 model space
  uint32_t reactors = 0;
  uint8_t linetype_flags = 0;   // 2000 on; R13/R14: 0 when the linetype is by layer, else 3
  uint8_t plotstyle_flags = 0;
  uint8_t material_flags = 0;
  uint8_t visual_style_bits = 0;  // how many of the three visual-style flags are set (2010 on)
  bool no_links = true;           // R13 to 2000: false when the previous and next entity follow
  bool colour_book = false;       // 2004 on: a colour-book handle stands before the layer
  bool no_dictionary = false;     // 2004 on: the extension dictionary's handle is left out
  uint32_t invisibility = 0;
};
// Reads the common entity data from the entity mode on (R13/R14: from the data's bit size on).
void read_entity_common(BitCursor& cursor, DwgVersion version, EntityCommon& out);

// What every entity opens with: its handle, extended data, graphics image and common data.
struct EntityPrefix {
  uint32_t handle = 0;
  EntityCommon common;
  bool complete = false;  // the common data were read (not when the extended data ended badly)
};
// Reads an entity's prefix from its handle on. When the extended data do not end as they should
// (R13/R14: anywhere but at their end mark; later: at a size that cannot fit) the rest is not read
// and the decoder goes on from there. False when the entity is to be given up: an R13/R14 graphics
// image larger than what is left of the object.
bool read_entity_prefix(BitCursor& cursor, DwgVersion version, EntityPrefix& out);

// What every other object opens with.
struct ObjectPrefix {
  uint32_t handle = 0;
  uint32_t bit_size = 0;  // R13/R14: the data's size in bits
  uint32_t reactors = 0;
  bool no_dictionary = false;  // 2004 on: the extension dictionary is missing
  bool damaged = false;        // the extended data did not end where they should
  bool complete = false;       // the fields after the extended data were read
};
// Reads a non-entity object's prefix from its handle on. R13/R14 objects whose extended data do
// not end at their mark stop there; later ones note the damage and read on.
void read_object_prefix(BitCursor& cursor, DwgVersion version, ObjectPrefix& out);

// TEXT, ATTRIB and ATTDEF share their first fields; the two attribute kinds add their own.
extern const FieldLayout kTextLayout;
extern const FieldLayout kAttributeLayout;
extern const FieldLayout kAttributeDefinitionLayout;
extern const FieldLayout kMTextLayout;
extern const FieldLayout kToleranceLayout;
extern const FieldLayout kInsertLayout;
// The fields every dimension type has, then the points of its own type (none for the class-based
// arc-length and large-radial dimensions, whose handles are reached by the bit size).
extern const FieldLayout kDimensionLayout;
FieldLayout dimension_points_layout(uint32_t type);
extern const FieldLayout kBlockHeaderLayout;
extern const FieldLayout kLayerLayout;
extern const FieldLayout kLayoutLayout;
// A DICTIONARY up to its entry names (as many texts as its entry count follow), an XRECORD up to
// its data (as many bytes as its byte count follow).
extern const FieldLayout kDictionaryLayout;
extern const FieldLayout kXrecordLayout;

}  // namespace vx::dwg
