#pragma once
// The plug-ins' embedded-object host: the engine's embedding calls, which detect the embedded
// document and call the plug-in that reads it one level deeper. Stateless; one per call.
#include "common/embed_host.h"
#include "common/ovkcore.h"

namespace vx::plugins {

class EngineEmbedHost final : public EmbedHost {
 public:
  int extract(OvkStorage* storage, OvkOutStream* stream, OvkFile* file, const ExtractOptions* options,
              EmbedContext& level, ErrCallback callback) const override {
    return stream != nullptr ? OvkEmbedTextToStream(storage, stream, options, &level, callback)
                             : OvkEmbedTextToFile(storage, file, options, &level, callback);
  }
  int temp_name(EmbedContext* level, char* name) const override { return OvkEmbedTempName(level, name); }
};

}  // namespace vx::plugins
