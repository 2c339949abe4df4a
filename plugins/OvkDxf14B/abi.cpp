// Exported entry points of the OvkDxf14B plug-in.
#include "plugins/dxf_entry_points.h"

namespace {
constexpr const vx::dxf::DxfVariant& kVariant = vx::dxf::kOvkDxf14B;
}

VX_DXF_PLUGIN_ENTRY_POINTS(kVariant)
