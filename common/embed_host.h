#pragma once
// What a reader hands an embedded compound document to. The readers never call the engine: the
// plug-in passes an implementation down (plugins/engine_embed_host.h, over the engine's embedding
// calls), and a reader without one reports embedded documents as unknown.
#include "common/contract.h"
#include "common/ovkbase.h"

namespace vx {

class EmbedHost {
 public:
  virtual ~EmbedHost() = default;
  // Extracts the text of the document in `storage` one embedding level below `level` into the
  // caller's output (the stream when given, else the open file, at its position). Afterwards
  // `level.written` holds the output's byte count. 0, OVK_ERR_OLE_NO_TEXT (a kind no plug-in reads) or the code
  // of the extraction.
  virtual int extract(OvkStorage* storage, OvkOutStream* stream, OvkFile* file, const ExtractOptions* options,
                      EmbedContext& level, ErrCallback callback) const = 0;
  // Names a temporary file for an embedded level's output; the host removes it when the level ends.
  // 0 or a failure.
  virtual int temp_name(EmbedContext* level, char* name) const = 0;
};

}  // namespace vx
