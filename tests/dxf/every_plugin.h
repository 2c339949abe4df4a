#pragma once
// The one list of DXF plug-ins and drawing forms that tests run a behaviour through: each plug-in in
// each form it reads, with or without the subclass markers of 2000-era drawings.
#include "dxf/variant.h"
#include "tests/support/dxf_writer.h"

namespace vx::dxf::test {

struct PlugIn {
  const char* name;
  const DxfVariant* variant;
  vx::test::DxfForm form;
  bool markers;
};

inline const PlugIn kPlugIns[] = {
    {"OvkDxf14 R12", &kOvkDxf14, vx::test::DxfForm::ascii_crlf, false},
    {"OvkDxf14 R14", &kOvkDxf14, vx::test::DxfForm::ascii_lf, true},
    {"OvkDxf14B R12", &kOvkDxf14B, vx::test::DxfForm::binary_r12, false},
    {"OvkDxf14B R14", &kOvkDxf14B, vx::test::DxfForm::binary, true},
    {"OvkDxf15", &kOvkDxf15, vx::test::DxfForm::ascii_crlf, true},
    {"OvkDxf15B", &kOvkDxf15B, vx::test::DxfForm::binary, true},
};

// The 2000-era plug-ins, whose rules differ in places.
inline bool newer(const PlugIn& p) { return p.variant == &kOvkDxf15 || p.variant == &kOvkDxf15B; }

}  // namespace vx::dxf::test
