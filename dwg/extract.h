#pragma once
// The stages of one drawing of R13 to 2018: version test, sections (file locators or container),
// classes, object map, objects, then block resolution and the writing of the texts.
#include "dwg/base/status.h"
#include "dwg/dwg_context.h"

namespace vx::dwg {

// OK, or the first failing stage's status (OVK_ERR_UNSUPPORTED_VERSION for a version the plug-in
// does not read).
Status extract_drawing(DwgContext& ctx);

// Classes, object map and objects from the section images a container left in ctx.images
// (2004 format and later). OK or the first failure.
Status read_section_images(DwgContext& ctx);

}  // namespace vx::dwg
