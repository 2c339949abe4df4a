// Fuzz target: the whole OvkDwg14 text path on a memory buffer, with and without the loop guard and
// the structured channel, and its property reader.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "dwg/driver.h"
#include "dwg/fuzz_result_codes.h"
#include "dwg/r14/r14_properties.h"
#include "dwg/r14/r14_variant.h"
#include "dwg/sources.h"

namespace {

int discard(void*, const void*, size_t) { return 0; }

bool known_code(int rc) {
  switch (rc) {
    case 0: case 12: case 22: case 24: case 25: case 3000: case 3002: case 3003: case 3005: case 3006: case 4005:
      return true;
    default:
      return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ExtractOptions options;
  std::memset(&options, 0, sizeof options);
  std::strcpy(options.target_charset, "UTF-8");
  SourceInfo info{};
  info.language_code = OVK_LANG_WESTERN;
  OvkOutStream stream{&discard, nullptr};
  // Plain text with and without the loop guard; the second run also feeds the structured channel.
  for (uint32_t flags : {uint32_t{OVK_FLAG_FORM1}, uint32_t{OVK_FLAG_FORM1 | OVK_FLAG_LOOP_GUARD | OVK_FLAG_EMBED_REFUSE}}) {
    options.flags = flags;
    vx::dwg::MemorySource source(data, size);
    const OvkItemSink* items = (flags & OVK_FLAG_LOOP_GUARD) ? vx::dwg::fuzz_item_sink() : nullptr;
    int rc = vx::dwg::extract_to_stream(vx::dwg::r14::kOvkDwg14Variant, source, &stream, &options, &info, nullptr,
                                        nullptr, items);
    if (!known_code(rc)) std::abort();
  }
  vx::dwg::MemorySource source(data, size);
  PropertyRecord record;
  if (!known_code(vx::dwg::r14::read_r14_properties(source, &options, &info, &record, 0).code())) std::abort();
  return 0;
}
