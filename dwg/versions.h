#pragma once
// The DWG versions from R13 on, one row each: the version text at the start of the file, the
// object layer's number for it, how the file is laid out, the form of its texts, where its
// document properties are, and the plug-ins that take it. A new version is one new row here (and
// one in the engine's format table, which routes drawings to the plug-ins).
#include <cstdint>

namespace vx::dwg {

// The DWG plug-ins as bits; a row names the plug-ins that read it.
enum DwgPlugin : uint32_t {
  kOvkDwg14 = 1u << 0,
  kOvkDwg15 = 1u << 1,
  kOvkDwg21 = 1u << 2,
  kOvkDwg24 = 1u << 3,
  kOvkDwg32 = 1u << 4,
};

// How the sections are found: the R13/R14 section locators, the 2000 locators in the file header,
// the 2004-format page container (2004, 2010, 2013, 2018) or the 2007 container.
enum class FileLayout : uint8_t { kR13Sections, kR2000File, kR2004Pages, kR2007Pages };

// Where the document properties are: the header dates (R13/R14, read by their own reader), the
// header dates and summary block of 2000 drawings, or the summary information block with 8-bit or
// UTF-16 texts.
enum class PropertyLayout : uint8_t { kR13Header, kR2000Header, kSummary8Bit, kSummaryUtf16 };

struct DwgVersion {
  char magic[7];       // "AC1015" and its terminating zero: the first 7 bytes of the file
  int number;          // the object layer's version number: 12, 14, 15, 18, 21, 24, 27, 32
  FileLayout layout;
  bool utf16_text;     // texts are UTF-16LE in a string stream (2007 on), else code-page bytes
  PropertyLayout properties;
  uint32_t text_plugins;      // plug-ins whose text entry points read it
  uint32_t property_plugins;  // plug-ins whose GetProperty reads it
};

inline constexpr DwgVersion kDwgVersions[] = {
    {"AC1012", 12, FileLayout::kR13Sections, false, PropertyLayout::kR13Header, kOvkDwg14, kOvkDwg14},
    {"AC1014", 14, FileLayout::kR13Sections, false, PropertyLayout::kR13Header, kOvkDwg14, kOvkDwg14},
    {"AC1015", 15, FileLayout::kR2000File, false, PropertyLayout::kR2000Header, kOvkDwg15, kOvkDwg15},
    {"AC1018", 18, FileLayout::kR2004Pages, false, PropertyLayout::kSummary8Bit, kOvkDwg15, kOvkDwg15},
    {"AC1021", 21, FileLayout::kR2007Pages, true, PropertyLayout::kSummaryUtf16, kOvkDwg21 | kOvkDwg24,
     kOvkDwg21 | kOvkDwg24},
    {"AC1024", 24, FileLayout::kR2004Pages, true, PropertyLayout::kSummaryUtf16, kOvkDwg24, kOvkDwg24},
    {"AC1027", 27, FileLayout::kR2004Pages, true, PropertyLayout::kSummaryUtf16, kOvkDwg32, kOvkDwg32},
    {"AC1032", 32, FileLayout::kR2004Pages, true, PropertyLayout::kSummaryUtf16, kOvkDwg32, kOvkDwg32},
};

// The row of the version whose text the first 7 bytes of a file hold, or null.
const DwgVersion* dwg_version_of(const uint8_t* first7);
// The row of an object-layer version number, or null.
const DwgVersion* dwg_version_numbered(int number);

}  // namespace vx::dwg
