#pragma once
// XRECORD objects: their data are a byte count and that many bytes of groups, each a 16-bit group
// code and a value whose form the code's range gives (texts, points, reals, integers, handles,
// binary chunks). The decoder hands the groups over in order; nothing of them is kept here.
#include <cstdint>
#include <string_view>

#include "dwg/dwg_context.h"
#include "dwg/objects/decoders.h"

namespace vx::dwg {

// What a group's value is, by its code.
enum class GroupValue : uint8_t { kText, kPoint, kReal, kInt8, kInt16, kInt32, kInt64, kHandle, kChunk, kUnknown };
GroupValue xrecord_group_value(int code);

// Takes the groups of a record.
class XrecordGroups {
 public:
  virtual ~XrecordGroups() = default;
  // A text in its stored form: code-page bytes up to the 2004 format, UTF-16LE from 2007 on.
  virtual void text(int code, std::string_view bytes) = 0;
  // A real; a point comes as its three ordinates under its code, the code + 10 and the code + 20.
  virtual void real(int code, double value) = 0;
};

// Reads the data of the XRECORD framed in the cursor (2000 format on) and hands its groups to
// `groups`. True when the data were read to their end; false when the object is no XRECORD, when
// its data do not fit in it, or when a group runs past them or has a code of no known form (the
// groups before it were handed over).
bool read_xrecord(DwgContext& ctx, FramedObject& obj, XrecordGroups& groups);

}  // namespace vx::dwg
