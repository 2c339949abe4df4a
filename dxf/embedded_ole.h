#pragma once
// Embedded OLE objects of OLE2FRAME entities: the object's compound document is rebuilt from its
// 310 chunks in memory and handed to the call's embedded-document host, which appends its text to
// the same output. No temporary file is made, so a read-only or full temporary folder never stops
// a drawing.
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/contract.h"
#include "common/embed_host.h"
#include "common/ovkbase.h"
#include "dxf/pair.h"

namespace vx::dxf {

class TextChannel;

struct OleTarget {
  const ExtractOptions* options = nullptr;
  ErrCallback callback = nullptr;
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
  int append_chunk(std::string_view chunk);
  int hand_to_host();
  void start_document();

  OleTarget t_;
  bool hex_;
  int64_t chunk_count_ = 0;
  std::vector<uint8_t> document_;  // the object's compound document so far
  bool too_large_ = false;         // its data passed the largest compound document read
};

}  // namespace vx::dxf
