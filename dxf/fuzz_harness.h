#pragma once
// Shared driver of the two reader fuzz targets: reads a drawing from memory with the text walk
// and the output stage, writing into a stream that discards everything.
#include <cstddef>
#include <cstdint>

namespace vx::dxf {
int fuzz_extract(const uint8_t* data, size_t size, bool binary);
}
