#pragma once
// The extraction engine (libOvkcore): format detection and dispatch to the plug-ins, for the batch
// program and for plug-ins that meet embedded objects. All take narrow, NUL-terminated paths.
#include "common/contract.h"
#include "common/export.h"
#include "common/ovkbase.h"

#ifdef __cplusplus
extern "C" {
#endif

// 0 when the file is a drawing that a plug-in reads; info->name gets one of the format names.
OVK_EXPORT int DetectFormat(const char* source_path, FormatInfo* info);
// Extracts all text of the source into a new file at output_path (an existing file is replaced).
OVK_EXPORT int GetText_V4(const char* source_path, const char* output_path, const ExtractOptions* options,
                          ErrCallback callback);
// The same, to the caller's stream.
OVK_EXPORT int GetTextStream_V4(const char* source_path, OvkOutStream* stream, const ExtractOptions* options,
                                ErrCallback callback);
OVK_EXPORT int GetProperty_V4(const char* source_path, const ExtractOptions* options, PropertyRecord* record);

// ---- for plug-ins that meet embedded objects ----
// A path for a temporary file of an embedded object (OVK_PATH_MAX bytes), created safely. 0 on success.
OVK_EXPORT int OvkEmbedTempName(EmbedContext* context, char* buffer);
// Appends the text of the embedded document (storage) to the plug-in's open output file at its
// current position. context: zeroed, output path at .path, .written bytes so far, .log_handle.
OVK_EXPORT int OvkEmbedTextToFile(OvkStorage* storage, OvkFile* output, const ExtractOptions* options,
                                  EmbedContext* context, ErrCallback callback);
// Writes the text of the embedded document to the caller's stream; the new byte total is stored
// in context->written.
OVK_EXPORT int OvkEmbedTextToStream(OvkStorage* storage, OvkOutStream* stream, const ExtractOptions* options,
                                    EmbedContext* context, ErrCallback callback);

#ifdef __cplusplus
}  // extern "C"
#endif
