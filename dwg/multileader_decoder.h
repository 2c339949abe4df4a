#pragma once
// The multileader entity (class MULTILEADER): its label, a multi-line text stored in the entity's
// annotation context, becomes an MTEXT-like text record at the label's location.
#include "dwg/decoders.h"

namespace vx::dwg {

// 0, 12 or the text reader's 3000. A multileader without a label, or one whose data run out before
// the label, adds nothing.
int decode_multileader(DwgContext& ctx, const FramedObject& obj);

// 2004-format class section (code-page names, sentinel and size first): notes the class number of
// the multileader in ctx.classes. Reads within `length` bytes only; a section it cannot follow
// leaves the class unknown.
void scan_multileader_class_r2004(DwgContext& ctx, const uint8_t* data, size_t length);

}  // namespace vx::dwg
