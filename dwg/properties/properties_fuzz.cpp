// Fuzz target: the document property reader over a memory input, every version accepted.
#include <cstdint>
#include <cstring>

#include "dwg/properties/properties.h"
#include "dwg/sources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vx::dwg::MemorySource source(data, size);
  ExtractOptions options{};
  std::strcpy(options.target_charset, "UTF-8");
  SourceInfo info{};
  info.language_code = OVK_LANG_JAPANESE;
  PropertyRecord record;
  constexpr vx::dwg::DwgVariant kEveryVersion{"OvkDwg", vx::dwg::kOvkDwg15 | vx::dwg::kOvkDwg24 | vx::dwg::kOvkDwg32,
                                             "dwg2007", true};
  // Only a crash or a sanitizer report is a finding: whether the properties can be read does not matter.
  static_cast<void>(vx::dwg::read_dwg_properties(source, &options, &info, &record, kEveryVersion));
  return 0;
}
