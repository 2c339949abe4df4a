// Exported entry points of the OvkDxf15B plug-in.
#include "plugins/dxf_entry_points.h"

namespace {
constexpr const vx::dxf::DxfVariant& kVariant = vx::dxf::kOvkDxf15B;
}

VX_DXF_PLUGIN_ENTRY_POINTS(kVariant)
