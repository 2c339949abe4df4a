// Fuzz target: the reading path of OvkDwg32 over a byte buffer, text and properties, as the plug-in
// runs them over a file, with the separator, size-limit and embedded-object options and the
// structured channel chosen by the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "dwg/driver.h"
#include "dwg/fuzz_result_codes.h"
#include "dwg/properties/properties.h"
#include "dwg/sources.h"
#include "plugins/OvkDwg32/dwg32_variant.h"

namespace {

constexpr const vx::dwg::DwgVariant& kVariant = vx::dwg::kOvkDwg32Variant;

int discard(void*, const void*, size_t) { return 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ExtractOptions options{};
  std::strcpy(options.target_charset, "UTF-8");
  const uint8_t knobs = size > 0 ? data[size - 1] : 0;
  options.flags = OVK_FLAG_LOOP_GUARD;
  if (knobs & 1) options.flags |= OVK_FLAG_SEPARATOR;
  if (knobs & 2) {
    options.flags |= OVK_FLAG_SIZE_LIMIT;
    options.size_limit = 64;
  }
  if (knobs & 4) options.flags |= OVK_FLAG_EMBED_REFUSE;
  options.separator = '|';
  SourceInfo info{};
  info.language_code = OVK_LANG_WESTERN;
  OvkOutStream stream{discard, nullptr};
  vx::dwg::MemorySource source(data, size);
  const OvkItemSink* items = (knobs & 0x80) ? nullptr : vx::dwg::fuzz_item_sink();
  if (!vx::dwg::is_extraction_result(
          vx::dwg::extract_to_stream(kVariant, source, &stream, &options, &info, nullptr, nullptr, items)))
    std::abort();

  PropertyRecord record;
  const vx::dwg::Status read = vx::dwg::read_dwg_properties(source, &options, &info, &record, kVariant);
  if (!vx::dwg::is_extraction_result(read.code())) std::abort();
  return 0;
}
