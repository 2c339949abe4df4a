/*
 * Forwards each EngineApi call to the matching function of the engine library, passing the
 * arguments through unchanged and returning the library's result code as the call's result.
 */
#include "app/run/ovkcore_engine.h"

#include "common/ovkcore.h"

namespace vx::app {

int OvkcoreEngine::detectFormat(const char* source_path, FormatInfo* info) {
  return DetectFormat(source_path, info);
}

int OvkcoreEngine::getText(const char* source_path, const char* output_path, const ExtractOptions* options,
                           ErrCallback callback) {
  // getText has the engine write a named output file, while the stream variants below hand the
  // text to an OvkOutStream.
  return GetText_V4(source_path, output_path, options, callback);
}

int OvkcoreEngine::getTextStream(const char* source_path, OvkOutStream* stream, const ExtractOptions* options,
                                 ErrCallback callback) {
  return GetTextStream_V4(source_path, stream, options, callback);
}

int OvkcoreEngine::getProperty(const char* source_path, const ExtractOptions* options, PropertyRecord* record) {
  return GetProperty_V4(source_path, options, record);
}

int OvkcoreEngine::getTextItems(const char* source_path, OvkOutStream* stream, const OvkItemSink* items,
                                const ExtractOptions* options, ErrCallback callback) {
  // A null item sink falls back to the plain stream extraction, so only the stream receives text.
  if (items == nullptr) return GetTextStream_V4(source_path, stream, options, callback);
  return GetTextItems_V4(source_path, stream, items, options, callback);
}

int OvkcoreEngine::getTextItemsAndProperties(const char* source_path, OvkOutStream* stream, const OvkItemSink* items,
                                             const ExtractOptions* options, ErrCallback callback,
                                             PropertyRecord* record, int* property_code) {
  // The property record and property_code are handed to the library together with the item sink,
  // so text and properties come from one call.
  return GetTextItemsAndProperties_V4(source_path, stream, items, options, callback, record, property_code);
}

void OvkcoreEngine::setLimits(const OvkLimits& limits) { OvkSetLimits(&limits); }

int OvkcoreEngine::describe(const char* source_path, DrawingInfo* info) { return DescribeDrawing(source_path, info); }

}  // namespace vx::app
