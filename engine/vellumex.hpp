#pragma once
// C++ interface to the extraction engine for library users: detect a drawing, extract its text
// to a string or to a callback, read its document properties. Header-only, over the C entry
// points of libOvkcore; link with Ovkcore.
//
//   vx::Options options;                       // UTF-8 output, English
//   vx::Text text = vx::extract_text("plan.dwg", options);
//   if (!text) std::cerr << text.error.name() << '\n';
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "common/ovkcore.h"

namespace vx {

// An engine result: the code (0 = success) and its fixed English name.
struct Error {
  int code = OVK_OK;
  const char* name() const { return OvkErrorName(code); }
  explicit operator bool() const { return code != OVK_OK; }  // true when something failed
};

// ExtractOptions with readable setters; the record itself is what the engine receives.
class Options {
 public:
  Options() {
    std::memset(&raw_, 0, sizeof(raw_));
    charset("UTF-8");
    language("English");
  }
  Options& charset(std::string_view name) { return put(raw_.target_charset, sizeof(raw_.target_charset), name); }
  Options& language(std::string_view name) { return put(raw_.language, sizeof(raw_.language), name); }
  Options& big_endian(bool on) {
    raw_.byte_order = on ? 1 : 0;
    return *this;
  }
  Options& flags(uint32_t value) {
    raw_.flags = value;
    return *this;
  }
  Options& size_limit(uint32_t bytes) {
    raw_.flags |= OVK_FLAG_SIZE_LIMIT;
    raw_.size_limit = bytes;
    return *this;
  }
  Options& separator(uint16_t character) {
    raw_.flags |= OVK_FLAG_SEPARATOR;
    raw_.separator = character;
    return *this;
  }
  const ExtractOptions& raw() const { return raw_; }
  ExtractOptions& raw() { return raw_; }

 private:
  Options& put(char* field, size_t size, std::string_view value) {
    std::memset(field, 0, size);
    std::memcpy(field, value.data(), value.size() < size - 1 ? value.size() : size - 1);
    return *this;
  }
  ExtractOptions raw_;
};

struct Format {
  Error error;
  std::string name;           // e.g. "AutoCAD R14/LT97 DWG"
  bool is_protected = false;  // password-protected drawing
  explicit operator bool() const { return !error; }
};

struct Text {
  Error error;
  std::string text;  // in the options' charset
  explicit operator bool() const { return !error; }
};

struct Properties {
  Error error;
  PropertyRecord record;  // see contract.h for the fields
  explicit operator bool() const { return !error; }
};

inline Format detect_format(const std::string& path) {
  FormatInfo info;
  std::memset(&info, 0, sizeof(info));
  Format result;
  result.error.code = DetectFormat(path.c_str(), &info);
  if (!result.error) {
    result.name = info.name;
    result.is_protected = info.is_protected != 0;
  }
  return result;
}

// Hands the text to `sink` piece by piece as the plug-in writes it; `sink` returns false to stop
// the extraction (the engine then reports a write failure, 24).
inline Error extract_text(const std::string& path, const Options& options,
                          const std::function<bool(std::string_view)>& sink, ErrCallback callback = nullptr) {
  struct Context {
    const std::function<bool(std::string_view)>* sink;
  } context{&sink};
  OvkOutStream stream;
  stream.context = &context;
  stream.write = [](void* raw, const void* data, size_t length) -> int {
    auto* c = static_cast<Context*>(raw);
    try {
      return (*c->sink)(std::string_view(static_cast<const char*>(data), length)) ? 0 : -1;
    } catch (...) {
      return -1;
    }
  };
  Error error;
  error.code = GetTextStream_V4(path.c_str(), &stream, &options.raw(), callback);
  return error;
}

inline Text extract_text(const std::string& path, const Options& options = Options(), ErrCallback callback = nullptr) {
  Text result;
  result.error = extract_text(
      path, options,
      [&](std::string_view piece) {
        result.text.append(piece);
        return true;
      },
      callback);
  return result;
}

// Writes the text to a new file at output_path (an existing file is replaced).
inline Error extract_to_file(const std::string& path, const std::string& output_path,
                             const Options& options = Options(), ErrCallback callback = nullptr) {
  Error error;
  error.code = GetText_V4(path.c_str(), output_path.c_str(), &options.raw(), callback);
  return error;
}

inline Properties read_properties(const std::string& path, const Options& options = Options()) {
  Properties result;
  result.error.code = GetProperty_V4(path.c_str(), &options.raw(), &result.record);
  return result;
}

}  // namespace vx
