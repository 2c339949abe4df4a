#pragma once
// What tells the four DXF plug-ins apart. One reader core serves them all; each plug-in hands in
// one of these constant records.

namespace vx::dxf {

struct DxfVariant {
  const char* log_name;      // word of the log's start line ("OvkDxf15", "OvkDxf14", "OvkDxf15B")
  bool binary;               // binary pairs after the 22-byte sentinel, else ASCII lines
  bool newer_rules;          // the 2000-era readers: inserts inside blocks, paper space, "M+", header texts
  bool xrecord_properties;   // summary properties from the first XRECORD of OBJECTS
  bool hours_editing_time;   // editing time as "H hours,M minutes"
  bool log_row_numbers;      // log "Con.RowNo: %i" after every line
};

inline constexpr DxfVariant kOvkDxf15{"OvkDxf15", false, true, true, true, false};
inline constexpr DxfVariant kOvkDxf14{"OvkDxf14", false, false, false, false, true};
// The binary 2000-era plug-in follows the rules of the ASCII one, so that both saves of a drawing
// give the same text.
inline constexpr DxfVariant kOvkDxf15B{"OvkDxf15B", true, true, true, true, false};
inline constexpr DxfVariant kOvkDxf14B{"OvkDxf14", true, false, false, false, false};

}  // namespace vx::dxf
