#pragma once
// The structured channel of one text request as the engine hands it to a plug-in: the caller's
// stream and item sink behind the engine's own. The engine numbers the items in the order they
// reach the caller, and gives the text of each drawing embedded as an object (which the plug-in
// hands to the engine, not to its own items) as one item of its own.
#include <cstdint>
#include <string>

#include "common/ovkbase.h"
#include "common/text_items.h"

namespace vx::engine {

class ItemChannel {
 public:
  ItemChannel(OvkOutStream* caller_stream, const OvkItemSink* caller_items);
  ItemChannel(const ItemChannel&) = delete;
  ItemChannel& operator=(const ItemChannel&) = delete;

  OvkOutStream* stream() { return &stream_; }
  const OvkItemSink* sink() const { return &sink_; }

  // The channel whose stream `stream` is, or null for any other stream.
  static ItemChannel* behind(const OvkOutStream* stream);

  // The text written between the two calls is an embedded drawing's: `end_embedded` gives it as one
  // item (when there is any). 0, or -1 when the caller's sink refused the item.
  void begin_embedded();
  int end_embedded();

 private:
  static int write(void* context, const void* data, size_t length);
  static int item(void* context, const OvkTextItem* item);

  OvkOutStream stream_;
  OvkItemSink sink_;
  OvkOutStream* caller_stream_;
  const OvkItemSink* caller_items_;
  uint32_t next_order_ = 0;
  int embedded_depth_ = 0;
  std::string embedded_;
};

}  // namespace vx::engine
