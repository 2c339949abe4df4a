#pragma once
// The R13/R14 text path from the file to the ordered texts: section locators, object map, objects,
// selection. Writing (conversion, separator, size limit) belongs to the caller's sink.
#include <cstdint>
#include <functional>
#include <string_view>

#include "dwg/r14/r14_objects.h"
#include "dwg/base/source.h"
#include "dwg/text_writer.h"

namespace vx::dwg::r14 {

// Receives each text to write, in reading order (its facts: kind, place, and with keep_tags the
// tag of an attribute); returns 0 or the code that ends the call.
using TextSink = std::function<int(const StoredText& text)>;
// Receives a log line (already known to be wanted).
using LogSink = std::function<void(const char* text)>;

struct ReaderOptions {
  uint32_t flags = 0;  // ExtractOptions flags
  TextClean clean;
  EmbeddedHandler on_embedded;
  LogSink log;
  bool keep_tags = false;  // attribute tags reach the sink
};

// 0, or the first error: 12, 25, 3000, 3002, 3006, 4005, the sink's or the embedded handler's code.
int extract_r14_text(Source& source, const ReaderOptions& options, const TextSink& sink);

}  // namespace vx::dwg::r14
