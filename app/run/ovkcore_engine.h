/*
 * Declares the concrete engine adapter; it is final and has no data members, so any instance can
 * stand for the library wherever an EngineApi is expected.
 */
#pragma once
// EngineApi on the real engine library (libOvkcore).
#include "app/run/engine_api.h"

namespace vx::app {

class OvkcoreEngine final : public EngineApi {
 public:
  int detectFormat(const char* source_path, FormatInfo* info) override;
  int getText(const char* source_path, const char* output_path, const ExtractOptions* options,
              ErrCallback callback) override;
  int getTextStream(const char* source_path, OvkOutStream* stream, const ExtractOptions* options,
                    ErrCallback callback) override;
  int getProperty(const char* source_path, const ExtractOptions* options, PropertyRecord* record) override;
  // items may be null, in which case the call acts as getTextStream.
  int getTextItems(const char* source_path, OvkOutStream* stream, const OvkItemSink* items,
                   const ExtractOptions* options, ErrCallback callback) override;
  int getTextItemsAndProperties(const char* source_path, OvkOutStream* stream, const OvkItemSink* items,
                                const ExtractOptions* options, ErrCallback callback, PropertyRecord* record,
                                int* property_code) override;
  int describe(const char* source_path, DrawingInfo* info) override;
  void setLimits(const OvkLimits& limits) override;
};

}  // namespace vx::app
