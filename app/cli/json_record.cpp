#include "app/cli/json_record.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "app/cli/properties_output.h"
#include "common/result_words.h"

namespace vx::cli {

namespace {

std::string Number(double value) {
  if (!std::isfinite(value)) return "null";
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  return buffer;
}

// Texts of items keep one line-end convention, as the plain text does: CR LF becomes LF.
std::string Lines(const char* data, uint32_t length) {
  std::string out;
  if (data == nullptr) return out;
  out.reserve(length);
  for (uint32_t i = 0; i < length; ++i) {
    if (data[i] == '\r' && i + 1 < length && data[i + 1] == '\n') continue;
    out.push_back(data[i]);
  }
  return out;
}

std::string OrNull(const char* text) { return text[0] == '\0' ? std::string("null") : JsonString(text); }

}  // namespace

int JsonRecord::AddItem(void* context, const OvkTextItem* item) {
  auto* self = static_cast<JsonRecord*>(context);
  try {
    std::string& out = self->items_;
    out += self->any_ ? ", {" : "{";
    self->any_ = true;
    out += "\"order\": " + std::to_string(item->order);
    out += ", \"kind\": \"";
    out += item_kind_word(item->kind);
    out += "\", \"text\": " + JsonString(Lines(item->text, item->text_length));
    if (item->tag_length != 0) out += ", \"tag\": " + JsonString(std::string(item->tag, item->tag_length));
    if (item->block_length != 0) out += ", \"block\": " + JsonString(std::string(item->block, item->block_length));
    if (item->layout != nullptr && item->layout_length != 0)
      out += ", \"layout\": " + JsonString(std::string(item->layout, item->layout_length));
    if (item->flags & OVK_ITEM_HAS_POINT)
      out += ", \"x\": " + Number(item->x) + ", \"y\": " + Number(item->y) + ", \"z\": " + Number(item->z);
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
    return 0;
  } catch (...) {
    return -1;
  }
}

std::string JsonRecord::finish(int code, const std::string& message, const DrawingInfo& info,
                               const std::string& text, const PropertyRecord* properties) const {
  std::string out = "{\"record\": \"drawing\", \"path\": " + JsonString(path_);
  out += FileFactsJson(facts_, hash_);
  out += ", \"status\": \"";
  out += status_word(status_of_code(code));
  out += "\", \"code\": " + std::to_string(code) + ", \"code_name\": \"" + code_word(code) + "\"";
  if (code != 0 && !message.empty()) out += ", \"message\": " + JsonString(message);
  if (is_partial(code, !text.empty())) out += ", \"partial\": true";
  out += ", \"format\": " + OrNull(info.format);
  out += ", \"version\": " + OrNull(info.version);
  out += ", \"codepage\": " + OrNull(info.codepage);
  out += ", \"items\": [" + items_ + "]";
  out += ", \"text\": " + JsonString(text);
  out += ", \"properties\": " + (properties != nullptr ? PropertiesJson(*properties) : std::string("null"));
  return out + "}\n";
}

std::string JsonSkipRecord(const std::string& path, const std::string& reason) {
  return "{\"record\": \"skipped\", \"path\": " + JsonString(path) + ", \"reason\": " + JsonString(reason) + "}\n";
}

}  // namespace vx::cli
