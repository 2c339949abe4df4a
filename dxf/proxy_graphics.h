#pragma once
// The texts of a proxy's graphics (the binary data of a proxy entity's group 310 chunks): a list of
// primitives, each with its size and type number; the text primitives carry where the text starts,
// its direction, height and string (8-bit in the drawing's code page, or UTF-16). Everything is read
// from the file: each primitive must lie inside the data and each field inside its primitive; a
// primitive that does not is the end of the list.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vx::dxf {

struct ProxyText {
  double x = 0, y = 0, z = 0;  // start of the text's baseline
  double dx = 1, dy = 0;       // its direction
  double height = 0;
  // The string: the drawing's 8-bit text, or for UTF-16 strings ASCII with every other character
  // (and the backslash) as a "\U+XXXX" escape, so that the text cleaner turns it into the target.
  std::string text;
};

// The text primitives of `data` in their order; at most `max_texts` of them.
std::vector<ProxyText> proxy_graphics_texts(std::span<const uint8_t> data, size_t max_texts = 4096);

}  // namespace vx::dxf
