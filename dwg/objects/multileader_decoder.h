#pragma once
// The multileader entity (class MULTILEADER): its label, a multi-line text stored in the entity's
// annotation context, becomes an MTEXT-like text record at the label's location.
#include "dwg/objects/decoders.h"
#include "dwg/objects/object_fields.h"

namespace vx::dwg {

// Where a multileader's label stands; `found` false when it has none.
struct MultileaderPlace {
  bool found = false;
  double x = 0, y = 0, z = 0;
};

// Reads a multileader of any version from R13 on, the cursor after its common entity data; its label
// goes to `label` (slot kTextValue) and its place to `at`. `bit_size`: where its data end (the
// string stream, 2007 on, lies before it); `size`: its size in bytes. OK or the text reader's
// failure. A multileader without a label, or one whose data run out before the label, gives none.
Status read_multileader(BitCursor& cursor, DwgVersion version, uint64_t bit_size, uint32_t size,
                        TextFieldReader& label, MultileaderPlace& at);

// The multileader of the object layer: OK or the text cleaning's failure.
Status decode_multileader(DwgContext& ctx, FramedObject& obj);

// 2004-format class section (code-page names, sentinel and size first): notes the class number of
// the multileader in ctx.classes. Reads within `length` bytes only; a section it cannot follow
// leaves the class unknown.
void scan_multileader_class_r2004(DwgContext& ctx, const uint8_t* data, size_t length);

}  // namespace vx::dwg
