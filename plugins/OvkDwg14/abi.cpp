// OvkDwg14: drawings of the R13 and R14 line, read with their own object layouts and text selection.
// Any file is read with that layout; there is no version test.
#include "common/export.h"
#include "common/plugin_abi.h"
#include "dwg/driver.h"
#include "dwg/r14/r14_variant.h"

namespace {
const vx::dwg::DwgVariant& kVariant = vx::dwg::r14::kOvkDwg14Variant;
constexpr int kUnexpected = 3000;
}  // namespace

OVK_API int GetTextWithErrCallback(const char* source, const char* output, const ExtractOptions* options,
                                   const SourceInfo* info, ErrCallback callback) {
  try {
    return vx::dwg::get_text_file(kVariant, source, output, options, info, nullptr, callback);
  } catch (...) {
    return kUnexpected;
  }
}

OVK_API int GetTextStreamWithErrCallback(const char* source, OvkOutStream* stream, const ExtractOptions* options,
                                         const SourceInfo* info, ErrCallback callback) {
  try {
    return vx::dwg::get_text_stream(kVariant, source, stream, options, info, callback);
  } catch (...) {
    return kUnexpected;
  }
}

OVK_API int GetProperty(const char* source, const ExtractOptions* options, PropertyRecord* record,
                        const SourceInfo* info) {
  try {
    return vx::dwg::get_property(kVariant, source, options, record, info);
  } catch (...) {
    return kUnexpected;
  }
}

OVK_API int GetText2WithErrCallback(OvkStorage* storage, OvkFile* output, const ExtractOptions* options,
                                    const SourceInfo* info, EmbedContext* context, ErrCallback callback) {
  try {
    return vx::dwg::get_text_storage(kVariant, storage, output, nullptr, options, info, context, callback);
  } catch (...) {
    return kUnexpected;
  }
}

OVK_API int GetText2StreamWithErrCallback(OvkStorage* storage, OvkOutStream* stream, const ExtractOptions* options,
                                          const SourceInfo* info, EmbedContext* context, ErrCallback callback) {
  try {
    return vx::dwg::get_text_storage(kVariant, storage, nullptr, stream, options, info, context, callback);
  } catch (...) {
    return kUnexpected;
  }
}
