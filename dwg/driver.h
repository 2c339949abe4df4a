#pragma once
// The call flow of the DWG plug-ins' entry points: set-up of the call's context (source, output,
// log, embedding level), the extraction, the result rules and the clean-up on every path. The
// plug-in passes the host of embedded documents; without one they end as documents of unknown kind.
#include "common/contract.h"
#include "common/text_items.h"
#include "common/embed_host.h"
#include "common/ovkbase.h"
#include "dwg/base/source.h"
#include "dwg/variant.h"

namespace vx::dwg {

// GetTextWithErrCallback (embed null) and GetText5WithErrCallback.
int get_text_file(const DwgVariant& variant, const char* source_path, const char* output_path,
                  const ExtractOptions* options, const SourceInfo* info, EmbedContext* embed, ErrCallback callback,
                  const EmbedHost* host = nullptr);
// GetTextStreamWithErrCallback.
// `items`: the structured channel, each written text also goes there (null: plain text only).
int get_text_stream(const DwgVariant& variant, const char* source_path, OvkOutStream* stream,
                    const ExtractOptions* options, const SourceInfo* info, ErrCallback callback,
                    const OvkItemSink* items = nullptr, const EmbedHost* host = nullptr);
// GetText2WithErrCallback (output file) and GetText2StreamWithErrCallback (stream).
int get_text_storage(const DwgVariant& variant, OvkStorage* storage, OvkFile* output, OvkOutStream* stream,
                     const ExtractOptions* options, const SourceInfo* info, EmbedContext* embed,
                     ErrCallback callback, const EmbedHost* host = nullptr);
// GetProperty.
int get_property(const DwgVariant& variant, const char* source_path, const ExtractOptions* options,
                 PropertyRecord* record, const SourceInfo* info);
// The whole extraction of a drawing held by any source, to a stream (tests, fuzzing): the same
// stages and results as the stream entry point; `items` as for get_text_stream.
int extract_to_stream(const DwgVariant& variant, Source& source, OvkOutStream* stream, const ExtractOptions* options,
                      const SourceInfo* info, ErrCallback callback, const EmbedHost* host = nullptr,
                      const OvkItemSink* items = nullptr);

}  // namespace vx::dwg
