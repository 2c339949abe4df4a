#pragma once
// The seam between the program and the extraction engine: the program calls the engine only through
// this interface, so tests can put a fake engine in its place.
#include <cstring>

#include "common/contract.h"
#include "common/ovkbase.h"
#include "common/ovkcore.h"

namespace vx::app {

class EngineApi {
 public:
  virtual ~EngineApi() = default;
  virtual int detectFormat(const char* source_path, FormatInfo* info) = 0;
  virtual int getText(const char* source_path, const char* output_path, const ExtractOptions* options,
                      ErrCallback callback) = 0;
  virtual int getTextStream(const char* source_path, OvkOutStream* stream, const ExtractOptions* options,
                            ErrCallback callback) = 0;
  virtual int getProperty(const char* source_path, const ExtractOptions* options, PropertyRecord* record) = 0;
  // The text and the structured items; an engine without items gives the text alone.
  virtual int getTextItems(const char* source_path, OvkOutStream* stream, const OvkItemSink* /*items*/,
                           const ExtractOptions* options, ErrCallback callback) {
    return getTextStream(source_path, stream, options, callback);
  }
  // The text, the items and the document properties of one drawing in one request; `*property_code`
  // gets the properties' code (the text's own code when the text was not read). An engine without
  // the combined request reads the properties after the text.
  virtual int getTextItemsAndProperties(const char* source_path, OvkOutStream* stream, const OvkItemSink* items,
                                        const ExtractOptions* options, ErrCallback callback, PropertyRecord* record,
                                        int* property_code) {
    const int code = getTextItems(source_path, stream, items, options, callback);
    *property_code = code == OVK_OK || code == OVK_ERR_NO_TEXT ? getProperty(source_path, options, record) : code;
    return code;
  }
  // The time and memory limits of each drawing the calling thread reads from now on; an engine
  // without limits reads every drawing whole.
  virtual void setLimits(const OvkLimits& /*limits*/) {}
  // What the drawing is; an engine without descriptions gives the format name alone.
  virtual int describe(const char* source_path, DrawingInfo* info) {
    std::memset(info, 0, sizeof *info);
    info->struct_size = sizeof *info;
    FormatInfo format;
    std::memset(&format, 0, sizeof format);
    const int code = detectFormat(source_path, &format);
    std::memcpy(info->format, format.name, sizeof info->format);
    info->format[sizeof info->format - 1] = '\0';
    info->is_protected = format.is_protected;
    return code;
  }
};

}  // namespace vx::app
