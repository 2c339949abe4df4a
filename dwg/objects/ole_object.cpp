#include "dwg/objects/ole_object.h"

#include <algorithm>
#include <cstring>

#include "dwg/embedded_document.h"

namespace vx::dwg {

namespace {

// Objects of about 4 KB of data or less hold no document (R13/R14 objects state their bit size only
// in their prefix: their size in bytes tells the same).
constexpr uint64_t kSmallObjectBits = 32759;
constexpr uint64_t kSmallR13Object = 4095;
constexpr uint8_t kCompoundSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// Where the document lies in an object's data and where the frame stands.
struct FrameData {
  std::vector<uint8_t> document;
  double x = 0, y = 0;
};

// R13/R14: flags, the data's length and the data, which open with a placement header whose first
// two numbers are the frame's corner; the compound document follows somewhere after it.
bool read_r13_frame(BitCursor& c, uint32_t size, FrameData& out) {
  c.skip_bs();  // flags
  const uint32_t length = c.read_bl();
  const uint64_t left = size > c.consumed() ? size - c.consumed() : 0;
  if (length == 0 || length > left) return false;
  std::vector<uint8_t> bytes(length);
  for (uint8_t& b : bytes) b = c.read_rc();
  auto it = std::search(bytes.begin(), bytes.end(), kCompoundSignature, kCompoundSignature + 8);
  if (it == bytes.end()) return false;
  if (it - bytes.begin() >= 16) {
    std::memcpy(&out.x, bytes.data(), 8);
    std::memcpy(&out.y, bytes.data() + 8, 8);
  }
  out.document.assign(it, bytes.end());
  return true;
}

// 2000 on: the frame fields and a header of fixed size before the document, up to the data's end.
// Frames written by other programs place the document elsewhere in the data: its signature is then
// looked for within the object.
bool read_frame(BitCursor& c, uint64_t data_end, FrameData& out) {
  for (int i = 0; i < 3; ++i) c.skip_bl();
  c.read_rc();
  c.read_rc();
  out.x = c.read_rd();
  out.y = c.read_rd();
  c.skip_bytes(5 * 16 + 4 + 16 + 2 + 8);
  std::vector<uint8_t>& doc = out.document;
  const uint64_t start = c.consumed();
  if (start < data_end) {
    doc.reserve(static_cast<size_t>(data_end - start));
    for (uint64_t i = start; i < data_end; ++i) doc.push_back(c.read_rc());
  }
  if (doc.size() >= 8 && std::memcmp(doc.data(), kCompoundSignature, 8) == 0) return true;
  const uint8_t* data = c.data();
  const size_t limit = static_cast<size_t>(data_end < c.length() ? data_end : c.length());
  doc.clear();
  for (size_t i = 0; i + 8 <= limit; ++i)
    if (std::memcmp(data + i, kCompoundSignature, 8) == 0) {
      doc.assign(data + i, data + limit);
      return true;
    }
  return false;
}

}  // namespace

Status decode_ole_frame(DwgContext& ctx, FramedObject& o) {
  const bool r13 = r13_line(ctx.version);
  if (r13 ? o.size <= kSmallR13Object : o.bit_size <= kSmallObjectBits) return OVK_OK;
  if ((ctx.flags & OVK_FLAG_EMBED_REFUSE) && !(ctx.flags & OVK_FLAG_EMBED_EXTRACT)) return OVK_ERR_OLE_OUT_OF_LIMIT;
  if (!(ctx.flags & OVK_FLAG_EMBED_EXTRACT)) return OVK_OK;
  if (!r13 && o.size < o.bit_size / 8) return OVK_OK;

  EntityPrefix p;
  if (!read_entity_head(ctx, o, p)) return OVK_OK;
  FrameData frame;
  const bool found = r13 ? read_r13_frame(ctx.cursor, o.size, frame) : read_frame(ctx.cursor, o.bit_size / 8, frame);
  if (!found) return OVK_OK;
  if (Status s = hand_off_document(ctx, frame.document); s.failed()) return s;
  TextItem t;
  t.kind = kKindOther;
  t.x = frame.x;
  t.y = frame.y;
  t.handle = p.handle;
  t.index = static_cast<int32_t>(ctx.tables.texts.size());
  ctx.tables.texts.push_back(std::move(t));
  return OVK_OK;
}

}  // namespace vx::dwg
