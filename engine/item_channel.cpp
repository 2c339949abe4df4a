/*
 * Passes a plug-in's text to the caller's stream and its items to the caller's sink, renumbering
 * the items from one running counter. Text written between begin_embedded and the matching
 * end_embedded is also collected, and closing the outermost level sends it as one embedded item
 * from that same counter.
 */
#include "engine/item_channel.hpp"

#include <cstddef>
#include <cstring>

namespace vx::engine {

ItemChannel::ItemChannel(OvkOutStream* caller_stream, const OvkItemSink* caller_items)
    : stream_{&ItemChannel::write, this},
      sink_{&ItemChannel::item, this},
      caller_stream_(caller_stream),
      caller_items_(caller_items) {}

ItemChannel* ItemChannel::behind(const OvkOutStream* stream) {
  // Only streams made by this class use ItemChannel::write, so the cast holds for them; null or
  // any other stream gives null.
  return stream != nullptr && stream->write == &ItemChannel::write ? static_cast<ItemChannel*>(stream->context)
                                                                   : nullptr;
}

int ItemChannel::write(void* context, const void* data, size_t length) {
  auto* self = static_cast<ItemChannel*>(context);
  if (self->embedded_depth_ > 0) self->embedded_.append(static_cast<const char*>(data), length);
  return self->caller_stream_->write(self->caller_stream_->context, data, length);
}

int ItemChannel::item(void* context, const OvkTextItem* item) {
  auto* self = static_cast<ItemChannel*>(context);
  // A plug-in built before fields were added at the end gives a shorter record: its missing fields
  // read as 0. The fields up to `hidden` are in every record.
  OvkTextItem numbered{};
  size_t given = item->struct_size < sizeof numbered ? item->struct_size : sizeof numbered;
  if (given < offsetof(OvkTextItem, hidden)) given = offsetof(OvkTextItem, hidden);
  std::memcpy(&numbered, item, given);
  numbered.struct_size = sizeof numbered;
  // The plug-in's own order is replaced, so plain and embedded items share one sequence.
  numbered.order = self->next_order_++;
  return self->caller_items_->item(self->caller_items_->context, &numbered);
}

void ItemChannel::begin_embedded() {
  if (embedded_depth_++ == 0) embedded_.clear();
}

int ItemChannel::end_embedded() {
  // After begin, begin, a write of "ab" and one end, the depth only drops to 1; the second end
  // sends "ab". An extra end or empty text sends nothing.
  if (embedded_depth_ == 0 || --embedded_depth_ > 0 || embedded_.empty()) return 0;
  OvkTextItem item{};
  item.struct_size = sizeof item;
  item.kind = OVK_ITEM_EMBEDDED;
  item.order = next_order_++;
  item.text = embedded_.c_str();
  item.text_length = static_cast<uint32_t>(embedded_.size());
  item.tag = item.block = item.layout = "";
  const int rc = caller_items_->item(caller_items_->context, &item);
  embedded_.clear();
  return rc != 0 ? -1 : 0;
}

}  // namespace vx::engine
