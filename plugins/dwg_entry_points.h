/*
 * Each entry point forwards to one of four driver functions, passing the plug-in's variant with
 * it. Calls that name a file go to get_text_file, calls that hand over a stream go to
 * get_text_stream, calls that hand over a storage go to get_text_storage, and the property call
 * goes to get_property. Some calls share a driver function and differ only in the null arguments
 * they pass. GetTextStream passes no item sink, while GetTextItems passes the caller's sink.
 * GetText2 passes an output file and no stream, and GetText2Stream does the reverse.
 * GetTextWithErrCallback passes no embedding context, where GetText5 passes the caller's.
 * get_property is the only driver call given no host.
 */
#pragma once
// The exported entry points of a DWG plug-in, bound to its variant and to the engine as the host of
// embedded documents. Each plug-in's abi.cpp defines its variant and expands these macros once; no
// exception leaves an entry point.
#include "common/export.h"
#include "common/plugin_abi.h"
#include "dwg/driver.h"
#include "plugins/engine_embed_host.h"

// This macro must form the entire body of an entry point. It declares `host` inside the try block
// so that the `call` expression can pass `&host`. The host is destroyed only after the call has
// returned its value, so it lives for exactly one driver call, including any nested
// embedded-document reads made during that call. Any exception is turned into OVK_ERR_OTHER: one
// thrown by the driver, or one thrown while constructing the host. Because the return value comes
// straight from `call`, it must be an expression that yields the entry point's int result.
#define VX_DWG_GUARDED_CALL(call) \
  try {                           \
    const vx::plugins::EngineEmbedHost host; \
    return call;                  \
  } catch (...) {                 \
    return OVK_ERR_OTHER;         \
  }

// The seven entry points of every DWG plug-in.
#define VX_DWG_PLUGIN_ENTRY_POINTS(variant)                                                                   \
  OVK_API int GetTextWithErrCallback(const char* source, const char* output, const ExtractOptions* options,   \
                                     const SourceInfo* info, ErrCallback callback) {                          \
    VX_DWG_GUARDED_CALL(vx::dwg::get_text_file(variant, source, output, options, info, nullptr, callback, &host))     \
  }                                                                                                           \
  OVK_API int GetTextStreamWithErrCallback(const char* source, OvkOutStream* stream,                          \
                                           const ExtractOptions* options, const SourceInfo* info,             \
                                           ErrCallback callback) {                                            \
    VX_DWG_GUARDED_CALL(vx::dwg::get_text_stream(variant, source, stream, options, info, callback, nullptr, &host)) \
  }                                                                                                           \
  OVK_API int GetTextItemsWithErrCallback(const char* source, OvkOutStream* stream, const OvkItemSink* items,  \
                                          const ExtractOptions* options, const SourceInfo* info,              \
                                          ErrCallback callback) {                                             \
    VX_DWG_GUARDED_CALL(vx::dwg::get_text_stream(variant, source, stream, options, info, callback, items, &host)) \
  }                                                                                                           \
  OVK_API int GetProperty(const char* source, const ExtractOptions* options, PropertyRecord* record,          \
                          const SourceInfo* info) {                                                           \
    VX_DWG_GUARDED_CALL(vx::dwg::get_property(variant, source, options, record, info))                        \
  }                                                                                                           \
  OVK_API int GetText2WithErrCallback(OvkStorage* storage, OvkFile* output, const ExtractOptions* options,    \
                                      const SourceInfo* info, EmbedContext* context, ErrCallback callback) {  \
    VX_DWG_GUARDED_CALL(                                                                                      \
        vx::dwg::get_text_storage(variant, storage, output, nullptr, options, info, context, callback, &host))       \
  }                                                                                                           \
  OVK_API int GetText2StreamWithErrCallback(OvkStorage* storage, OvkOutStream* stream,                        \
                                            const ExtractOptions* options, const SourceInfo* info,            \
                                            EmbedContext* context, ErrCallback callback) {                    \
    VX_DWG_GUARDED_CALL(                                                                                      \
        vx::dwg::get_text_storage(variant, storage, nullptr, stream, options, info, context, callback, &host))       \
  }

// The drawing-file entry point at an embedding level, of the plug-ins that have it.
#define VX_DWG_PLUGIN_TEXT5_ENTRY_POINT(variant)                                                              \
  OVK_API int GetText5WithErrCallback(const char* source, const char* output, const ExtractOptions* options,  \
                                      const SourceInfo* info, EmbedContext* context, ErrCallback callback) {  \
    VX_DWG_GUARDED_CALL(vx::dwg::get_text_file(variant, source, output, options, info, context, callback, &host))     \
  }
