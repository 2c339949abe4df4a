#pragma once
// The pre-R13 reader bound to the DWG plug-in call flow: the text path and the property reader
// that the OvkDwg12 variant hands to the shared driver.
#include "common/contract.h"
#include "common/ovkbase.h"
#include "dwg/dwg_context.h"
#include "dwg/base/source.h"

namespace vx::dwg::r12 {

// Reads the drawing of ctx.source and writes its texts through ctx.writer to ctx.sink. -1 for a
// version this reader does not read.
Status extract_r12(DwgContext& ctx);

// GetProperty: the creation and update dates and the total editing time of the header, where the
// version has them. OK, -1 (version not read), 25 (short read), 3002 (damaged header), 3000 (conversion).
Status read_r12_properties(Source& source, const ExtractOptions* options, const SourceInfo* info,
                           PropertyRecord* record, OvkLog log);

}  // namespace vx::dwg::r12
