#pragma once
// Choosing the plug-in for a request and the SourceInfo it gets.
#include "common/contract.h"
#include "engine/detect.hpp"

namespace vx::engine {

struct Route {
  int code = OVK_OK;             // nonzero: the request ends here with this code
  const char* plugin = nullptr;  // plug-in to call when code is 0
  Detection detection;           // what was found in the file (for SourceInfo)
  OpenFile file;                 // the drawing as detection opened it, lent to the plug-in
};

// Plug-in for the drawing at path. A source that cannot be opened still goes to a plug-in when its
// name ends in ".dwg" or ".dxf", so that the plug-in reports it with its own code and log line;
// an empty file ends with 3003; a file of no known kind with 2001 (2002 for a DWG version that no
// plug-in reads), except that a ".dxf" name is handed to the R12-R14 ASCII reader to judge.
Route route_source(const char* path);
// What a request reads from a drawing.
enum class Request { text, properties };
// The route of a request: as route_source, and a drawing whose part the request reads (its data
// for a text, its properties) is encrypted with a password ends with 3001: it cannot be read
// without the password, and no reader is asked. A drawing whose properties alone are encrypted
// gives its text.
Route route_request(const char* path, Request request);

// The per-request record for the plug-in: the drawing's own code page wins over the caller's
// language; UTF-8 mark for DXF drawings of 2007 and later.
SourceInfo make_source_info(const Detection& detection, const ExtractOptions& options);

}  // namespace vx::engine
