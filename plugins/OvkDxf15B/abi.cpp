// Exported entry points of the OvkDxf15B plug-in.
#include "common/export.h"
#include "common/plugin_abi.h"
#include "dxf/plugin_entry.h"

namespace {
constexpr const vx::dxf::DxfVariant& kVariant = vx::dxf::kOvkDxf15B;
}

OVK_API int GetTextWithErrCallback(const char* source, const char* output, const ExtractOptions* options,
                                   const SourceInfo* info, ErrCallback callback) {
  if (source == nullptr || output == nullptr || options == nullptr || info == nullptr) return OVK_ERR_CANT_OPEN;
  return vx::dxf::get_text_to_file(kVariant, source, output, options, info, callback);
}

OVK_API int GetTextStreamWithErrCallback(const char* source, OvkOutStream* stream, const ExtractOptions* options,
                                         const SourceInfo* info, ErrCallback callback) {
  if (source == nullptr || stream == nullptr || options == nullptr || info == nullptr) return OVK_ERR_CANT_OPEN;
  return vx::dxf::get_text_to_stream(kVariant, source, stream, options, info, callback);
}

OVK_API int GetProperty(const char* source, const ExtractOptions* options, PropertyRecord* record,
                        const SourceInfo* info) {
  if (source == nullptr || options == nullptr || record == nullptr || info == nullptr) return OVK_ERR_CANT_OPEN;
  return vx::dxf::get_property(kVariant, source, options, record, info);
}
