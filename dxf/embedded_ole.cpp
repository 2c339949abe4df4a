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

int OleCollector::make_temp() {
  if (t_.temp_path[0] == '\0') {
    const bool near = (t_.options->placement & OVK_PLACEMENT_NEAR) != 0 && t_.temp_near != nullptr;
    if ((near ? OvkTempNameNear(t_.temp_near, t_.temp_path) : OvkTempName(t_.temp_path)) != 0) {
      t_.temp_path[0] = '\0';
      return OVK_ERR_CANT_OPEN;
    }
  }
  return reopen_temp();
}

int OleCollector::append_chunk(std::string_view chunk) {
  if (*t_.temp == nullptr)
    if (int code = make_temp()) return code;
  OvkFile* temp = *t_.temp;
  chunk_count_ += static_cast<int64_t>(chunk.size());
  if (chunk_count_ <= (hex_ ? kSkippedHexChars : kSkippedBytes)) {
    OvkFileSeek(temp, 0, 0);
    return OVK_OK;
  }
  if (!hex_) {
    if (!chunk.empty() && OvkFileWrite(chunk.data(), 1, chunk.size(), temp) != chunk.size()) return OVK_ERR_CANT_WRITE;
    return OVK_OK;
  }
  unsigned char bytes[512];
  size_t n = 0;
  for (size_t i = 0; i < chunk.size(); i += 2) {
    int value = i + 1 < chunk.size() ? hex_digit(chunk[i]) * 16 + hex_digit(chunk[i + 1]) : hex_digit(chunk[i]);
    bytes[n++] = static_cast<unsigned char>(value);
    if (n == sizeof bytes) {
      if (OvkFileWrite(bytes, 1, n, temp) != n) return OVK_ERR_CANT_WRITE;
      n = 0;
    }
  }
  if (n > 0 && OvkFileWrite(bytes, 1, n, temp) != n) return OVK_ERR_CANT_WRITE;
  return OVK_OK;
}

int OleCollector::reopen_temp() {
  *t_.temp = OvkFileOpen(t_.temp_path, "wb+");
  if (*t_.temp == nullptr) return OVK_ERR_CANT_OPEN;
  OvkLogWrite(t_.options->flags, t_.log, "\nopened Olefile!", 0);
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

  if (*t_.temp != nullptr) OvkFileClose(*t_.temp);
  *t_.temp = nullptr;
  OvkLogWrite(flags, t_.log, "\ncloseed Olefile!", 0);

  OvkStorage* storage = OvkStgOpen(t_.temp_path);
  if (storage == nullptr) {
    if (!(flags & OVK_FLAG_EMBED_IGNORE_FAIL)) return OVK_ERR_CANT_OPEN;
    return reopen_temp();
  }
  const int result = t_.host != nullptr
                         ? t_.host->extract(storage, t_.stream, t_.output, t_.options, context, t_.callback)
                         : OVK_ERR_OLE_UNKNOWN;
  OvkStgClose(storage);
  if (int code = reopen_temp()) return code;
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
