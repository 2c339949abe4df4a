// OvkDwg32: 2013 and 2018 drawings, both through the 2004-format container and the object layout of
// 2010 drawings with what the two later formats add, with UTF-16 text.
#include "common/export.h"
#include "common/plugin_abi.h"
#include "dwg/driver.h"
#include "dwg/properties_versions.h"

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
}  // namespace

OVK_API int GetTextWithErrCallback(const char* source, const char* output, const ExtractOptions* options,
                                   const SourceInfo* info, ErrCallback callback) {
  return vx::dwg::get_text_file(kVariant, source, output, options, info, nullptr, callback);
}

OVK_API int GetText5WithErrCallback(const char* source, const char* output, const ExtractOptions* options,
                                    const SourceInfo* info, EmbedContext* context, ErrCallback callback) {
  return vx::dwg::get_text_file(kVariant, source, output, options, info, context, callback);
}

OVK_API int GetTextStreamWithErrCallback(const char* source, OvkOutStream* stream, const ExtractOptions* options,
                                         const SourceInfo* info, ErrCallback callback) {
  return vx::dwg::get_text_stream(kVariant, source, stream, options, info, callback);
}

OVK_API int GetProperty(const char* source, const ExtractOptions* options, PropertyRecord* record,
                        const SourceInfo* info) {
  return vx::dwg::get_property(kVariant, source, options, record, info);
}

OVK_API int GetText2WithErrCallback(OvkStorage* storage, OvkFile* output, const ExtractOptions* options,
                                    const SourceInfo* info, EmbedContext* context, ErrCallback callback) {
  return vx::dwg::get_text_storage(kVariant, storage, output, nullptr, options, info, context, callback);
}

OVK_API int GetText2StreamWithErrCallback(OvkStorage* storage, OvkOutStream* stream, const ExtractOptions* options,
                                          const SourceInfo* info, EmbedContext* context, ErrCallback callback) {
  return vx::dwg::get_text_storage(kVariant, storage, nullptr, stream, options, info, context, callback);
}
