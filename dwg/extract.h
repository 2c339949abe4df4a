#pragma once
// The stages of one drawing: version test, sections (file locators or container), classes, object
// map, objects, then block resolution and the writing of the texts.
#include "dwg/dwg_context.h"

namespace vx::dwg {

// 0, or the first failing stage's code (-1 for a version the plug-in does not read).
int extract_drawing(DwgContext& ctx);

// Classes, object map and objects from the section images a container left in ctx.images
// (2004 format and later). 0 or the first error.
int read_section_images(DwgContext& ctx);

}  // namespace vx::dwg
