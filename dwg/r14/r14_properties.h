#pragma once
// The document properties of R13/R14 drawings: the dates of their header variables and the
// summary record.
#include "common/contract.h"
#include "common/ovkbase.h"
#include "dwg/base/source.h"
#include "dwg/base/status.h"

namespace vx::dwg::r14 {

// GetProperty: the three dates of the header variables, then the summary record's texts, revision
// number and custom properties when the drawing has one. OK, or 3002 when the dates cannot be read
// or a record's text runs past it, 3000 when a text cannot be converted.
Status read_r14_properties(Source& source, const ExtractOptions* options, const SourceInfo* info,
                           PropertyRecord* record, OvkLog log);

}  // namespace vx::dwg::r14
