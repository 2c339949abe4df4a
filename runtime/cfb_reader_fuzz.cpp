// Fuzz target of the compound-document reader: any bytes either fail to parse or give streams
// that read back exactly their stated size, which never exceeds the input.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "runtime/cfb_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using vx::runtime::CfbDocument;
  using vx::runtime::CfbStreamLayout;
  auto document = CfbDocument::parse(std::vector<uint8_t>(data, data + size));
  if (document == nullptr) return 0;
  for (const char* name : {"Contents", "contents", "\x01" "CompObj", "Small", "Empty", "More0", "Inner"}) {
    CfbStreamLayout layout;
    if (!document->find_root_stream(name, &layout)) continue;
    if (layout.size > size) std::abort();
    uint8_t buffer[777];
    uint64_t position = 0;
    for (;;) {
      const size_t n = document->read(layout, position, buffer, sizeof(buffer));
      if (n == 0) break;
      position += n;
    }
    if (position != layout.size) std::abort();
  }
  return 0;
}
