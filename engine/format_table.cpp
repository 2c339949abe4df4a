#include "engine/format_table.hpp"

namespace vx::engine {
namespace {

// Format names as the batch program lists them (compared exactly); plug-in per row.
constexpr FormatRow kRows[] = {
    // Drawings older than R13: R11 and R12 both write "AC1009"; R2.05 to R2.6 share one layout, R1.2
    // and R1.4 another ("AC1.2" is five characters and a zero).
    {Family::dwg, std::string_view("AC1.2\0", 6), DxfEra::gx3, "AutoCAD R1.x DWG", "OvkDwg12"},
    {Family::dwg, "AC1.40", DxfEra::gx3, "AutoCAD R1.x DWG", "OvkDwg12"},
    {Family::dwg, "AC1.50", DxfEra::gx3, "AutoCAD R2.x DWG", "OvkDwg12"},
    {Family::dwg, "AC2.10", DxfEra::gx3, "AutoCAD R2.x DWG", "OvkDwg12"},
    {Family::dwg, "AC2.21", DxfEra::gx3, "AutoCAD R2.x DWG", "OvkDwg12"},
    {Family::dwg, "AC2.22", DxfEra::gx3, "AutoCAD R2.x DWG", "OvkDwg12"},
    {Family::dwg, "AC1001", DxfEra::gx3, "AutoCAD R2.x DWG", "OvkDwg12"},
    {Family::dwg, "AC1002", DxfEra::gx3, "AutoCAD R2.x DWG", "OvkDwg12"},
    {Family::dwg, "AC1003", DxfEra::gx3, "AutoCAD R2.x DWG", "OvkDwg12"},
    {Family::dwg, "AC1004", DxfEra::gx3, "AutoCAD R9 DWG", "OvkDwg12"},
    {Family::dwg, "AC1006", DxfEra::gx3, "AutoCAD R10 DWG", "OvkDwg12"},
    {Family::dwg, "AC1009", DxfEra::r12, "AutoCAD R12 DWG", "OvkDwg12"},
    {Family::dwg, "AC1012", DxfEra::r13, "AutoCAD R13/LT95 DWG", "OvkDwg14"},
    {Family::dwg, "AC1014", DxfEra::r14, "AutoCAD R14/LT97 DWG", "OvkDwg14"},
    {Family::dwg, "AC1015", DxfEra::r2000, "AutoCAD 2000/2002/2004/2005/2006 DWG", "OvkDwg15"},
    {Family::dwg, "AC1018", DxfEra::r2000, "AutoCAD 2000/2002/2004/2005/2006 DWG", "OvkDwg15"},
    // 2007 drawings have no name of their own in the program's list; the 2010 plug-in reads both.
    {Family::dwg, "AC1021", DxfEra::r2000, "AutoCAD 2010 DWG", "OvkDwg24"},
    {Family::dwg, "AC1024", DxfEra::r2000, "AutoCAD 2010 DWG", "OvkDwg24"},
    {Family::dwg, "AC1027", DxfEra::r2000, "AutoCAD 2013 DWG", "OvkDwg32"},
    {Family::dwg, "AC1032", DxfEra::r2000, "AutoCAD 2018 DWG", "OvkDwg32"},

    {Family::dxf_ascii, {}, DxfEra::gx3, "AutoCAD GX-III DXF", "OvkDxf14"},
    {Family::dxf_ascii, {}, DxfEra::r12, "AutoCAD GX-5/R12 DXF", "OvkDxf14"},
    {Family::dxf_ascii, {}, DxfEra::r13, "AutoCAD R13/LT95 DXF", "OvkDxf14"},
    {Family::dxf_ascii, {}, DxfEra::r14, "AutoCAD R14/LT97 DXF", "OvkDxf14"},
    {Family::dxf_ascii, {}, DxfEra::r2000, "AutoCAD 2000 DXF", "OvkDxf15"},
    {Family::dxf_ascii, {}, DxfEra::r2004, "AutoCAD 2004 DXF", "OvkDxf15"},
    {Family::dxf_ascii, {}, DxfEra::r2007, "AutoCAD 2007 DXF", "OvkDxf15"},
    {Family::dxf_ascii, {}, DxfEra::r2010, "AutoCAD 2010 DXF", "OvkDxf15"},
    {Family::dxf_ascii, {}, DxfEra::r2013, "AutoCAD 2013 DXF", "OvkDxf15"},
    {Family::dxf_ascii, {}, DxfEra::r2018, "AutoCAD 2018 DXF", "OvkDxf15"},

    {Family::dxf_binary, {}, DxfEra::gx3, "AutoCAD GX-III DXF BIN", "OvkDxf14B"},
    {Family::dxf_binary, {}, DxfEra::r12, "AutoCAD GX-5/R12 DXF BIN", "OvkDxf14B"},
    {Family::dxf_binary, {}, DxfEra::r13, "AutoCAD R13/LT95 DXF BIN", "OvkDxf14B"},
    {Family::dxf_binary, {}, DxfEra::r14, "AutoCAD R14/LT97 DXF BIN", "OvkDxf14B"},
    {Family::dxf_binary, {}, DxfEra::r2000, "AutoCAD 2000 DXF BIN", "OvkDxf15B"},
    {Family::dxf_binary, {}, DxfEra::r2004, "AutoCAD 2004 DXF BIN", "OvkDxf15B"},
    {Family::dxf_binary, {}, DxfEra::r2007, "AutoCAD 2007 DXF BIN", "OvkDxf15B"},
    {Family::dxf_binary, {}, DxfEra::r2010, "AutoCAD 2010 DXF BIN", "OvkDxf15B"},
    {Family::dxf_binary, {}, DxfEra::r2013, "AutoCAD 2013 DXF BIN", "OvkDxf15B"},
    {Family::dxf_binary, {}, DxfEra::r2018, "AutoCAD 2018 DXF BIN", "OvkDxf15B"},
};

}  // namespace

const FormatRow* find_dwg_row(std::string_view version) {
  for (const FormatRow& row : kRows)
    if (row.family == Family::dwg && row.version == version) return &row;
  return nullptr;
}

const FormatRow* find_dxf_row(Family family, DxfEra era) {
  for (const FormatRow& row : kRows)
    if (row.family == family && row.era == era) return &row;
  return nullptr;
}

int version_number(std::string_view version) {
  if (version.size() != 6 || version[0] != 'A' || version[1] != 'C') return 0;
  int number = 0;
  for (size_t i = 2; i < 6; ++i) {
    if (version[i] < '0' || version[i] > '9') return 0;
    number = number * 10 + (version[i] - '0');
  }
  return number;
}

DxfEra dxf_era(std::string_view acadver) {
  if (acadver.empty()) return DxfEra::r12;  // no $ACADVER: written by R12 or an older release
  const int number = version_number(acadver);
  if (number == 0 || number <= 1006) return DxfEra::gx3;  // "AC2.10", "AC1006" and older
  if (number < 1012) return DxfEra::r12;                    // R11 and R12 both write "AC1009"
  if (number < 1014) return DxfEra::r13;
  if (number == 1014) return DxfEra::r14;
  // Each later release writes its own version ("AC1015" 2000, "AC1018" 2004, "AC1021" 2007,
  // "AC1024" 2010, "AC1027" 2013, "AC1032" 2018); a number between two of them, or past the last,
  // takes the release before it.
  if (number < 1018) return DxfEra::r2000;
  if (number < 1021) return DxfEra::r2004;
  if (number < 1024) return DxfEra::r2007;
  if (number < 1027) return DxfEra::r2010;
  if (number < 1032) return DxfEra::r2013;
  return DxfEra::r2018;
}

}  // namespace vx::engine
