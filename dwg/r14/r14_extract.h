#pragma once
// The R13/R14 reader bound to the DWG plug-in call flow: the text path and the property reader
// that the OvkDwg14 variant hands to the shared driver.
#include "common/contract.h"
#include "common/ovkbase.h"
#include "dwg/dwg_context.h"
#include "dwg/base/source.h"

namespace vx::dwg::r14 {

// Reads the drawing of ctx.source and writes its texts through ctx.writer to ctx.sink.
int extract_r14(DwgContext& ctx);

// GetProperty: the three dates of the header variables, then the summary record's texts, revision
// number and custom properties when the drawing has one. 0, or 3002 when the dates cannot be read
// or a record's text runs past it, 3000 when a text cannot be converted.
int read_r14_properties(Source& source, const ExtractOptions* options, const SourceInfo* info,
                        PropertyRecord* record, OvkLog log);

}  // namespace vx::dwg::r14
