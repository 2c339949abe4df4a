#pragma once
// The seam between the program and the extraction engine: the program calls the engine only through
// this interface, so tests can put a fake engine in its place.
#include "common/contract.h"
#include "common/ovkbase.h"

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
};

}  // namespace vx::app
