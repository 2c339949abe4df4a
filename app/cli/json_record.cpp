#include "app/cli/json_record.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "app/cli/json_text.h"
#include "app/cli/properties_output.h"
#include "common/result_words.h"

namespace vx::cli {

namespace {

// The line goes to its sink in pieces of about this size.
constexpr size_t kChunk = 64 * 1024;

void AppendOrNull(std::string& out, const char* text) {
  if (text[0] == '\0') out += "null";
  else AppendJsonString(out, text);
}

void AppendField(std::string& out, const char* key, const char* text, uint32_t length) {
  out += key;
  AppendJsonString(out, std::string_view(text, length));
}

}  // namespace

JsonRecord::JsonRecord(const std::string& path, JsonLineSink* sink) : path_(path), sink_(sink) {
  if (sink_ != nullptr) line_.reserve(kChunk + 4096);
}

void JsonRecord::begin(const DrawingInfo& info) {
  line_ += "{\"record\": \"drawing\", \"path\": ";
  AppendJsonString(line_, path_);
  line_ += FileFactsJson(facts_, hash_);
  line_ += ", \"format\": ";
  AppendOrNull(line_, info.format);
  line_ += ", \"version\": ";
  AppendOrNull(line_, info.version);
  line_ += ", \"codepage\": ";
  AppendOrNull(line_, info.codepage);
  line_ += ", \"items\": [";
  stage_ = Stage::items;
}

int JsonRecord::offer_chunk() {
  if (sink_ == nullptr || line_.size() < kChunk) return 0;
  return sink_->offer(line_, false);
}

int JsonRecord::AddItem(void* context, const OvkTextItem* item) {
  auto* self = static_cast<JsonRecord*>(context);
  try {
    std::string& out = self->line_;
    out += self->any_item_ ? ", {\"order\": " : "{\"order\": ";
    self->any_item_ = true;
    AppendJsonInteger(out, item->order);
    out += ", \"kind\": \"";
    out += item_kind_word(item->kind);
    out += "\", \"text\": ";
    // Texts of items keep one line-end convention, as the plain text does: CR LF becomes LF.
    AppendJsonString(out, item->text != nullptr ? std::string_view(item->text, item->text_length) : std::string_view(),
                     true);
    if (item->tag_length != 0) AppendField(out, ", \"tag\": ", item->tag, item->tag_length);
    if (item->block_length != 0) AppendField(out, ", \"block\": ", item->block, item->block_length);
    if (item->layout != nullptr && item->layout_length != 0)
      AppendField(out, ", \"layout\": ", item->layout, item->layout_length);
    if (item->flags & OVK_ITEM_HAS_POINT) {
      out += ", \"x\": ";
      AppendJsonNumber(out, item->x);
      out += ", \"y\": ";
      AppendJsonNumber(out, item->y);
      out += ", \"z\": ";
      AppendJsonNumber(out, item->z);
    }
    // Only a text the drawing hides says so (it comes only with --hidden): the items of what the
    // drawing shows keep the line they always had.
    if (item->flags & OVK_ITEM_HIDDEN) {
      // A record without a reason (an older engine's, or none given) says "other".
      const bool has_reason = item->struct_size >= offsetof(OvkTextItem, hidden) + sizeof item->hidden &&
                              item->hidden != OVK_HIDDEN_NONE;
      out += ", \"visible\": false, \"hidden\": \"";
      out += hidden_word(has_reason ? item->hidden : uint32_t{OVK_HIDDEN_REASON_COUNT});
      out += "\"";
    }
    out += "}";
    return self->offer_chunk() != 0 ? -1 : 0;
  } catch (...) {
    return -1;
  }
}

// The text goes out in pieces of about kChunk bytes, each cut before an ASCII byte so that no
// character is split between two pieces.
int JsonRecord::append_text(std::span<const std::string_view> text) {
  line_ += "], \"text\": \"";
  stage_ = Stage::text;
  for (std::string_view block : text) {
    size_t at = 0;
    while (at < block.size()) {
      size_t cut = sink_ == nullptr ? block.size() : std::min(block.size(), at + kChunk);
      while (cut < block.size() && static_cast<unsigned char>(block[cut]) >= 0x80) ++cut;
      AppendJsonChars(line_, block.substr(at, cut - at));
      at = cut;
      if (int rc = offer_chunk()) return rc;
    }
  }
  line_ += '"';
  stage_ = Stage::after_text;
  return 0;
}

// The tail is made whole before it joins the line: a failure while it is made leaves the line as
// it was, for end_after_failure to end.
int JsonRecord::write_tail(int code, const std::string& message, bool partial, const PropertyRecord* properties) {
  std::string tail = ", \"status\": \"";
  tail += status_word(status_of_code(code));
  tail += "\", \"code\": ";
  AppendJsonInteger(tail, code);
  tail += ", \"code_name\": \"";
  tail += code_word(code);
  tail += "\"";
  if (code != 0 && !message.empty()) {
    tail += ", \"message\": ";
    AppendJsonString(tail, message);
  }
  if (partial) tail += ", \"partial\": true";
  tail += ", \"properties\": ";
  tail += properties != nullptr ? PropertiesJson(*properties) : std::string("null");
  tail += "}\n";
  line_ += tail;
  stage_ = Stage::done;
  return sink_ != nullptr ? sink_->offer(line_, true) : 0;
}

int JsonRecord::end(int code, const std::string& message, std::span<const std::string_view> text,
                    const PropertyRecord* properties) {
  bool any_text = false;
  for (std::string_view block : text) any_text = any_text || !block.empty();
  const int text_rc = append_text(text);
  const int tail_rc = write_tail(code, message, is_partial(code, any_text), properties);
  return text_rc != 0 ? text_rc : tail_rc;
}

int JsonRecord::end_after_failure(int code, const std::string& message) {
  switch (stage_) {
    case Stage::head: return -1;
    case Stage::items: line_ += "], \"text\": \""; [[fallthrough]];
    case Stage::text: line_ += '"'; break;
    case Stage::after_text: break;
    case Stage::done: return 0;
  }
  // Whatever text went out before the failure was cut: it is no partial text.
  return write_tail(code, message, false, nullptr);
}

std::string JsonRecord::finish(int code, const std::string& message, const DrawingInfo& info, std::string_view text,
                               const PropertyRecord* properties) {
  if (stage_ == Stage::head) {
    // Items added before the head was written follow it.
    std::string items;
    items.swap(line_);
    begin(info);
    line_ += items;
  }
  end(code, message, text, properties);
  return std::move(line_);
}

std::string JsonSkipRecord(const std::string& path, const std::string& reason) {
  return "{\"record\": \"skipped\", \"path\": " + JsonString(path) + ", \"reason\": " + JsonString(reason) + "}\n";
}

}  // namespace vx::cli
