#pragma once
// The entry points that the plug-ins export (C linkage, exactly these names). The engine looks them
// up with dlsym through these function types.
#include "common/contract.h"
#include "common/ovkbase.h"
#include "common/text_items.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef int (*GetTextWithErrCallbackFn)(const char* source, const char* output, const ExtractOptions* options,
                                        const SourceInfo* info, ErrCallback callback);
typedef int (*GetTextStreamWithErrCallbackFn)(const char* source, OvkOutStream* stream, const ExtractOptions* options,
                                              const SourceInfo* info, ErrCallback callback);
// The stream request with the structured channel: each text item also goes to `items`. `stream`
// may be null (items only).
typedef int (*GetTextItemsWithErrCallbackFn)(const char* source, OvkOutStream* stream, const OvkItemSink* items,
                                             const ExtractOptions* options, const SourceInfo* info,
                                             ErrCallback callback);
typedef int (*GetPropertyFn)(const char* source, const ExtractOptions* options, PropertyRecord* record,
                             const SourceInfo* info);
// Optional: the stream request with the structured channel that also fills `record` with the
// document properties from the same reading of the drawing. Returns the text's code; stores the
// properties' code (what GetProperty would return) in `*property_code`. The engine asks for it
// only when the text and the properties share one route (a plug-in without it gets GetProperty
// after the text).
typedef int (*GetTextItemsAndPropertyWithErrCallbackFn)(const char* source, OvkOutStream* stream,
                                                        const OvkItemSink* items, const ExtractOptions* options,
                                                        const SourceInfo* info, ErrCallback callback,
                                                        PropertyRecord* record, int* property_code);
typedef int (*GetText2WithErrCallbackFn)(OvkStorage* storage, OvkFile* output, const ExtractOptions* options,
                                         const SourceInfo* info, EmbedContext* context, ErrCallback callback);
typedef int (*GetText2StreamWithErrCallbackFn)(OvkStorage* storage, OvkOutStream* stream,
                                               const ExtractOptions* options, const SourceInfo* info,
                                               EmbedContext* context, ErrCallback callback);
typedef int (*GetText5WithErrCallbackFn)(const char* source, const char* output, const ExtractOptions* options,
                                         const SourceInfo* info, EmbedContext* context, ErrCallback callback);

#ifdef __cplusplus
}
#endif
