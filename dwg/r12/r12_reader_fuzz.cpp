// Fuzz target: the whole OvkDwg12 text path and property reader on a memory buffer, with the
// separator, size-limit and hidden-text options and the structured channel chosen by the input's
// last byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "dwg/driver.h"
#include "dwg/fuzz_result_codes.h"
#include "dwg/r12/r12_variant.h"
#include "dwg/sources.h"

namespace {

int discard(void*, const void*, size_t) { return 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ExtractOptions options{};
  std::strcpy(options.target_charset, "UTF-8");
  const uint8_t knobs = size > 0 ? data[size - 1] : 0;
  options.flags = OVK_FLAG_FORM1 | OVK_FLAG_LOOP_GUARD;
  if (knobs & 1) options.flags |= OVK_FLAG_SEPARATOR;
  if (knobs & 2) {
    options.flags |= OVK_FLAG_SIZE_LIMIT;
    options.size_limit = 64;
  }
  if (knobs & 4) options.flags |= OVK_FLAG_INCLUDE_HIDDEN;
  options.separator = '|';
  SourceInfo info{};
  info.language_code = OVK_LANG_WESTERN;
  OvkOutStream stream{&discard, nullptr};
  vx::dwg::MemorySource source(data, size);
  const auto& variant = vx::dwg::r12::kOvkDwg12Variant;
  const OvkItemSink* items = (knobs & 0x80) ? nullptr : vx::dwg::fuzz_item_sink();
  if (!vx::dwg::is_extraction_result(
          vx::dwg::extract_to_stream(variant, source, &stream, &options, &info, nullptr, nullptr, items)))
    std::abort();
  PropertyRecord record;
  if (!vx::dwg::is_extraction_result(variant.read_properties(source, &options, &info, &record, 0).code())) std::abort();
  return 0;
}
