#pragma once
// The DWG versions from R13 on, one row each: the version text at the start of the file, the
// version itself, how the file is laid out, the form of its texts, where its document properties
// are, and the plug-ins that take it. A new version is one new row here (and one in the engine's
// format table, which routes drawings to the plug-ins).
#include <cstdint>

namespace vx::dwg {

// The versions the object layer tells apart. Object layouts name the versions that have a field by
// these values; R13 and R14 share their layouts. Ordered: a later version compares greater.
enum class DwgVersion : uint8_t {
  kR13 = 12,
  kR14 = 14,
  kR2000 = 15,
  kR2004 = 18,
  kR2007 = 21,
  kR2010 = 24,
  kR2013 = 27,
  kR2018 = 32,
};

// The first and last versions a field of a layout can name.
inline constexpr DwgVersion kFirstVersion = DwgVersion::kR13;
inline constexpr DwgVersion kLastVersion = DwgVersion::kR2018;

// R13 and R14 drawings: their objects have their own framing and text rule.
constexpr bool r13_line(DwgVersion v) { return v <= DwgVersion::kR14; }

// The DWG plug-ins as bits; a row names the plug-ins that read it.
enum DwgPlugin : uint32_t {
  kOvkDwg14 = 1u << 0,
  kOvkDwg15 = 1u << 1,
  kOvkDwg21 = 1u << 2,
  kOvkDwg24 = 1u << 3,
  kOvkDwg32 = 1u << 4,
};

// How the sections are found: the R13/R14 and 2000 section locators in the file header (objects
// at absolute file offsets), the 2004-format page container (2004, 2010, 2013, 2018) or the 2007
// container.
enum class FileLayout : uint8_t { kFileSections, kR2004Pages, kR2007Pages };

// Where the document properties are: the header dates (R13/R14, read by their own reader), the
// header dates and summary block of 2000 drawings, or the summary information block with 8-bit or
// UTF-16 texts.
enum class PropertyLayout : uint8_t { kR13Header, kR2000Header, kSummary8Bit, kSummaryUtf16 };

struct VersionRow {
  char magic[7];       // "AC1015" and its terminating zero: the first 7 bytes of the file
  DwgVersion version;
  FileLayout layout;
  bool utf16_text;     // texts are UTF-16LE in a string stream (2007 on), else code-page bytes
  PropertyLayout properties;
  uint32_t text_plugins;      // plug-ins whose text entry points read it
  uint32_t property_plugins;  // plug-ins whose GetProperty reads it
};

inline constexpr VersionRow kDwgVersions[] = {
    {"AC1012", DwgVersion::kR13, FileLayout::kFileSections, false, PropertyLayout::kR13Header, kOvkDwg14, kOvkDwg14},
    {"AC1014", DwgVersion::kR14, FileLayout::kFileSections, false, PropertyLayout::kR13Header, kOvkDwg14, kOvkDwg14},
    {"AC1015", DwgVersion::kR2000, FileLayout::kFileSections, false, PropertyLayout::kR2000Header, kOvkDwg15,
     kOvkDwg15},
    {"AC1018", DwgVersion::kR2004, FileLayout::kR2004Pages, false, PropertyLayout::kSummary8Bit, kOvkDwg15, kOvkDwg15},
    {"AC1021", DwgVersion::kR2007, FileLayout::kR2007Pages, true, PropertyLayout::kSummaryUtf16, kOvkDwg21 | kOvkDwg24,
     kOvkDwg21 | kOvkDwg24},
    {"AC1024", DwgVersion::kR2010, FileLayout::kR2004Pages, true, PropertyLayout::kSummaryUtf16, kOvkDwg24, kOvkDwg24},
    {"AC1027", DwgVersion::kR2013, FileLayout::kR2004Pages, true, PropertyLayout::kSummaryUtf16, kOvkDwg32, kOvkDwg32},
    {"AC1032", DwgVersion::kR2018, FileLayout::kR2004Pages, true, PropertyLayout::kSummaryUtf16, kOvkDwg32, kOvkDwg32},
};

// The row of the version whose text the first 7 bytes of a file hold, or null.
const VersionRow* dwg_version_of(const uint8_t* first7);
// The row of a version.
const VersionRow& version_row(DwgVersion version);

}  // namespace vx::dwg
