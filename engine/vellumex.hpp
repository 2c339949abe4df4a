#pragma once
// C++ interface to the extraction engine for library users: detect a drawing, extract its text
// to a string or to a callback, its text items with what each one is, read its document properties.
// Header-only (with document_properties.hpp), over the C entry points of libOvkcore; link with Ovkcore.
//
//   vx::Options options;                       // UTF-8 output, English, a line feed between texts
//   vx::Text text = vx::extract_text("plan.dwg", options);
//   if (!text) std::cerr << text.error.message() << '\n';
//   for (const vx::Item& item : vx::extract_items("plan.dwg").items)
//     if (item.kind == vx::ItemKind::attribute) std::cout << item.tag << " = " << item.text << '\n';
//   std::cout << vx::properties("plan.dwg").fields.author << '\n';
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/ovkcore.h"
#include "document_properties.hpp"

namespace vx {

// What became of a drawing (OVK_STATUS_*); the words are those of the JSON output.
enum class Status { ok = OVK_STATUS_OK, no_text = OVK_STATUS_NO_TEXT, unsupported = OVK_STATUS_UNSUPPORTED,
                    encrypted = OVK_STATUS_ENCRYPTED, damaged = OVK_STATUS_DAMAGED, io_error = OVK_STATUS_IO_ERROR,
                    not_found = OVK_STATUS_NOT_FOUND, limit = OVK_STATUS_LIMIT };

inline Status status_of(int code) { return static_cast<Status>(OvkStatusOfCode(code)); }
// "ok", "no_text", "unsupported", "encrypted", "damaged", "io_error", "not_found", "limit".
inline const char* status_word(Status status) { return OvkStatusWord(static_cast<int>(status)); }

// An engine result: the code (0 = success), its status, its word and its fixed English name.
struct Error {
  int code = OVK_OK;
  const char* name() const { return OvkErrorName(code); }      // the contract's fixed name
  const char* word() const { return OvkCodeWord(code); }       // "cant_open", "no_text", ...
  const char* message() const { return OvkCodeMessage(code); } // "the file cannot be opened", ...
  Status status() const { return status_of(code); }
  // True when the drawing was not read: a drawing without text was read all the same.
  bool failed() const { return code != OVK_OK && status() != Status::no_text; }
  explicit operator bool() const { return code != OVK_OK; }  // true when any code but 0 came back
};

// What a text item is (OVK_ITEM_*).
enum class ItemKind : uint32_t {
  other = OVK_ITEM_OTHER,
  text = OVK_ITEM_TEXT,
  mtext = OVK_ITEM_MTEXT,
  attribute = OVK_ITEM_ATTRIBUTE,
  attdef = OVK_ITEM_ATTDEF,
  dimension = OVK_ITEM_DIMENSION,
  tolerance = OVK_ITEM_TOLERANCE,
  table_cell = OVK_ITEM_TABLE_CELL,
  multileader = OVK_ITEM_MULTILEADER,
  xref_path = OVK_ITEM_XREF_PATH,
  embedded = OVK_ITEM_EMBEDDED,
};
// "text", "mtext", "attribute", "attdef", "dimension", "tolerance", "table_cell", "multileader",
// "xref_path", "embedded", "other".
inline const char* kind_word(ItemKind kind) { return OvkItemKindWord(static_cast<uint32_t>(kind)); }

// Why the drawing does not show a text (OVK_HIDDEN_*); `none` for a text it shows.
enum class HiddenReason : uint32_t {
  none = OVK_HIDDEN_NONE,
  frozen_layer = OVK_HIDDEN_FROZEN_LAYER,
  invisible_attribute = OVK_HIDDEN_INVISIBLE_ATTRIBUTE,
  definition_in_block = OVK_HIDDEN_DEFINITION_IN_BLOCK,
};
// "frozen_layer", "invisible_attribute", "definition_in_block"; "" for none.
inline const char* hidden_word(HiddenReason reason) { return OvkItemHiddenWord(static_cast<uint32_t>(reason)); }

// One text of a drawing and what it is. Strings are in the options' charset.
struct Item {
  ItemKind kind = ItemKind::other;
  uint32_t order = 0;      // place in reading order, from 0
  bool has_point = false;  // x, y, z hold the insertion point
  double x = 0, y = 0, z = 0;
  std::string text;        // as in the plain text, without the separator
  std::string tag;         // attribute tag (attributes, attribute definitions)
  std::string block;       // the block whose placement shows the text, "" when none
  std::string layout;      // "Model", a paper-space layout's name, or "" when unknown
  // False for a text the drawing hides (only given with Options::include_hidden), and why.
  bool visible = true;
  HiddenReason hidden = HiddenReason::none;

  static Item from(const OvkTextItem& raw) {
    Item item;
    item.kind = static_cast<ItemKind>(raw.kind < uint32_t{OVK_ITEM_KIND_COUNT} ? raw.kind : uint32_t{OVK_ITEM_OTHER});
    item.order = raw.order;
    item.has_point = (raw.flags & OVK_ITEM_HAS_POINT) != 0;
    item.x = raw.x;
    item.y = raw.y;
    item.z = raw.z;
    auto take = [](const char* data, uint32_t length) { return data != nullptr ? std::string(data, length) : std::string(); };
    item.text = take(raw.text, raw.text_length);
    item.tag = take(raw.tag, raw.tag_length);
    item.block = take(raw.block, raw.block_length);
    item.layout = take(raw.layout, raw.layout_length);
    if ((raw.flags & OVK_ITEM_HIDDEN) != 0) {
      item.visible = false;
      // An engine whose records end before `hidden` gives no reason.
      const bool has_reason = raw.struct_size >= offsetof(OvkTextItem, hidden) + sizeof raw.hidden;
      const uint32_t reason = has_reason ? raw.hidden : uint32_t{OVK_HIDDEN_NONE};
      item.hidden = static_cast<HiddenReason>(reason < uint32_t{OVK_HIDDEN_REASON_COUNT} ? reason : uint32_t{OVK_HIDDEN_NONE});
    }
    return item;
  }
};

// ExtractOptions with readable setters; the record itself is what the engine receives. A new
// Options is what OvkInitOptions gives: UTF-8, English, a line feed between texts. flags() adds
// flags to those set, so the separator stays; set_flags() replaces them all, and a caller that
// wants the texts to run together says so with no_separator(). timeout() and max_memory() bound each
// drawing read with these options (status "limit" when one is reached; 0: no limit). include_hidden()
// adds the texts the drawing hides to the text and the items (their items say why they are hidden).
class Options {
 public:
  Options() { OvkInitOptions(&raw_); }
  Options& charset(std::string_view name) { return put(raw_.target_charset, sizeof(raw_.target_charset), name); }
  Options& language(std::string_view name) { return put(raw_.language, sizeof(raw_.language), name); }
  Options& big_endian(bool on) {
    raw_.byte_order = on ? 1 : 0;
    return *this;
  }
  Options& flags(uint32_t value) {
    raw_.flags |= value;
    return *this;
  }
  Options& set_flags(uint32_t value) {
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
  Options& include_hidden(bool on) {
    if (on) raw_.flags |= OVK_FLAG_INCLUDE_HIDDEN;
    else raw_.flags &= ~uint32_t{OVK_FLAG_INCLUDE_HIDDEN};
    return *this;
  }
  Options& no_separator() {
    raw_.flags &= ~uint32_t{OVK_FLAG_SEPARATOR};
    raw_.separator = 0;
    return *this;
  }
  Options& timeout(std::chrono::milliseconds time) {
    const auto ms = time.count() < 0 ? 0 : time.count();
    limits_.timeout_ms = ms > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(ms);
    return *this;
  }
  Options& max_memory(uint64_t bytes) {
    limits_.memory_bytes = bytes;
    return *this;
  }
  const ExtractOptions& raw() const { return raw_; }
  ExtractOptions& raw() { return raw_; }
  const OvkLimits& limits() const { return limits_; }

 private:
  Options& put(char* field, size_t size, std::string_view value) {
    std::memset(field, 0, size);
    std::memcpy(field, value.data(), value.size() < size - 1 ? value.size() : size - 1);
    return *this;
  }
  ExtractOptions raw_;
  OvkLimits limits_{};
};

struct Format {
  Error error;
  std::string name;           // e.g. "AutoCAD R14/LT97 DWG"
  bool is_protected = false;  // password-protected drawing
  explicit operator bool() const { return !error; }
};

// What a drawing is, from its first bytes.
struct Description {
  Error error;
  std::string format;    // "AutoCAD 2000/2002 DWG", ...
  std::string version;   // "AC1015", or the DXF $ACADVER
  std::string codepage;  // "UTF-16", "UTF-8", "ANSI_1252", ... or "" when the drawing declares none
  bool is_protected = false;
  explicit operator bool() const { return !error; }
};

struct Text {
  Error error;
  std::string text;  // in the options' charset
  explicit operator bool() const { return !error; }
};

struct Items {
  Error error;
  std::vector<Item> items;  // in reading order
  std::string text;         // the plain text, as extract_text gives it
  explicit operator bool() const { return !error; }
};

// The record as the readers fill it (see contract.h); properties() gives the fields.
struct Properties {
  Error error;
  PropertyRecord record;
  explicit operator bool() const { return !error; }
};

// The document properties in the field set of the JSON output and of Python: title, subject,
// author, keywords, comments, last_saved_by, revision, created, modified, editing_time, custom.
struct PropertySet {
  Error error;
  DocumentProperties fields;  // all "" when the properties could not be read
  explicit operator bool() const { return !error; }
};

namespace detail {
// A path as the C entry points take it. A NUL inside would cut it short and name another file, so
// such a path is refused as an argument error (std::invalid_argument), before anything is opened.
inline const char* c_path(const std::string& path) {
  if (path.find('\0') != std::string::npos) throw std::invalid_argument("a path cannot hold a NUL character");
  return path.c_str();
}

// Gives the calling thread the options' limits for one request, and its own back afterwards.
class RequestLimits {
 public:
  explicit RequestLimits(const Options& options) {
    OvkGetLimits(&saved_);
    OvkSetLimits(&options.limits());
  }
  ~RequestLimits() { OvkSetLimits(&saved_); }
  RequestLimits(const RequestLimits&) = delete;
  RequestLimits& operator=(const RequestLimits&) = delete;

 private:
  OvkLimits saved_{};
};
}  // namespace detail

inline Format detect_format(const std::string& path) {
  FormatInfo info;
  std::memset(&info, 0, sizeof(info));
  Format result;
  result.error.code = DetectFormat(detail::c_path(path), &info);
  if (!result.error) {
    result.name = info.name;
    result.is_protected = info.is_protected != 0;
  }
  return result;
}

inline Description describe(const std::string& path) {
  DrawingInfo info;
  std::memset(&info, 0, sizeof(info));
  Description result;
  result.error.code = DescribeDrawing(detail::c_path(path), &info);
  result.format = info.format;
  result.version = info.version;
  result.codepage = info.codepage;
  result.is_protected = info.is_protected != 0;
  return result;
}

// Hands the text to `sink` piece by piece as the plug-in writes it; `sink` returns false to stop
// the extraction (the engine then reports a write failure, 24).
namespace detail {
// The engine's output stream over a sink; an exception or a false from the sink stops the
// extraction.
inline OvkOutStream stream_to(const std::function<bool(std::string_view)>& sink) {
  OvkOutStream stream;
  stream.context = const_cast<std::function<bool(std::string_view)>*>(&sink);
  stream.write = [](void* raw, const void* data, size_t length) -> int {
    const auto& to = *static_cast<const std::function<bool(std::string_view)>*>(raw);
    try {
      return to(std::string_view(static_cast<const char*>(data), length)) ? 0 : -1;
    } catch (...) {
      return -1;
    }
  };
  return stream;
}
}  // namespace detail

inline Error extract_text(const std::string& path, const Options& options,
                          const std::function<bool(std::string_view)>& sink, ErrCallback callback = nullptr) {
  OvkOutStream stream = detail::stream_to(sink);
  Error error;
  const detail::RequestLimits limits(options);
  error.code = GetTextStream_V4(detail::c_path(path), &stream, &options.raw(), callback);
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

// The text items of a drawing, each handed to `on_item` in reading order (return false to stop:
// the engine then reports 24), and the plain text to `sink` (may be empty: no plain text).
inline Error extract_items(const std::string& path, const Options& options,
                           const std::function<bool(const OvkTextItem&)>& on_item,
                           const std::function<bool(std::string_view)>& sink = nullptr,
                           ErrCallback callback = nullptr) {
  OvkItemSink items;
  items.context = const_cast<std::function<bool(const OvkTextItem&)>*>(&on_item);
  items.item = [](void* raw, const OvkTextItem* item) -> int {
    const auto& to = *static_cast<const std::function<bool(const OvkTextItem&)>*>(raw);
    try {
      return to(*item) ? 0 : -1;
    } catch (...) {
      return -1;
    }
  };
  OvkOutStream stream = detail::stream_to(sink);
  Error error;
  const detail::RequestLimits limits(options);
  error.code = GetTextItems_V4(detail::c_path(path), sink ? &stream : nullptr, &items, &options.raw(), callback);
  return error;
}

inline Items extract_items(const std::string& path, const Options& options = Options(),
                           ErrCallback callback = nullptr) {
  Items result;
  result.error = extract_items(
      path, options,
      [&](const OvkTextItem& raw) {
        result.items.push_back(Item::from(raw));
        return true;
      },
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
  const detail::RequestLimits limits(options);
  error.code = GetText_V4(detail::c_path(path), detail::c_path(output_path), &options.raw(), callback);
  return error;
}

inline Properties read_properties(const std::string& path, const Options& options = Options()) {
  Properties result;
  const detail::RequestLimits limits(options);
  result.error.code = GetProperty_V4(detail::c_path(path), &options.raw(), &result.record);
  return result;
}

// The document properties of a drawing, dates in ISO 8601 ("2022-02-21T11:23:03"), the editing
// time as an ISO 8601 duration ("PT9H39M"), "" where the drawing has none.
inline PropertySet properties(const std::string& path, const Options& options = Options()) {
  const auto record = std::make_unique<PropertyRecord>();  // 27 kB: not on the stack
  PropertySet result;
  const detail::RequestLimits limits(options);
  result.error.code = GetProperty_V4(detail::c_path(path), &options.raw(), record.get());
  if (!result.error) result.fields = unified_properties(*record);
  return result;
}

}  // namespace vx
