#pragma once
// The five requests a DXF plug-in serves. The exported C functions of each plug-in
// (plugins/dxf_entry_points.h) check their arguments and call these with their variant; nothing
// here throws.
#include "common/contract.h"
#include "common/embed_host.h"
#include "common/ovkbase.h"
#include "common/text_items.h"
#include "dxf/variant.h"

namespace vx::dxf {

// `host`: where embedded documents go (null: they are reported as of an unknown kind).
int get_text_to_file(const DxfVariant& variant, const char* source, const char* output,
                     const ExtractOptions* options, const SourceInfo* info, ErrCallback callback,
                     const EmbedHost* host) noexcept;
int get_text_to_stream(const DxfVariant& variant, const char* source, OvkOutStream* stream,
                       const ExtractOptions* options, const SourceInfo* info, ErrCallback callback,
                       const EmbedHost* host) noexcept;
int get_text_items(const DxfVariant& variant, const char* source, OvkOutStream* stream, const OvkItemSink* items,
                   const ExtractOptions* options, const SourceInfo* info, ErrCallback callback,
                   const EmbedHost* host) noexcept;
// get_text_items, and the document properties into `record` from the same reading of the drawing
// (`*property_code`: what get_property would return).
int get_text_items_and_property(const DxfVariant& variant, const char* source, OvkOutStream* stream,
                                const OvkItemSink* items, const ExtractOptions* options, const SourceInfo* info,
                                ErrCallback callback, const EmbedHost* host, PropertyRecord* record,
                                int* property_code) noexcept;
int get_property(const DxfVariant& variant, const char* source, const ExtractOptions* options,
                 PropertyRecord* record, const SourceInfo* info) noexcept;

}  // namespace vx::dxf
