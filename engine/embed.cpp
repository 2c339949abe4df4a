// Text of drawings embedded as OLE objects, on behalf of the plug-ins: a compound document whose
// "Contents" stream holds a DWG drawing goes to the storage entry points of the DWG plug-in for
// its version, one embedding level deeper than the caller.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "common/ovkcore.h"
#include "common/plugin_abi.h"
#include "engine/detect.hpp"
#include "engine/dispatch.hpp"
#include "engine/item_channel.hpp"
#include "engine/plugin_loader.hpp"

namespace {

using vx::engine::Detection;
using vx::engine::DetectStatus;

constexpr const char* kEngineWord = "ovkcore";  // engine word of the failures the engine reports itself
constexpr size_t kHeadBytes = 0x80;             // the DWG file header that detection reads

// Temporary files that a DWG plug-in asked for (OvkEmbedTempName) while writing the text of an
// embedded drawing for a file request. The engine hands their text on to the caller's output and
// deletes them once the plug-in returns. Keyed by the EmbedContext the engine passed down.
class TempRegistry {
 public:
  void open(const EmbedContext* context) {
    std::lock_guard<std::mutex> lock(mutex_);
    active_.push_back(context);
  }
  // Remembers a path if the context belongs to a request of the engine; false otherwise.
  bool record(const EmbedContext* context, const char* path) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (std::find(active_.begin(), active_.end(), context) == active_.end()) return false;
    paths_.push_back({context, path});
    return true;
  }
  // Ends the request of `context` and returns its temporary paths in the order they were named.
  std::vector<std::string> close(const EmbedContext* context) {
    std::lock_guard<std::mutex> lock(mutex_);
    active_.erase(std::remove(active_.begin(), active_.end(), context), active_.end());
    std::vector<std::string> mine;
    for (auto& entry : paths_)
      if (entry.first == context) mine.push_back(std::move(entry.second));
    paths_.erase(std::remove_if(paths_.begin(), paths_.end(), [&](const auto& e) { return e.first == context; }),
                 paths_.end());
    return mine;
  }

 private:
  std::mutex mutex_;
  std::vector<const EmbedContext*> active_;
  std::vector<std::pair<const EmbedContext*, std::string>> paths_;
};

TempRegistry& temp_registry() {
  static TempRegistry registry;
  return registry;
}

// Closes the registry entry of a request on every path.
class TempScope {
 public:
  explicit TempScope(const EmbedContext* context) : context_(context) { temp_registry().open(context); }
  ~TempScope() {
    for (const std::string& path : temp_registry().close(context_)) OvkFileDelete(path.c_str());
  }
  std::vector<std::string> take() { return temp_registry().close(context_); }
  TempScope(const TempScope&) = delete;
  TempScope& operator=(const TempScope&) = delete;

 private:
  const EmbedContext* context_;
};

// What the storage's "Contents" stream holds.
Detection probe_contents(OvkStorage* storage) {
  Detection none;
  OvkStream* stream = OvkStmOpen(storage, "Contents");
  if (stream == nullptr) return none;
  uint8_t head[kHeadBytes];
  size_t have = 0;
  while (have < sizeof(head)) {
    const size_t n = OvkStmRead(stream, head + have, sizeof(head) - have);
    if (n == 0) break;
    have += n;
  }
  OvkStmClose(stream);
  Detection d = vx::engine::detect_bytes(head, have, true);
  if (d.status != DetectStatus::drawing || d.row->family != vx::engine::Family::dwg) return none;
  return d;
}

// The callback protocol of the embedded level, for failures the engine meets before a plug-in runs.
int report(ErrCallback callback, int level, int code) {
  if (callback == nullptr) return code;
  OleErr err;
  std::memset(&err, 0, sizeof(err));
  err.level = level;
  std::strncpy(err.engine, kEngineWord, sizeof(err.engine) - 1);
  err.code = code;
  const int stands = callback(&err);
  return (stands == 0 && code != OVK_ERR_LENGTH_OVER) ? OVK_OK : code;
}

EmbedContext child_context(const EmbedContext* parent) {
  EmbedContext child;
  std::memset(&child, 0, sizeof(child));
  if (parent != nullptr) {
    std::memcpy(child.path, parent->path, sizeof(child.path));
    child.path[sizeof(child.path) - 1] = '\0';
    child.level = parent->level + 1;
    child.written = parent->written;
    child.log_handle = parent->log_handle;
  } else {
    child.level = 1;
  }
  return child;
}

// Appends the whole file at path to the open output; false when a read or write fails.
bool append_file(const std::string& path, OvkFile* output) {
  OvkFile* in = OvkFileOpen(path.c_str(), "rb");
  if (in == nullptr) return false;
  std::vector<char> buffer(64 * 1024);
  bool ok = true;
  for (;;) {
    const size_t n = OvkFileRead(buffer.data(), 1, buffer.size(), in);
    if (n == 0) break;
    if (OvkFileWrite(buffer.data(), 1, n, output) != n) {
      ok = false;
      break;
    }
  }
  OvkFileClose(in);
  return ok;
}

// Counts what the plug-in writes to the caller's stream, so that the new total can be stored back.
struct CountingStream {
  OvkOutStream self;
  OvkOutStream* target;
  int64_t count;
};

int counting_write(void* context, const void* data, size_t length) {
  auto* counter = static_cast<CountingStream*>(context);
  if (length > 0x7fffffff) return -1;
  if (OvkStreamWrite(counter->target, static_cast<int>(length), data) != 0) return -1;
  counter->count += static_cast<int64_t>(length);
  return 0;
}

int32_t clamp_count(int64_t value) {
  if (value < 0) return 0;
  return value > 0x7fffffff ? 0x7fffffff : static_cast<int32_t>(value);
}

template <class Body>
int guarded(Body body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return OVK_ERR_NO_MEMORY;
  } catch (...) {
    return OVK_ERR_OTHER;
  }
}

}  // namespace

int OvkEmbedTempName(EmbedContext* context, char* buffer) {
  return guarded([&] {
    if (buffer == nullptr) return static_cast<int>(OVK_ERR_CANT_OPEN);
    buffer[0] = '\0';
    if (OvkTempName(buffer) != 0) {
      buffer[0] = '\0';
      return static_cast<int>(OVK_ERR_CANT_OPEN);
    }
    if (context != nullptr) temp_registry().record(context, buffer);
    return static_cast<int>(OVK_OK);
  });
}

int OvkEmbedTextToFile(OvkStorage* storage, OvkFile* output, const ExtractOptions* options, EmbedContext* context,
                       ErrCallback callback) {
  return guarded([&] {
    const int level = (context != nullptr ? context->level : 0) + 1;
    if (storage == nullptr || output == nullptr) return report(callback, level, OVK_ERR_CANT_OPEN);
    if (options == nullptr) return static_cast<int>(OVK_ERR_OTHER);
    const Detection d = probe_contents(storage);
    if (d.row == nullptr) return report(callback, level, OVK_ERR_OLE_UNKNOWN);
    int code = OVK_OK;
    auto fn = vx::engine::entry_point<GetText2WithErrCallbackFn>(d.row->plugin, "GetText2WithErrCallback", code);
    if (fn == nullptr) return report(callback, level, code);

    const SourceInfo info = vx::engine::make_source_info(d, *options);
    EmbedContext child = child_context(context);
    TempScope temps(&child);
    code = fn(storage, output, options, &info, &child, callback);
    // Without flag 0x4000 the plug-in wrote into temporary files it asked the engine to name;
    // their text belongs at the caller's position in its output.
    for (const std::string& path : temps.take()) {
      if ((code == OVK_OK || code == OVK_ERR_LENGTH_OVER) && !append_file(path, output) && code == OVK_OK)
        code = OVK_ERR_CANT_WRITE;
      OvkFileDelete(path.c_str());
    }
    if (context != nullptr) context->written = clamp_count(OvkFileTell(output));
    return code;
  });
}

int OvkEmbedTextToStream(OvkStorage* storage, OvkOutStream* stream, const ExtractOptions* options,
                         EmbedContext* context, ErrCallback callback) {
  return guarded([&] {
    const int level = (context != nullptr ? context->level : 0) + 1;
    if (storage == nullptr || stream == nullptr) return report(callback, level, OVK_ERR_CANT_OPEN);
    if (options == nullptr) return static_cast<int>(OVK_ERR_OTHER);
    const Detection d = probe_contents(storage);
    if (d.row == nullptr) return report(callback, level, OVK_ERR_OLE_UNKNOWN);
    int code = OVK_OK;
    auto fn = vx::engine::entry_point<GetText2StreamWithErrCallbackFn>(d.row->plugin, "GetText2StreamWithErrCallback",
                                                                      code);
    if (fn == nullptr) return report(callback, level, code);

    const SourceInfo info = vx::engine::make_source_info(d, *options);
    EmbedContext child = child_context(context);
    CountingStream counter{{counting_write, nullptr}, stream, 0};
    counter.self.context = &counter;
    // Into a request with items, the embedded drawing's text becomes an item of its own as well.
    vx::engine::ItemChannel* items = vx::engine::ItemChannel::behind(stream);
    if (items != nullptr) items->begin_embedded();
    code = fn(storage, &counter.self, options, &info, &child, callback);
    if (items != nullptr && items->end_embedded() != 0 && code == OVK_OK) code = OVK_ERR_CANT_WRITE;
    if (context != nullptr) context->written = clamp_count(static_cast<int64_t>(context->written) + counter.count);
    return code;
  });
}
