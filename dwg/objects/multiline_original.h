#pragma once
// The originals of multi-line attributes in saves of the 2000 to 2013 formats
// (common/multiline_attribute.h): an attribute value whose extension dictionary has an
// "ACAD_MLATT" entry takes the tag, text and point of the XRECORD it names, as the DXF readers
// do, so that every save of a drawing gives the items of its 2018 one. The dictionaries and
// records are found by handle through the object map once the object pass has decoded everything
// else, while the objects are still in memory; the resolver then gives each attribute its original.
#include "dwg/base/status.h"
#include "dwg/dwg_context.h"
#include "dwg/objects/object_reader.h"

namespace vx::dwg {

// Reads the originals of the attribute values the pass collected from `objects` into
// ctx.tables.multiline_originals. OK or the text cleaning's failure.
Status read_multiline_originals(DwgContext& ctx, ObjectBytes& objects);

}  // namespace vx::dwg
