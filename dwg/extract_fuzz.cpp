// Drives the whole DWG extraction over a byte buffer, as the plug-ins would over a file: every
// version path, with the loop guard, separator, size-limit options and the structured channel
// chosen by the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "dwg/driver.h"
#include "dwg/fuzz_result_codes.h"
#include "dwg/sources.h"

namespace {

constexpr vx::dwg::DwgVariant kEightBit{"OvkDwg15", vx::dwg::kOvkDwg15, "dwg2004", false};
constexpr vx::dwg::DwgVariant kUtf16{"OvkDwg24", vx::dwg::kOvkDwg24, "dwg2007", true};

int discard(void*, const void*, size_t) { return 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ExtractOptions options{};
  std::strcpy(options.target_charset, "UTF-8");
  uint8_t knobs = size > 0 ? data[size - 1] : 0;
  options.flags = OVK_FLAG_LOOP_GUARD;
  if (knobs & 1) options.flags |= OVK_FLAG_SEPARATOR;
  if (knobs & 2) {
    options.flags |= OVK_FLAG_SIZE_LIMIT;
    options.size_limit = 64;
  }
  if (knobs & 4) options.flags |= OVK_FLAG_EMBED_REFUSE;
  if (knobs & 0x40) options.flags |= OVK_FLAG_INCLUDE_HIDDEN;
  options.separator = '|';
  SourceInfo info{};
  static const uint16_t kLanguages[] = {OVK_LANG_WESTERN, OVK_LANG_JAPANESE, OVK_LANG_SIMPLIFIED_CHINESE,
                                        OVK_LANG_TRADITIONAL_CHINESE, OVK_LANG_KOREAN};
  info.language_code = kLanguages[(knobs >> 3) % 5];
  OvkOutStream stream{discard, nullptr};
  vx::dwg::MemorySource source(data, size);
  const vx::dwg::DwgVariant& variant =
      size >= 6 && (std::memcmp(data, "AC1021", 6) == 0 || std::memcmp(data, "AC1024", 6) == 0) ? kUtf16 : kEightBit;
  const OvkItemSink* items = (knobs & 0x80) ? nullptr : vx::dwg::fuzz_item_sink();
  int rc = vx::dwg::extract_to_stream(variant, source, &stream, &options, &info, nullptr, nullptr, items);
  if (!vx::dwg::is_extraction_result(rc)) std::abort();
  return 0;
}
