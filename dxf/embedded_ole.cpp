#include "dxf/embedded_ole.h"

#include <cstring>
#include <string>

#include "dxf/text_channel.h"

namespace vx::dxf {
namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

// The first chunk of an object's data is not part of its compound document: chunks are dropped
// until more than this much has been seen (hexadecimal characters, or bytes).
constexpr int64_t kSkippedHexChars = 256;
constexpr int64_t kSkippedBytes = 128;
// The largest compound document the runtime opens (runtime/cfb_reader.h).
constexpr size_t kMaxDocumentBytes = size_t{1} << 30;

}  // namespace

int OleCollector::on_value(const Pair& pair, bool& ended) {
  ended = false;
  uint32_t flags = t_.options->flags;
  if (flags & OVK_FLAG_EMBED_EXTRACT) {
    if (pair.code == 310) return append_chunk(pair.value);
    if (pair.code == 1) {
      ended = true;
      return hand_to_host();
    }
    return OVK_OK;
  }
  if (flags & OVK_FLAG_EMBED_REFUSE) return OVK_ERR_OLE_NOT_SUPPORTED;
  if (pair.code == 1) {
    ended = true;
    chunk_count_ = 0;
  }
  return OVK_OK;
}

void OleCollector::start_document() {
  document_.clear();
  too_large_ = false;
}

int OleCollector::append_chunk(std::string_view chunk) {
  chunk_count_ += static_cast<int64_t>(chunk.size());
  if (chunk_count_ <= (hex_ ? kSkippedHexChars : kSkippedBytes)) {
    start_document();
    return OVK_OK;
  }
  const size_t adds = hex_ ? (chunk.size() + 1) / 2 : chunk.size();
  // A document larger than any the compound-document reader opens is not gathered: it would be
  // refused when handed over, and memory stays bounded whatever the drawing declares.
  if (too_large_ || adds > kMaxDocumentBytes - document_.size()) {
    too_large_ = true;
    document_.clear();
    return OVK_OK;
  }
  (void)OvkLimitCharge(adds);  // the drawing's memory limit counts the gathered document
  if (!hex_) {
    document_.insert(document_.end(), chunk.begin(), chunk.end());
    return OVK_OK;
  }
  for (size_t i = 0; i < chunk.size(); i += 2) {
    const int value = i + 1 < chunk.size() ? hex_digit(chunk[i]) * 16 + hex_digit(chunk[i + 1]) : hex_digit(chunk[i]);
    document_.push_back(static_cast<uint8_t>(value));
  }
  return OVK_OK;
}

int OleCollector::hand_to_host() {
  chunk_count_ = 0;
  uint32_t flags = t_.options->flags;
  EmbedContext context;
  std::memset(&context, 0, sizeof context);
  if (t_.stream == nullptr && t_.output_path != nullptr)
    std::strncpy(context.path, t_.output_path, 259);
  context.written = t_.channel->written();
  context.log_handle = t_.log;

  OvkStorage* storage = too_large_ || document_.empty() ? nullptr : OvkStgOpenMemory(document_.data(), document_.size());
  start_document();
  if (storage == nullptr) return (flags & OVK_FLAG_EMBED_IGNORE_FAIL) ? OVK_OK : OVK_ERR_CANT_OPEN;
  const int result = t_.host != nullptr
                         ? t_.host->extract(storage, t_.stream, t_.output, t_.options, context, t_.callback)
                         : OVK_ERR_OLE_UNKNOWN;
  OvkStgClose(storage);
  if (t_.stream != nullptr) {
    t_.channel->set_written(context.written);
  } else {
    int64_t position = OvkFileTell(t_.output);
    if (position >= 0) t_.channel->set_written(static_cast<int32_t>(position));
  }
  if (result != 0 && !(flags & OVK_FLAG_EMBED_IGNORE_FAIL)) return result;
  return OVK_OK;
}

}  // namespace vx::dxf
