#pragma once
// The one table that says which drawings this system reads, under which format name, and which
// plug-in reads them. Detection, dispatch and embedded-object extraction all look here, so a new
// DWG version (2013 "AC1027", 2018 "AC1032") is one new row once a plug-in reads it.
#include <cstddef>
#include <string_view>

namespace vx::engine {

enum class Family { dwg, dxf_ascii, dxf_binary };

// DXF drawings are grouped by the release that wrote them ($ACADVER), each with its format name; the
// plug-ins split between R14 and 2000 (the 2000-era plug-ins read every later release).
enum class DxfEra { gx3, r12, r13, r14, r2000, r2004, r2007, r2010, r2013, r2018 };

struct FormatRow {
  Family family;
  std::string_view version;  // DWG: the file's version string; DXF: unused (see era)
  DxfEra era;                // DXF only
  const char* name;          // the format name reported by DetectFormat
  const char* plugin;        // plug-in library name without "lib" and ".so"
};

// Row of a DWG version string ("AC1015"), or null when no plug-in reads that version.
const FormatRow* find_dwg_row(std::string_view version);
// Row of a DXF drawing of the given kind and era (always found).
const FormatRow* find_dxf_row(Family family, DxfEra era);
// Era of a DXF drawing from its $ACADVER value; an empty value (no $ACADVER) means R12 or older.
DxfEra dxf_era(std::string_view acadver);
// Version number of "AC1015"-style strings (1015), or 0 when the text has another shape.
int version_number(std::string_view version);

}  // namespace vx::engine
