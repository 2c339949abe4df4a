#pragma once
// The extraction engine (libOvkcore): format detection and dispatch to the plug-ins, for the batch
// program and for plug-ins that meet embedded objects. All take narrow, NUL-terminated paths.
#include "common/contract.h"
#include "common/export.h"
#include "common/ovkbase.h"

#ifdef __cplusplus
extern "C" {
#endif

// Codes of the engine itself, beside those of the plug-ins (contract.h).
enum {
  OVK_ERR_CANT_DETECT = 2001,    // the file is no drawing of a kind this system reads
  OVK_ERR_NOT_SUPPORTED = 2002,  // a DWG drawing of a version that no plug-in reads (yet)
};

// 0 when the file is a drawing that a plug-in reads; info->name gets one of the format names.
OVK_EXPORT int DetectFormat(const char* source_path, FormatInfo* info);
// Extracts all text of the source into a new file at output_path (an existing file is replaced).
OVK_EXPORT int GetText_V4(const char* source_path, const char* output_path, const ExtractOptions* options,
                          ErrCallback callback);
// The same, to the caller's stream.
OVK_EXPORT int GetTextStream_V4(const char* source_path, OvkOutStream* stream, const ExtractOptions* options,
                                ErrCallback callback);
OVK_EXPORT int GetProperty_V4(const char* source_path, const ExtractOptions* options, PropertyRecord* record);

// Fixed English name of an error code ("Not enough memory!", "Invalid AutoCAD file!",
// "NoTextStringFound", ...); "Unknown error" for a code without one. Never null.
OVK_EXPORT const char* OvkErrorName(int code);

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
