#pragma once
// One line-end convention for the text files a batch run writes: every line ends with LF, whatever
// the drawing or its reader wrote (multi-line texts of DXF drawings carry CR LF), and a text that
// does not end with a line end gets one. Works on the code units of the output charset: bytes, or
// 16- and 32-bit units in either byte order.
#include <cstddef>
#include <string>

namespace vx::app {

// Bytes per code unit of an output charset: 2 for the UTF-16 and UCS-2 names, 4 for UCS-4, else 1.
std::size_t CodeUnitSize(const std::string& charset);

// `text` with CR LF turned into LF and a final LF added when there is text that does not end with
// one. A CR of its own stays; a byte-order mark alone is no text; an incomplete last code unit is
// dropped.
std::string WithLfLineEnds(const std::string& text, std::size_t unit_size, bool big_endian);

// Rewrites the file at `path` in place with LF line ends (see WithLfLineEnds). Returns 0, or the
// errno of the failure.
int UseLfLineEnds(const std::string& path, std::size_t unit_size, bool big_endian);

}  // namespace vx::app
