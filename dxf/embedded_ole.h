#pragma once
// Embedded OLE objects of OLE2FRAME entities: the object's compound document is rebuilt from its
// 310 chunks in the call's temporary file and handed to the call's embedded-document host, which
// appends its text to the same output. The temporary file is made when the first object's data
// arrive: a drawing without embedded objects never touches the temporary folder.
#include <cstdint>
#include <string_view>

#include "common/contract.h"
#include "common/embed_host.h"
#include "common/ovkbase.h"
#include "dxf/pair.h"

namespace vx::dxf {

class TextChannel;

struct OleTarget {
  const ExtractOptions* options = nullptr;
  ErrCallback callback = nullptr;
  OvkFile** temp = nullptr;       // the call's temporary file (made here, reopened after each object)
  char* temp_path = nullptr;      // OVK_PATH_MAX bytes; "" until the file is named
  const char* temp_near = nullptr;  // with OVK_PLACEMENT_NEAR: the file it is made beside
  OvkFile* output = nullptr;      // file requests
  OvkOutStream* stream = nullptr; // stream requests
  const char* output_path = nullptr;
  OvkLog log = 0;
  TextChannel* channel = nullptr;
  const EmbedHost* host = nullptr;  // null: embedded documents are of an unknown kind
};

class OleCollector {
 public:
  OleCollector(const OleTarget& target, bool hex_chunks) : t_(target), hex_(hex_chunks) {}

  // A value read while the object's data follow. `ended` is set when the object is finished.
  int on_value(const Pair& pair, bool& ended);
  void reset() { chunk_count_ = 0; }

 private:
  int make_temp();
  int append_chunk(std::string_view chunk);
  int hand_to_host();
  int reopen_temp();

  OleTarget t_;
  bool hex_;
  int64_t chunk_count_ = 0;
};

}  // namespace vx::dxf
