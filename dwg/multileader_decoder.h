#pragma once
// The multileader entity (class MULTILEADER): its label, a multi-line text stored in the entity's
// annotation context, becomes an MTEXT-like text record at the label's location.
#include "dwg/decoders.h"

namespace vx::dwg {

// 0, 12 or the text reader's 3000. A multileader without a label, or one whose data run out before
// the label, adds nothing.
int decode_multileader(DwgContext& ctx, const FramedObject& obj);

}  // namespace vx::dwg
