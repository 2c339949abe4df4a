#pragma once
// The extraction engine (libOvkcore): format detection and dispatch to the plug-ins, for the batch
// program and for plug-ins that meet embedded objects. All take narrow, NUL-terminated paths.
#include "contract.h"
#include "export.h"
#include "ovkbase.h"
#include "text_items.h"

#ifdef __cplusplus
extern "C" {
#endif

// Codes of the engine itself, beside those of the plug-ins (contract.h).
enum {
  OVK_ERR_CANT_DETECT = 2001,    // the file is no drawing of a kind this system reads
  OVK_ERR_NOT_SUPPORTED = 2002,  // a DWG drawing of a version that no plug-in reads (yet)
  OVK_ERR_NOT_A_FILE = 2005,     // a folder, device, pipe or socket: only regular files are read
};

// What detection learns about a drawing from its first bytes.
typedef struct DrawingInfo {
  uint32_t struct_size;  // sizeof(DrawingInfo); fields may only be added at the end
  int32_t is_protected;  // password-protected drawing
  char format[288];      // the format name, as DetectFormat gives it ("" when no plug-in reads it)
  char version[16];      // the DWG version string ("AC1015") or the DXF $ACADVER ("" when absent)
  char codepage[32];     // the page its texts are stored in: "UTF-16" (DWG 2007 on), "UTF-8" (DXF 2007
                         // on), the declared 8-bit page ("ANSI_1252"), or "" when it declares none
} DrawingInfo;

// Fills `options` with the defaults of a request: output in UTF-8, the Western language, a line
// feed after each text (OVK_FLAG_FORM1 | OVK_FLAG_SEPARATOR, separator '\n'). Start from it and
// change what differs. A record that is only zeroed asks for no separator: the texts of the
// drawing then follow each other without anything between them, and its empty charset name ends
// the request with 3000.
OVK_EXPORT void OvkInitOptions(ExtractOptions* options);

// The limits of each drawing this thread reads from now on with GetText_V4, GetTextStream_V4,
// GetTextItems_V4 and GetProperty_V4: a drawing that runs longer than `timeout_ms` or whose readers
// need more than `memory_bytes` is left with OVK_ERR_TIME_LIMIT or OVK_ERR_MEMORY_LIMIT (status
// "limit"); the text already written is partial. Null, or zero fields: no limit (the default).
// OvkGetLimits fills `limits` with this thread's.
OVK_EXPORT void OvkSetLimits(const OvkLimits* limits);
OVK_EXPORT void OvkGetLimits(OvkLimits* limits);

// Fills `info` for the drawing at source_path; 0, or the code DetectFormat gives (21, 22, 2001, 2002,
// 2005; for 2002 the version is filled all the same).
OVK_EXPORT int DescribeDrawing(const char* source_path, DrawingInfo* info);

// 0 when the file is a drawing that a plug-in reads; info->name gets one of the format names. A
// missing file gives 21, one that is not a regular file 2005 (it is opened without blocking and
// never read), one that cannot be opened 22.
OVK_EXPORT int DetectFormat(const char* source_path, FormatInfo* info);
// Extracts all text of the source into a new file at output_path (an existing file is replaced).
OVK_EXPORT int GetText_V4(const char* source_path, const char* output_path, const ExtractOptions* options,
                          ErrCallback callback);
// The same, to the caller's stream.
OVK_EXPORT int GetTextStream_V4(const char* source_path, OvkOutStream* stream, const ExtractOptions* options,
                                ErrCallback callback);
OVK_EXPORT int GetProperty_V4(const char* source_path, const ExtractOptions* options, PropertyRecord* record);

// The same, and each text item to `items` as well (text_items.h): the structured channel. `stream`
// may be null when only the items are wanted.
OVK_EXPORT int GetTextItems_V4(const char* source_path, OvkOutStream* stream, const OvkItemSink* items,
                               const ExtractOptions* options, ErrCallback callback);

// GetTextItems_V4 and GetProperty_V4 in one request: the drawing is detected, opened and lent to
// its plug-in once, and a plug-in that can fills the properties from the same reading as the text.
// Returns the text's code. When the text was read (0, or 3003: no text in it), `record` gets the
// properties and `*property_code` the code GetProperty_V4 would give (3001 for a drawing whose
// properties alone are encrypted); otherwise `record` is zeroed and `*property_code` is the text's
// code. Both limits of OvkSetLimits bound the request as a whole.
OVK_EXPORT int GetTextItemsAndProperties_V4(const char* source_path, OvkOutStream* stream, const OvkItemSink* items,
                                            const ExtractOptions* options, ErrCallback callback,
                                            PropertyRecord* record, int* property_code);

// What became of a drawing, in seven words that programs and scripts can rely on.
enum {
  OVK_STATUS_OK = 0,           // read whole, text found
  OVK_STATUS_NO_TEXT = 1,      // read whole, no text in it
  OVK_STATUS_UNSUPPORTED = 2,  // not a drawing, or a kind or version nothing here reads
  OVK_STATUS_ENCRYPTED = 3,    // password-protected
  OVK_STATUS_DAMAGED = 4,      // a drawing that could not be read whole
  OVK_STATUS_IO_ERROR = 5,     // the system refused a read or a write
  OVK_STATUS_NOT_FOUND = 6,    // the file does not exist
  OVK_STATUS_LIMIT = 7,        // stopped at its time or memory limit (OvkSetLimits)
};
// The status of a result code (any code the engine or a plug-in returns; unknown codes: damaged).
OVK_EXPORT int OvkStatusOfCode(int code);
// "ok", "no_text", "unsupported", "encrypted", "damaged", "io_error", "not_found", "limit"; "damaged"
// for other values.
OVK_EXPORT const char* OvkStatusWord(int status);
// A short English word for a result code, stable for scripts: "ok", "no_text", "cant_open",
// "cant_detect", "not_supported", "invalid_drawing", ...; "unknown" for a code without one.
OVK_EXPORT const char* OvkCodeWord(int code);
// An English sentence for a result code, for messages: "the file cannot be opened", ...
OVK_EXPORT const char* OvkCodeMessage(int code);
// The word of an item kind: "text", "mtext", "attribute", "attdef", "dimension", "tolerance",
// "table_cell", "multileader", "xref_path", "embedded", "other".
OVK_EXPORT const char* OvkItemKindWord(uint32_t kind);
// The word of why a hidden item is hidden (OvkTextItem.hidden): "frozen_layer", "invisible_attribute",
// "definition_in_block"; "" for OVK_HIDDEN_NONE, "other" for values this engine does not know.
OVK_EXPORT const char* OvkItemHiddenWord(uint32_t reason);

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
