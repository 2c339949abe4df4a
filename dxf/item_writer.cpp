/*
 * Hands each written text to an item sink as an OvkTextItem. As the channel's capture sink, it
 * receives converted bytes through captured() under the owner number begin() gave. end() then adds
 * kind, tag, block, layout and point. Items go out in reading order once the channel holds none of
 * their bytes. The order of calls is begin() then end() for each text, then finish() after the
 * channel's flush.
 */
#include "dxf/item_writer.h"

#include "common/contract.h"
#include "dxf/block_names.h"

namespace vx::dxf {

ItemWriter::ItemWriter(const Collection& c, TextChannel& channel, const OvkItemSink* items)
    : c_(c), channel_(channel), items_(items) {
  if (items_ == nullptr) return;
  // The name of each paper-space block's layout: layout -> block record -> its name.
  std::unordered_map<uint64_t, uint32_t> record_names;
  for (const DxfBlockRecord& r : c.block_records) record_names.emplace(r.handle, r.name);
  for (const DxfLayout& l : c.layouts) {
    auto it = record_names.find(l.block_record);
    if (it != record_names.end() && l.name != 0) layout_of_block_.emplace(it->second, l.name);
  }
  // Until begin() names an owner, the bytes written belong to no item.
  channel_.capture(this);
  channel_.capture_owner(TextChannel::kNoOwner);
}

ItemWriter::~ItemWriter() {
  if (items_ == nullptr) return;
  channel_.capture(nullptr);
  channel_.capture_owner(TextChannel::kNoOwner);
}

const std::string& ItemWriter::ConvertedName::of(std::string_view bytes, TextChannel& channel) {
  // One conversion per change of bytes; a failed conversion caches an empty name, so the same
  // bytes are not tried again. Example: tags A, A, B convert twice.
  if (known_ && bytes == source_) return converted_;
  source_.assign(bytes);
  if (channel.convert_name(bytes, converted_) != OVK_OK) converted_.clear();
  known_ = true;
  return converted_;
}

void ItemWriter::begin() {
  if (items_ == nullptr) return;
  // With all delivered, slots restart at 0 and keep their strings' room; a slot is added only when
  // every one is in use.
  if (head_ == used_) head_ = used_ = 0;
  if (used_ == waiting_.size()) waiting_.emplace_back();
  Waiting& w = waiting_[used_++];
  w.owner = next_owner_++;
  w.complete = false;
  w.text.clear();
  channel_.capture_owner(w.owner);
}

void ItemWriter::captured(uint64_t owner, const char* data, size_t length) {
  if (head_ == used_ || owner < waiting_[head_].owner) return;
  // Owners of slots head_..used_ are consecutive, so head owner 10 at slot 2 puts owner 12 at slot
  // 4; bytes of delivered owners are dropped.
  const size_t at = head_ + static_cast<size_t>(owner - waiting_[head_].owner);
  if (at < used_) waiting_[at].text.append(data, length);
}

int ItemWriter::end(const DxfText& t) {
  if (items_ == nullptr) return OVK_OK;
  channel_.capture_owner(TextChannel::kNoOwner);
  Waiting& w = waiting_[used_ - 1];
  // The block a placement shows; a layout's own block and a dimension's are no placements.
  std::string_view block;
  // In BLOCKS every text but a dimension names its owner block; elsewhere only an attribute does.
  if (t.section == Section::blocks ? t.kind != OVK_ITEM_DIMENSION : t.kind == OVK_ITEM_ATTRIBUTE)
    block = c_.names.name(t.owner_block);
  if (is_paper_space_block(block)) block = {};
  w.tag = tag_.of(c_.tag_of(t), channel_);
  w.block = block_.of(block, channel_);
  w.layout = layout_.of(layout_name(t.layout), channel_);
  OvkTextItem& item = w.item;
  item = OvkTextItem{};
  item.struct_size = sizeof item;
  item.kind = t.kind;
  // The anonymous block of a table ("*T<n>") holds its cells.
  if ((t.kind == OVK_ITEM_TEXT || t.kind == OVK_ITEM_MTEXT) && starts_with_nocase(block, "*t")) item.kind = OVK_ITEM_TABLE_CELL;
  item.flags = OVK_ITEM_HAS_POINT | (t.hidden != OVK_HIDDEN_NONE ? OVK_ITEM_HIDDEN : 0);
  item.hidden = t.hidden;
  item.x = t.position.x;
  item.y = t.position.y;
  item.z = t.position.z;
  w.complete = true;
  return deliver_ready();
}

int ItemWriter::finish() { return items_ == nullptr ? OVK_OK : deliver_ready(); }

// The items before the first one whose bytes still wait in the channel's batch are complete.
int ItemWriter::deliver_ready() {
  const uint64_t waiting = channel_.waiting_owner();
  // Stops at the first item not yet ended or still held by the channel, so no item overtakes
  // another; on a sink error head_ stays.
  while (head_ < used_ && waiting_[head_].complete && waiting_[head_].owner < waiting) {
    if (int code = deliver(waiting_[head_])) return code;
    ++head_;
  }
  return OVK_OK;
}

int ItemWriter::deliver(Waiting& w) {
  // A text that gave no bytes is no item.
  if (w.text.empty()) return OVK_OK;
  OvkTextItem& item = w.item;
  // Empty texts take no order number, so orders count delivered items only.
  item.order = count_++;
  item.text = w.text.c_str();
  item.text_length = static_cast<uint32_t>(w.text.size());
  item.tag = w.tag.c_str();
  item.tag_length = static_cast<uint32_t>(w.tag.size());
  item.block = w.block.c_str();
  item.block_length = static_cast<uint32_t>(w.block.size());
  item.layout = w.layout.c_str();
  item.layout_length = static_cast<uint32_t>(w.layout.size());
  // Any nonzero answer from the sink becomes OVK_ERR_CANT_WRITE.
  return items_->item(items_->context, &item) != 0 ? OVK_ERR_CANT_WRITE : OVK_OK;
}

std::string_view ItemWriter::layout_name(uint32_t layout) const {
  if (layout == kLayoutModel) return "Model";
  if (layout == kLayoutUnset) return "";
  // Paper space means the drawing's paper-space block; the bounds test turns 0 or an unknown index
  // into an empty name.
  if (layout == kLayoutPaper) layout = c_.paper_space_block;
  // A paper-space block stands for its layout: the layout's own name where the drawing gives it.
  auto named = layout_of_block_.find(layout);
  if (named != layout_of_block_.end()) layout = named->second;
  return layout != 0 && layout < c_.names.size() ? std::string_view(c_.names.name(layout)) : "";
}

}  // namespace vx::dxf
