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
