#pragma once
// The structured channel of the DXF readers: what the output channel writes for each text, handed
// over with what the text is. The texts are converted in the channel's batches (each one a piece of
// its own, TextChannel::capture), so an item waits until its batch is converted; the items reach
// the sink in reading order, each as soon as its text is complete.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/text_items.h"
#include "dxf/collection.h"
#include "dxf/text_channel.h"

namespace vx::dxf {

class ItemWriter final : public CaptureSink {
 public:
  // Does nothing without an item sink.
  ItemWriter(const Collection& c, TextChannel& channel, const OvkItemSink* items);
  ~ItemWriter() override;
  ItemWriter(const ItemWriter&) = delete;
  ItemWriter& operator=(const ItemWriter&) = delete;

  // The text emitted from here to end() is the item of `t`.
  void begin();
  // 0, or 24 when the sink refused an item.
  int end(const DxfText& t);
  // After the channel's last flush: hands over the items still waiting. 0 or 24.
  int finish();

  void captured(uint64_t owner, const char* data, size_t length) override;

 private:
  // A name converted to the target charset, kept while the next item names the same (most items
  // share their layout and block): one conversion per change, not per item.
  class ConvertedName {
   public:
    const std::string& of(std::string_view bytes, TextChannel& channel);

   private:
    bool known_ = false;
    std::string source_, converted_;
  };

  // An item whose text may still wait in the channel's batch. Slots are reused: their strings keep
  // their room from one batch to the next.
  struct Waiting {
    uint64_t owner = 0;
    bool complete = false;  // end() was called
    OvkTextItem item{};
    std::string text, tag, block, layout;
  };

  // A text's layout in words: "Model", the name the drawing gives, or for paper space it does not
  // name, its paper-space block's name ("" when the drawing has none).
  std::string_view layout_name(uint32_t layout) const;
  int deliver_ready();
  int deliver(Waiting& w);

  const Collection& c_;
  TextChannel& channel_;
  const OvkItemSink* items_;
  ConvertedName tag_, block_, layout_;
  uint64_t next_owner_ = 0;
  uint32_t count_ = 0;
  // waiting_[head_, used_) wait in reading order; all are delivered before a slot is taken again
  // from the front.
  std::vector<Waiting> waiting_;
  size_t head_ = 0, used_ = 0;
  std::unordered_map<uint32_t, uint32_t> layout_of_block_;  // paper-space block name -> layout name
};

}  // namespace vx::dxf
