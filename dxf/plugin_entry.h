#pragma once
// The three requests a DXF plug-in serves. The exported C functions of each plug-in check their
// arguments and call these with their variant; nothing here throws.
#include "common/contract.h"
#include "common/ovkbase.h"
#include "dxf/variant.h"

namespace vx::dxf {

int get_text_to_file(const DxfVariant& variant, const char* source, const char* output,
                     const ExtractOptions* options, const SourceInfo* info, ErrCallback callback) noexcept;
int get_text_to_stream(const DxfVariant& variant, const char* source, OvkOutStream* stream,
                       const ExtractOptions* options, const SourceInfo* info, ErrCallback callback) noexcept;
int get_property(const DxfVariant& variant, const char* source, const ExtractOptions* options,
                 PropertyRecord* record, const SourceInfo* info) noexcept;

}  // namespace vx::dxf
