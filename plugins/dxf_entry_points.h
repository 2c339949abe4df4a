/*
 * A macro, given a variant value, emits five exported functions that each check their pointer
 * arguments and forward them, with the variant, to the matching vx::dxf function. The four text
 * calls each build an EngineEmbedHost on their own stack and pass its address, so the host lives
 * for that one call only. GetProperty passes no host at all. The callback argument is never
 * checked and reaches the dxf functions as given, so a null callback passes through unchanged.
 */
#pragma once
// The five exported entry points of a DXF plug-in, bound to its variant and to the engine as the
// host of embedded documents; each plug-in's abi.cpp expands this once. A missing argument is
// reported as a source that cannot be opened.
#include "common/export.h"
#include "common/plugin_abi.h"
#include "dxf/plugin_entry.h"
#include "plugins/engine_embed_host.h"

// The variant argument is pasted textually into all five bodies, so it must be an expression valid
// where the macro is expanded, and it is evaluated on each call. Expanding the macro twice in one
// translation unit would define the same exported names twice. The null checks run before any host
// is built, so a rejected call does no work. For GetTextItemsAndPropertyWithErrCallback, record
// and property_code are checked as well, and any one null pointer returns OVK_ERR_CANT_OPEN
// without writing to record or *property_code.
#define VX_DXF_PLUGIN_ENTRY_POINTS(variant)                                                                   \
  OVK_API int GetTextWithErrCallback(const char* source, const char* output, const ExtractOptions* options,   \
                                     const SourceInfo* info, ErrCallback callback) {                          \
    if (source == nullptr || output == nullptr || options == nullptr || info == nullptr)                     \
      return OVK_ERR_CANT_OPEN;                                                                               \
    const vx::plugins::EngineEmbedHost host;                                                                  \
    return vx::dxf::get_text_to_file(variant, source, output, options, info, callback, &host);               \
  }                                                                                                           \
  OVK_API int GetTextStreamWithErrCallback(const char* source, OvkOutStream* stream,                          \
                                           const ExtractOptions* options, const SourceInfo* info,             \
                                           ErrCallback callback) {                                            \
    if (source == nullptr || stream == nullptr || options == nullptr || info == nullptr)                     \
      return OVK_ERR_CANT_OPEN;                                                                               \
    const vx::plugins::EngineEmbedHost host;                                                                  \
    return vx::dxf::get_text_to_stream(variant, source, stream, options, info, callback, &host);             \
  }                                                                                                           \
  OVK_API int GetTextItemsWithErrCallback(const char* source, OvkOutStream* stream, const OvkItemSink* items,  \
                                          const ExtractOptions* options, const SourceInfo* info,              \
                                          ErrCallback callback) {                                             \
    if (source == nullptr || stream == nullptr || items == nullptr || options == nullptr || info == nullptr)  \
      return OVK_ERR_CANT_OPEN;                                                                               \
    const vx::plugins::EngineEmbedHost host;                                                                  \
    return vx::dxf::get_text_items(variant, source, stream, items, options, info, callback, &host);          \
  }                                                                                                           \
  OVK_API int GetTextItemsAndPropertyWithErrCallback(                                                        \
      const char* source, OvkOutStream* stream, const OvkItemSink* items, const ExtractOptions* options,       \
      const SourceInfo* info, ErrCallback callback, PropertyRecord* record, int* property_code) {              \
    if (source == nullptr || stream == nullptr || items == nullptr || options == nullptr || info == nullptr ||  \
        record == nullptr || property_code == nullptr)                                                       \
      return OVK_ERR_CANT_OPEN;                                                                               \
    const vx::plugins::EngineEmbedHost host;                                                                  \
    return vx::dxf::get_text_items_and_property(variant, source, stream, items, options, info, callback, &host, \
                                                record, property_code);                                        \
  }                                                                                                           \
  OVK_API int GetProperty(const char* source, const ExtractOptions* options, PropertyRecord* record,          \
                          const SourceInfo* info) {                                                           \
    if (source == nullptr || options == nullptr || record == nullptr || info == nullptr)                     \
      return OVK_ERR_CANT_OPEN;                                                                               \
    return vx::dxf::get_property(variant, source, options, record, info);                                    \
  }
