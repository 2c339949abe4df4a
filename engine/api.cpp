// The engine's exported C entry points for programs: the default options, detection, text to a
// file or a stream, text items, properties. Each one checks its arguments, routes the request and
// lets no exception escape.
#include <cstring>
#include <new>

#include "common/ovkcore.h"
#include "common/plugin_abi.h"
#include "engine/dispatch.hpp"
#include "engine/file_loan_scope.hpp"
#include "engine/item_channel.hpp"
#include "engine/limit_scope.hpp"
#include "engine/plugin_loader.hpp"

using vx::engine::entry_point;
using vx::engine::FileLoanScope;
using vx::engine::LimitScope;
using vx::engine::make_source_info;
using vx::engine::Route;
using vx::engine::Request;
using vx::engine::route_request;

namespace {

// Runs the body and turns a std::bad_alloc into OVK_ERR_NO_MEMORY and any other exception into
// OVK_ERR_OTHER, so no C++ exception leaves an exported entry point; the bodies cast their codes
// with static_cast<int> so that every return of a lambda deduces the same type.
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

// A null pointer is ignored; the whole record is zeroed first, so every field not set below stays
// 0, then the target charset, language, flags and newline separator get their defaults.
void OvkInitOptions(ExtractOptions* options) {
  if (options == nullptr) return;
  std::memset(options, 0, sizeof(*options));
  std::strcpy(options->target_charset, "UTF-8");
  std::strcpy(options->language, "English");
  options->flags = OVK_FLAG_FORM1 | OVK_FLAG_SEPARATOR;
  options->separator = '\n';
}

// The info record is zeroed before anything else, so it comes back zeroed on every failure; a
// failure to open the file decides the code first, an unsupported version comes next, and anything
// but an opened file detected as a drawing gives OVK_ERR_CANT_DETECT.
int DetectFormat(const char* source_path, FormatInfo* info) {
  return guarded([&] {
    if (info == nullptr) return static_cast<int>(OVK_ERR_OTHER);
    std::memset(info, 0, sizeof(*info));
    const vx::engine::FileDetection found = vx::engine::detect_file(source_path);
    if (const int failed = vx::engine::open_failure_code(found.file); failed != OVK_OK) return failed;
    const vx::engine::Detection& d = found.detection;
    if (d.status == vx::engine::DetectStatus::unsupported_version) return static_cast<int>(OVK_ERR_NOT_SUPPORTED);
    if (found.file != vx::engine::FileStatus::ok || d.status != vx::engine::DetectStatus::drawing)
      return static_cast<int>(OVK_ERR_CANT_DETECT);
    // Copying at most size - 1 bytes leaves the last byte from the memset at zero, so the name
    // stays terminated even when cut short.
    std::strncpy(info->name, d.row->name, sizeof(info->name) - 1);
    info->is_protected = d.is_protected ? 1 : 0;
    return static_cast<int>(OVK_OK);
  });
}

// Like DetectFormat, but the version and the protection flag are filled in before the status
// checks, so a caller still gets them with OVK_ERR_NOT_SUPPORTED or OVK_ERR_CANT_DETECT;
// struct_size is set after the memset so that the zeroing does not clear it.
int DescribeDrawing(const char* source_path, DrawingInfo* info) {
  return guarded([&] {
    if (info == nullptr) return static_cast<int>(OVK_ERR_OTHER);
    std::memset(info, 0, sizeof(*info));
    info->struct_size = sizeof(*info);
    const vx::engine::FileDetection found = vx::engine::detect_file(source_path);
    if (const int failed = vx::engine::open_failure_code(found.file); failed != OVK_OK) return failed;
    const vx::engine::Detection& d = found.detection;
    std::strncpy(info->version, d.version, sizeof(info->version) - 1);
    info->is_protected = d.is_protected ? 1 : 0;
    if (d.status == vx::engine::DetectStatus::unsupported_version) return static_cast<int>(OVK_ERR_NOT_SUPPORTED);
    if (found.file != vx::engine::FileStatus::ok || d.status != vx::engine::DetectStatus::drawing)
      return static_cast<int>(OVK_ERR_CANT_DETECT);
    std::strncpy(info->format, d.row->name, sizeof(info->format) - 1);
    // The first match wins: a DWG with version number 1021 or higher reports "UTF-16", a drawing
    // of another family with UTF-8 text reports "UTF-8", otherwise the detected code page's name;
    // with none of these the field stays empty. A DWG at 1018 with a page found therefore reports
    // that page.
    const char* page = "";
    if (d.row->family == vx::engine::Family::dwg && vx::engine::version_number(d.version) >= 1021) page = "UTF-16";
    else if (d.row->family != vx::engine::Family::dwg && d.utf8) page = "UTF-8";
    else if (d.code_page != nullptr) page = d.code_page->name;
    std::strncpy(info->codepage, page, sizeof(info->codepage) - 1);
    return static_cast<int>(OVK_OK);
  });
}

int GetText_V4(const char* source_path, const char* output_path, const ExtractOptions* options,
               ErrCallback callback) {
  LimitScope limits;
  // The code the guarded body returns, including one made from an exception, goes through
  // limits.finish before the caller gets it.
  return limits.finish(guarded([&] {
    // The argument checks run in this order and the first that fails decides the code; an empty
    // path counts as missing.
    if (source_path == nullptr || source_path[0] == '\0') return static_cast<int>(OVK_ERR_CANT_OPEN);
    if (output_path == nullptr || output_path[0] == '\0') return static_cast<int>(OVK_ERR_CANT_CREATE);
    if (options == nullptr) return static_cast<int>(OVK_ERR_OTHER);
    const Route route = route_request(source_path, Request::text);
    if (route.code != OVK_OK) return route.code;
    int code = OVK_OK;
    // When the plug-in lacks the function, entry_point leaves the reason in code, and that is what
    // the call returns.
    auto fn = entry_point<GetTextWithErrCallbackFn>(route.plugin, "GetTextWithErrCallback", code);
    if (fn == nullptr) return code;
    const SourceInfo info = make_source_info(route.detection, *options);
    // The loan lives until the lambda returns, so it covers the whole plug-in call.
    const FileLoanScope loan(route.file, source_path);
    return fn(source_path, output_path, options, &info, callback);
  }));
}

int GetTextStream_V4(const char* source_path, OvkOutStream* stream, const ExtractOptions* options,
                     ErrCallback callback) {
  LimitScope limits;
  return limits.finish(guarded([&] {
    if (source_path == nullptr || source_path[0] == '\0') return static_cast<int>(OVK_ERR_CANT_OPEN);
    // Unlike GetText_V4 there is no output path; a missing stream gives OVK_ERR_CANT_WRITE.
    if (stream == nullptr) return static_cast<int>(OVK_ERR_CANT_WRITE);
    if (options == nullptr) return static_cast<int>(OVK_ERR_OTHER);
    const Route route = route_request(source_path, Request::text);
    if (route.code != OVK_OK) return route.code;
    int code = OVK_OK;
    auto fn = entry_point<GetTextStreamWithErrCallbackFn>(route.plugin, "GetTextStreamWithErrCallback", code);
    if (fn == nullptr) return code;
    const SourceInfo info = make_source_info(route.detection, *options);
    const FileLoanScope loan(route.file, source_path);
    return fn(source_path, stream, options, &info, callback);
  }));
}

int GetTextItems_V4(const char* source_path, OvkOutStream* stream, const OvkItemSink* items,
                    const ExtractOptions* options, ErrCallback callback) {
  LimitScope limits;
  return limits.finish(guarded([&] {
    if (source_path == nullptr || source_path[0] == '\0') return static_cast<int>(OVK_ERR_CANT_OPEN);
    // The item sink is required and so is its item callback; the plain-text stream is optional.
    if (items == nullptr || items->item == nullptr) return static_cast<int>(OVK_ERR_CANT_WRITE);
    if (options == nullptr) return static_cast<int>(OVK_ERR_OTHER);
    // Without a stream of the caller's the plain text goes nowhere.
    OvkOutStream discard{[](void*, const void*, size_t) { return 0; }, nullptr};
    if (stream == nullptr) stream = &discard;
    const Route route = route_request(source_path, Request::text);
    if (route.code != OVK_OK) return route.code;
    int code = OVK_OK;
    auto fn = entry_point<GetTextItemsWithErrCallbackFn>(route.plugin, "GetTextItemsWithErrCallback", code);
    if (fn == nullptr) return code;
    const SourceInfo info = make_source_info(route.detection, *options);
    // The plug-in gets the channel's stream and sink, not the caller's, so both outputs pass
    // through the ItemChannel.
    vx::engine::ItemChannel channel(stream, items);
    const FileLoanScope loan(route.file, source_path);
    return fn(source_path, channel.stream(), channel.sink(), options, &info, callback);
  }));
}

namespace {

// The text was read whole: its properties are worth reading.
bool text_read(int code) { return code == OVK_OK || code == OVK_ERR_NO_TEXT; }

}  // namespace

// Two results come back: the return value is the text's code, *property_code the properties' code.
// The properties code starts as OVK_ERR_OTHER and is only overwritten by a property reader or by
// the steps after the guarded body.
int GetTextItemsAndProperties_V4(const char* source_path, OvkOutStream* stream, const OvkItemSink* items,
                                 const ExtractOptions* options, ErrCallback callback, PropertyRecord* record,
                                 int* property_code) {
  LimitScope limits;
  int properties = OVK_ERR_OTHER;
  const int code = limits.finish(guarded([&] {
    // With a null record or code pointer nothing is written, and the check after the guarded body
    // skips both pointers too.
    if (record == nullptr || property_code == nullptr) return static_cast<int>(OVK_ERR_OTHER);
    std::memset(record, 0, sizeof(*record));
    if (source_path == nullptr || source_path[0] == '\0') return static_cast<int>(OVK_ERR_CANT_OPEN);
    if (items == nullptr || items->item == nullptr) return static_cast<int>(OVK_ERR_CANT_WRITE);
    if (options == nullptr) return static_cast<int>(OVK_ERR_OTHER);
    OvkOutStream discard{[](void*, const void*, size_t) { return 0; }, nullptr};
    if (stream == nullptr) stream = &discard;
    const Route route = route_request(source_path, Request::text);
    if (route.code != OVK_OK) return route.code;
    // The properties take the text's route unless they alone are encrypted.
    const bool properties_encrypted = route.detection.status == vx::engine::DetectStatus::drawing &&
                                      route.detection.properties_encrypted;
    int missing = OVK_OK;
    auto both = properties_encrypted ? nullptr
                                     : entry_point<GetTextItemsAndPropertyWithErrCallbackFn>(
                                           route.plugin, "GetTextItemsAndPropertyWithErrCallback", missing);
    const SourceInfo info = make_source_info(route.detection, *options);
    vx::engine::ItemChannel channel(stream, items);
    const FileLoanScope loan(route.file, source_path);
    // The combined entry point reads both at once and writes its property code through
    // &properties.
    if (both != nullptr) return both(source_path, channel.stream(), channel.sink(), options, &info, callback, record, &properties);
    int found = OVK_OK;
    auto text_fn = entry_point<GetTextItemsWithErrCallbackFn>(route.plugin, "GetTextItemsWithErrCallback", found);
    if (text_fn == nullptr) return found;
    const int text = text_fn(source_path, channel.stream(), channel.sink(), options, &info, callback);
    // When the text was not read whole (anything but OVK_OK or OVK_ERR_NO_TEXT), the properties
    // are not read and the step after the guarded body reports the text's code for them.
    if (!text_read(text)) return text;
    if (properties_encrypted) {
      properties = OVK_ERR_ENCRYPTED;
      return text;
    }
    // The drawing stays lent: the property reader reads the descriptor detection opened.
    auto property_fn = entry_point<GetPropertyFn>(route.plugin, "GetProperty", found);
    // A missing GetProperty puts its lookup code into the property code while the text's code is
    // still returned.
    properties = property_fn != nullptr ? property_fn(source_path, options, record, &info) : found;
    return text;
  }));
  if (record != nullptr && property_code != nullptr) {
    // After a text failure the record is zeroed again, also clearing whatever a combined reader
    // filled in, and the property code copies the failure: a text code of OVK_ERR_CANT_OPEN gives
    // *property_code == OVK_ERR_CANT_OPEN.
    if (!text_read(code)) {
      std::memset(record, 0, sizeof(*record));
      properties = code;
    }
    *property_code = properties;
  }
  return code;
}

// The record is zeroed before the path is checked, and routing asks for Request::properties
// instead of the text route.
int GetProperty_V4(const char* source_path, const ExtractOptions* options, PropertyRecord* record) {
  LimitScope limits;
  return limits.finish(guarded([&] {
    if (record == nullptr || options == nullptr) return static_cast<int>(OVK_ERR_OTHER);
    std::memset(record, 0, sizeof(*record));
    if (source_path == nullptr || source_path[0] == '\0') return static_cast<int>(OVK_ERR_CANT_OPEN);
    const Route route = route_request(source_path, Request::properties);
    if (route.code != OVK_OK) return route.code;
    int code = OVK_OK;
    auto fn = entry_point<GetPropertyFn>(route.plugin, "GetProperty", code);
    if (fn == nullptr) return code;
    const SourceInfo info = make_source_info(route.detection, *options);
    const FileLoanScope loan(route.file, source_path);
    return fn(source_path, options, record, &info);
  }));
}
