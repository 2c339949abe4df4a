// Exported entry points of the OvkDxf15 plug-in.
#include "plugins/dxf_entry_points.h"

namespace {
constexpr const vx::dxf::DxfVariant& kVariant = vx::dxf::kOvkDxf15;
}

VX_DXF_PLUGIN_ENTRY_POINTS(kVariant)
