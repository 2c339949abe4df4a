// Fuzz target: the reading path of OvkDwg32 over a byte buffer, text and properties, as the plug-in
// runs them over a file, with the separator, size-limit and embedded-object options chosen by the
// input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "dwg/driver.h"
#include "dwg/properties.h"
#include "dwg/properties_versions.h"
#include "dwg/sources.h"

namespace {

constexpr vx::dwg::DwgVariant kVariant = {
    .reads_ac1015 = false,
    .reads_ac1018 = false,
    .reads_ac1021 = false,
    .reads_ac1024 = false,
    .engine_word = "dwg2007",
    .section_search_first_match = false,
    .stores_count_back = true,
    .property_versions = vx::dwg::kPropertyVersionsAC1027 | vx::dwg::kPropertyVersionsAC1032,
    .reads_ac1027 = true,
    .reads_ac1032 = true,
};

int discard(void*, const void*, size_t) { return 0; }

bool known_code(int rc) {
  switch (rc) {
    case 0: case -1: case 12: case 22: case 24: case 25: case 3000: case 3002: case 3003: case 3005: case 3006:
    case 4000: case 4005:
      return true;
    default:
      return false;
  }
}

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
  if (!known_code(vx::dwg::extract_to_stream(kVariant, source, &stream, &options, &info, nullptr))) std::abort();

  PropertyRecord record;
  const int rc = vx::dwg::read_dwg_properties(source, &options, &info, &record,
                                              vx::dwg::kPropertiesAC1027 | vx::dwg::kPropertiesAC1032);
  if (!known_code(rc)) std::abort();
  return 0;
}
