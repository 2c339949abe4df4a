// Indexes arbitrary bytes as a zip archive and reads every member it lists.
#include <cstdint>
#include <cstdlib>

#include "app/ui/toolkit/zip_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vx::ui::ZipReader zip({data, size});
  for (const auto& name : zip.names()) {
    auto member = zip.read(name);
    if (member && member->size() > vx::ui::ZipReader::kMaxMemberSize) std::abort();
  }
  return 0;
}
