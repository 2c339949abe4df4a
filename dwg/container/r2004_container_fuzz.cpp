// Fuzz target: the whole 2004-format container over a memory input.
#include <cstdint>

#include "dwg/container/r2004_container.h"
#include "dwg/base/source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vx::dwg::MemorySource source(data, size);
  vx::dwg::SectionImages images;
  // Only a crash or a sanitizer report is a finding: whether the container loads does not matter.
  static_cast<void>(vx::dwg::load_r2004_sections(source, images));
  return 0;
}
