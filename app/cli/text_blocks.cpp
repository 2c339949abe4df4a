#include "app/cli/text_blocks.h"

namespace vx::cli {

namespace {

constexpr size_t kBlock = 1 << 20;
// Room beyond a block for the write that fills it (the engine writes at most 64 KiB at once).
constexpr size_t kSlack = 128 * 1024;

}  // namespace

int TextBlocks::Write(void* context, const void* data, size_t length) {
  auto* self = static_cast<TextBlocks*>(context);
  try {
    self->total_ += length;
    if (self->current_.capacity() < kBlock) self->current_.reserve(kBlock + kSlack);
    self->ends_.put(static_cast<const char*>(data), length, self->current_);
    if (self->current_.size() >= kBlock) self->roll();
    return 0;
  } catch (...) {
    return -1;
  }
}

// The full block is cut right before its last ASCII byte; what follows goes to the next block. A
// block without any ASCII byte grows on until one comes.
void TextBlocks::roll() {
  size_t cut = current_.size();
  while (cut > 0 && static_cast<unsigned char>(current_[cut - 1]) >= 0x80) --cut;
  if (cut == 0) return;
  --cut;
  if (cut == 0) return;
  std::string next;
  next.reserve(kBlock + kSlack);
  next.assign(current_, cut, std::string::npos);
  current_.resize(cut);
  full_.push_back(std::move(current_));
  current_ = std::move(next);
}

void TextBlocks::finish() { ends_.finish(current_); }

std::vector<std::string_view> TextBlocks::pieces() const {
  std::vector<std::string_view> out;
  out.reserve(full_.size() + 1);
  for (const std::string& block : full_) out.emplace_back(block);
  if (!current_.empty()) out.emplace_back(current_);
  return out;
}

}  // namespace vx::cli
