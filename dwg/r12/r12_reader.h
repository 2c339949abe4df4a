#pragma once
// The pre-R13 text path from the file's bytes to the ordered texts: header, tables, entity lists,
// selection. Cleaning and writing (conversion, separator, size limit) belong to the caller.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dwg/r12/r12_header.h"
#include "dwg/r12/r12_lists.h"
#include "dwg/base/source.h"
#include "dwg/text/text_writer.h"

namespace vx::dwg::r12 {

// Cleans one stored text (formatting codes, "%%" codes) into `out`; `wide`: the result is UTF-16LE.
// OK or 3000.
using TextClean = std::function<Status(std::string_view raw, TextRole role, std::string& out, bool& wide)>;
// Receives each text in reading order, with its kind, place and tag; OK or the status that ends the call.
using TextSink = std::function<Status(const StoredText& text)>;

// Reads a whole drawing into memory. OK; 25 when the source cannot be read to its end; 3002 when it
// is larger than any drawing of these versions can be.
Status load_drawing(Source& source, std::vector<uint8_t>& out);

// The texts of a drawing whose header has been read; with `include_hidden` also those the drawing
// hides, their facts saying why. OK, 3002 (damaged), 3000 (cleaning), or the sink's code.
Status extract_r12_text(std::span<const uint8_t> file, const Header& header, const TextClean& clean,
                        const TextSink& sink, bool include_hidden = false);

}  // namespace vx::dwg::r12
