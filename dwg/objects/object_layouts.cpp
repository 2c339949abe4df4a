#include "dwg/objects/object_layouts.h"

#include "dwg/objects/object_types.h"

namespace vx::dwg {

namespace {

using T = FieldType;

// Short names for the version ranges of the tables below.
constexpr DwgVersion kR14 = DwgVersion::kR14;  // R13 and R14
constexpr DwgVersion kR2000 = DwgVersion::kR2000;
constexpr DwgVersion kR2004 = DwgVersion::kR2004;
constexpr DwgVersion kR2007 = DwgVersion::kR2007;
constexpr DwgVersion kR2010 = DwgVersion::kR2010;
constexpr DwgVersion kR2013 = DwgVersion::kR2013;
constexpr DwgVersion kR2018 = DwgVersion::kR2018;
constexpr DwgVersion kAny = kLastVersion;

// Data flags of 2000-format TEXT, ATTRIB and ATTDEF: a set bit leaves the field out.
constexpr uint8_t kNoElevation = 0x01, kNoAlignment = 0x02, kNoOblique = 0x04, kNoRotation = 0x08,
                  kNoWidth = 0x10, kNoGeneration = 0x20, kNoHorizontal = 0x40, kNoVertical = 0x80;

// TEXT, and the part of ATTRIB and ATTDEF that is a text.
#define VX_TEXT_FIELDS                                                                  \
  {T::kRawChar, 1, kR2000, kAny, kSlotDataFlags},                                      \
      {T::kBitDouble, 1, kFirstVersion, kR14},                 /* elevation */          \
      {T::kRawDouble, 1, kR2000, kAny, kSlotNone, kNoElevation},                       \
      {T::kRawDouble, 1, kFirstVersion, kAny, kSlotX},         /* insertion point */    \
      {T::kRawDouble, 1, kFirstVersion, kAny, kSlotY},                                 \
      {T::kRawDouble, 2, kFirstVersion, kR14},                 /* alignment point */    \
      {T::kDefaultDouble, 2, kR2000, kAny, kSlotX, kNoAlignment},                      \
      {T::kBitDouble, 8, kFirstVersion, kR14}, /* extrusion, thickness, oblique angle, \
                                                  rotation, height, width factor */     \
      {T::kExtrusion, 1, kR2000},                                                      \
      {T::kThickness, 1, kR2000},                                                      \
      {T::kRawDouble, 1, kR2000, kAny, kSlotNone, kNoOblique},                         \
      {T::kRawDouble, 1, kR2000, kAny, kSlotNone, kNoRotation},                        \
      {T::kRawDouble, 1, kR2000},                              /* height */             \
      {T::kRawDouble, 1, kR2000, kAny, kSlotNone, kNoWidth},                           \
      {T::kText, 1, kFirstVersion, kAny, kTextValue},                                  \
      {T::kBitShort, 3, kFirstVersion, kR14},      /* generation, alignments */        \
      {T::kBitShort, 1, kR2000, kAny, kSlotNone, kNoGeneration},                       \
      {T::kBitShort, 1, kR2000, kAny, kSlotNone, kNoHorizontal},                       \
      {T::kBitShort, 1, kR2000, kAny, kSlotNone, kNoVertical}

// The attribute's own fields after its text.
#define VX_ATTRIBUTE_FIELDS                                              \
  {T::kRawChar, 1, kR2010},                          /* version */       \
      {T::kRawChar, 1, kR2018, kAny, kSlotAttributeType},                \
      {T::kText, 1, kFirstVersion, kAny, kTextTag},                      \
      {T::kBitShort, 1},                             /* field length */  \
      {T::kRawChar, 1, kFirstVersion, kAny, kSlotAttributeFlags},        \
      {T::kBit, 1, kR2007}                           /* lock position */

constexpr FieldStep kText[] = {VX_TEXT_FIELDS};
constexpr FieldStep kAttribute[] = {VX_TEXT_FIELDS, VX_ATTRIBUTE_FIELDS};
constexpr FieldStep kAttributeDefinition[] = {
    VX_TEXT_FIELDS, VX_ATTRIBUTE_FIELDS, {T::kRawChar, 1, kR2010}, {T::kText, 1, kFirstVersion, kAny, kTextPrompt}};

#undef VX_TEXT_FIELDS
#undef VX_ATTRIBUTE_FIELDS

constexpr FieldStep kMText[] = {
    {T::kBitDouble, 3, kFirstVersion, kAny, kSlotX},  // insertion point
    {T::kBitDouble, 6},                               // extrusion, x-axis direction
    {T::kBitDouble, 1, kR2007},                       // rectangle height
    {T::kBitDouble, 2},                               // rectangle width, text height
    {T::kBitShort, 2},                                // attachment, drawing direction
    {T::kBitDouble, 2},                               // extents height and width
    {T::kText, 1, kFirstVersion, kAny, kTextValue},
};

constexpr FieldStep kTolerance[] = {
    {T::kBitShort, 1, kFirstVersion, kR14},            // an unnamed value
    {T::kBitDouble, 2, kFirstVersion, kR14},           // height, gap
    {T::kBitDouble, 3, kFirstVersion, kAny, kSlotX},   // insertion point
    {T::kBitDouble, 6},                                // x direction, extrusion
    {T::kText, 1, kFirstVersion, kAny, kTextValue},
};

constexpr FieldStep kInsert[] = {
    {T::kBitDouble, 3, kFirstVersion, kAny, kSlotX},           // insertion point
    {T::kBitDouble, 3, kFirstVersion, kR14, kSlotScaleX},      // scale
    {T::kInsertScale, 1, kR2000},
    {T::kBitDouble, 4},                                        // rotation, extrusion
    {T::kBit, 1, kFirstVersion, kAny, kSlotHasAttributes},
};

constexpr FieldStep kDimension[] = {
    {T::kRawChar, 1, kR2010},                         // version
    {T::kBitDouble, 3},                               // extrusion
    {T::kRawDouble, 2, kFirstVersion, kAny, kSlotX},  // text midpoint
    {T::kBitDouble, 1, kFirstVersion, kAny, kSlotZ},  // elevation
    {T::kRawChar, 1},                                 // flags
    {T::kText, 1, kFirstVersion, kAny, kTextOther},   // user text
    {T::kBitDouble, 6},  // text rotation, horizontal direction, insertion scale, insertion rotation
    {T::kBitShort, 2, kR2000},   // attachment point, line spacing style
    {T::kBitDouble, 2, kR2000},  // line spacing factor, actual measurement
    {T::kBit, 3, kR2007},        // an unnamed flag, arrow flips
    {T::kRawDouble, 2},          // clone insertion point
};

constexpr FieldStep kOrdinatePoints[] = {{T::kBitDouble, 9}, {T::kRawChar, 1}};
constexpr FieldStep kLinearPoints[] = {{T::kBitDouble, 11}};
constexpr FieldStep kAlignedPoints[] = {{T::kBitDouble, 10}};
constexpr FieldStep kAngular3PointPoints[] = {{T::kBitDouble, 12}};
constexpr FieldStep kAngular2LinePoints[] = {{T::kRawDouble, 2}, {T::kBitDouble, 12}};
constexpr FieldStep kRadialPoints[] = {{T::kBitDouble, 7}};

constexpr FieldStep kBlockHeader[] = {
    {T::kText, 1, kFirstVersion, kAny, kTextName},
    {T::kBit, 1},        // 64-flag
    {T::kBitShort, 1, kFirstVersion, kR2004},  // xref index (gone from the 2007 format on)
    {T::kBit, 1},        // xref dependent
    {T::kBit, 1, kFirstVersion, kAny, kSlotAnonymous},
    {T::kBit, 1},        // has attribute definitions
    {T::kBit, 1, kFirstVersion, kAny, kSlotXref},
    {T::kBit, 1, kFirstVersion, kAny, kSlotOverlaid},
    {T::kBit, 1, kR2000},  // loaded
    {T::kBitLong, 1, kR2004, kAny, kSlotOwnedCount},
    {T::kBitDouble, 3, kFirstVersion, kAny, kSlotBaseX},
    {T::kText, 1, kFirstVersion, kAny, kTextXrefPath},
};

constexpr FieldStep kLayer[] = {
    {T::kText, 1, kFirstVersion, kAny, kTextOther},  // name
    {T::kBit, 1},                                    // 64-flag
    {T::kBitShort, 1, kFirstVersion, kR2004},        // xref index (gone from the 2007 format on)
    {T::kBit, 1},                                    // xref dependent
    {T::kBit, 1, kFirstVersion, kR14, kSlotFrozen},  // frozen (R13/R14: its own bit)
    {T::kBitShort, 1, kR2000, kAny, kSlotLayerFlags},  // 2000 on: frozen is bit 0 of the flags
};

// A LAYOUT object: its plot settings, then its name.
constexpr FieldStep kLayoutObject[] = {
    {T::kText, 2, kR2000, kAny, kTextOther},  // page setup name, printer or configuration
    {T::kBitShort, 1, kR2000},                // plot layout flags
    {T::kBitDouble, 6, kR2000},               // margins, paper width and height
    {T::kText, 1, kR2000, kAny, kTextOther},  // paper size
    {T::kBitDouble, 2, kR2000},               // plot origin
    {T::kBitShort, 3, kR2000},                // paper units, rotation, plot type
    {T::kBitDouble, 4, kR2000},               // plot window
    {T::kText, 1, kR2000, kR2000, kTextOther},  // plot view name (a handle from the 2004 format on)
    {T::kBitDouble, 2, kR2000},               // real world units, drawing units
    {T::kText, 1, kR2000, kAny, kTextOther},  // current style sheet
    {T::kBitShort, 1, kR2000},                // scale type
    {T::kBitDouble, 3, kR2000},               // scale factor, paper image origin
    {T::kBitShort, 3, kR2004},                // shade plot mode, resolution level, custom DPI
    {T::kText, 1, kR2000, kAny, kTextName},
};

constexpr FieldStep kDictionary[] = {
    {T::kBitLong, 1, kFirstVersion, kAny, kSlotEntryCount},
    {T::kRawChar, 1, kFirstVersion, kR14},  // an unnamed byte
    {T::kBitShort, 1, kR2000},              // cloning flag
    {T::kRawChar, 1, kR2000},               // hard-owner flag
};

constexpr FieldStep kXrecord[] = {
    {T::kBitLong, 1, kFirstVersion, kAny, kSlotDataBytes},
};

}  // namespace

const FieldLayout kTextLayout{kText};
const FieldLayout kAttributeLayout{kAttribute};
const FieldLayout kAttributeDefinitionLayout{kAttributeDefinition};
const FieldLayout kMTextLayout{kMText};
const FieldLayout kToleranceLayout{kTolerance};
const FieldLayout kInsertLayout{kInsert};
const FieldLayout kDimensionLayout{kDimension};
const FieldLayout kBlockHeaderLayout{kBlockHeader};
const FieldLayout kLayerLayout{kLayer};
const FieldLayout kLayoutLayout{kLayoutObject};
const FieldLayout kDictionaryLayout{kDictionary};
const FieldLayout kXrecordLayout{kXrecord};

FieldLayout dimension_points_layout(uint32_t type) {
  switch (type) {
    case kTypeDimOrdinate: return kOrdinatePoints;
    case kTypeDimLinear: return kLinearPoints;
    case kTypeDimAligned: return kAlignedPoints;
    case kTypeDimAng3Pt: return kAngular3PointPoints;
    case kTypeDimAng2Ln: return kAngular2LinePoints;
    case kTypeDimRadius:
    case kTypeDimDiameter: return kRadialPoints;
    default: return {};
  }
}

void read_entity_common(BitCursor& c, DwgVersion version, EntityCommon& out) {
  if (version <= kR14) out.bit_size = c.read_rl();
  out.mode = static_cast<uint8_t>(c.read_bb());
  out.reactors = c.read_bl();
  bool by_layer_linetype = false;
  if (version <= kR14) by_layer_linetype = c.read_b() != 0;
  if (version <= kR2000) out.no_links = c.read_b() != 0;
  if (version >= kR2004) out.no_dictionary = c.read_b() != 0;
  if (version >= kR2013) c.read_b();  // has data-store data
  const uint32_t colour = c.read_bs();
  if (version >= kR2004) {
    if (colour & 0x8000) c.skip_bl();  // true colour
    if (colour & 0x4000) out.colour_book = true;
    if (colour & 0x2000) c.skip_bl();  // transparency
  }
  c.skip_bd();  // linetype scale
  if (version <= kR14) {
    out.linetype_flags = by_layer_linetype ? 0 : 3;
  } else {
    out.linetype_flags = static_cast<uint8_t>(c.read_bb());
    out.plotstyle_flags = static_cast<uint8_t>(c.read_bb());
  }
  if (version >= kR2007) {
    out.material_flags = static_cast<uint8_t>(c.read_bb());
    c.read_rc();  // shadow flags
  }
  if (version >= kR2010) out.visual_style_bits = static_cast<uint8_t>(c.read_b() + c.read_b() + c.read_b());
  out.invisibility = c.read_bs();
  if (version >= kR2000) c.read_rc();  // lineweight
}

bool read_entity_prefix(BitCursor& c, DwgVersion version, EntityPrefix& p) {
  const bool r13_line = vx::dwg::r13_line(version);
  p.handle = c.read_handle().value;
  const ExtendedDataEnd end = pass_extended_data(c, r13_line);
  if (r13_line ? end != ExtendedDataEnd::kMarker : end == ExtendedDataEnd::kDamaged) return true;
  if (c.read_b()) {
    uint64_t graphics;
    if (version >= kR2010) {
      const uint32_t n = (c.read_b() << 2) | c.read_bb();
      graphics = 0;
      for (uint32_t i = 0; i < n; ++i) graphics |= static_cast<uint64_t>(c.read_rc()) << (8 * i);
    } else {
      graphics = c.read_rl();
    }
    const uint64_t left = c.size() > c.consumed() ? c.size() - c.consumed() : 0;
    if (r13_line && graphics >= left) return false;
    c.skip_bytes(graphics);
  }
  read_entity_common(c, version, p.common);
  p.complete = true;
  return true;
}

void read_object_prefix(BitCursor& c, DwgVersion version, ObjectPrefix& p) {
  const bool r13_line = vx::dwg::r13_line(version);
  p.handle = c.read_handle().value;
  const ExtendedDataEnd end = pass_extended_data(c, r13_line);
  if (r13_line && end != ExtendedDataEnd::kMarker) return;
  p.damaged = end == ExtendedDataEnd::kDamaged;
  if (r13_line) p.bit_size = c.read_rl();
  p.reactors = c.read_bl();
  if (version >= kR2004) p.no_dictionary = c.read_b() != 0;
  if (version >= kR2013) c.read_b();  // has data-store data
  p.complete = true;
}

}  // namespace vx::dwg
