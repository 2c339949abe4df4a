#include "dwg/ole_object.h"

#include <cstring>

#include "dwg/embedded_document.h"

namespace vx::dwg {

namespace {

constexpr uint64_t kSmallObjectBits = 32759;  // objects of 4 KB of data or less hold no document
constexpr uint8_t kCompoundSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

}  // namespace

int decode_ole_frame(DwgContext& ctx, const FramedObject& o) {
  uint64_t b = o.bit_size;
  if (b <= kSmallObjectBits) return 0;
  if ((ctx.flags & OVK_FLAG_EMBED_REFUSE) && !(ctx.flags & OVK_FLAG_EMBED_EXTRACT)) return OVK_ERR_OLE_OUT_OF_LIMIT;
  if (!(ctx.flags & OVK_FLAG_EMBED_EXTRACT)) return 0;
  uint64_t data_end = b / 8;
  if (o.size < data_end) return 0;

  // The frame fields and the header of the object's data, passed over to reach the document.
  EntityPrefix p;
  read_entity_prefix(ctx, o, p);
  BitCursor& c = ctx.cursor;
  for (int i = 0; i < 3; ++i) c.skip_bl();
  c.read_rc();
  c.read_rc();
  double x = c.read_rd(), y = c.read_rd();
  c.skip_bytes(5 * 16 + 4 + 16 + 2 + 8);
  std::vector<uint8_t> doc;
  uint64_t start = c.consumed();
  if (start < data_end) {
    doc.reserve(static_cast<size_t>(data_end - start));
    for (uint64_t i = start; i < data_end; ++i) doc.push_back(c.read_rc());
  }
  if (doc.size() < 8 || std::memcmp(doc.data(), kCompoundSignature, 8) != 0) {
    // Frames written by other programs place the document elsewhere in the data: look for its
    // signature within the object.
    const uint8_t* data = c.data();
    size_t limit = static_cast<size_t>(data_end < c.length() ? data_end : c.length());
    doc.clear();
    for (size_t i = 0; i + 8 <= limit; ++i)
      if (std::memcmp(data + i, kCompoundSignature, 8) == 0) {
        doc.assign(data + i, data + limit);
        break;
      }
    if (doc.empty()) return 0;
  }

  if (int rc = hand_off_document(ctx, doc); rc != 0) return rc;
  TextItem t;
  t.kind = kKindOther;
  t.x = x;
  t.y = y;
  t.handle = p.handle;
  t.index = static_cast<int32_t>(ctx.tables.texts.size());
  ctx.tables.texts.push_back(std::move(t));
  return 0;
}

}  // namespace vx::dwg
