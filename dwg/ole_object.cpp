#include "dwg/ole_object.h"

#include <cstring>
#include <string>

#include "common/ovkcore.h"

namespace vx::dwg {

namespace {

constexpr uint64_t kSmallObjectBits = 32759;  // objects of 4 KB of data or less hold no document
constexpr uint8_t kCompoundSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

void log_path(const DwgContext& ctx, const char* label, const char* path) {
  if (!ctx.log_on()) return;
  std::string line = std::string(label) + path + "\r\n";
  OvkLogWrite(ctx.flags, ctx.log, line.c_str(), 0);
}

int call_engine(DwgContext& ctx, OvkStorage* storage, EmbedContext& embed) {
#if defined(VX_DWG_HAVE_ENGINE)
  if (ctx.sink.stream) return OvkEmbedTextToStream(storage, ctx.sink.stream, ctx.options, &embed, ctx.callback);
  return OvkEmbedTextToFile(storage, ctx.sink.file, ctx.options, &embed, ctx.callback);
#else
  (void)ctx;
  (void)storage;
  (void)embed;
  return OVK_ERR_OLE_UNKNOWN;
#endif
}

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

  char temp[OVK_PATH_MAX] = {};
  int named = (ctx.options->placement & OVK_PLACEMENT_NEAR) && ctx.embed && ctx.embed->path[0]
                  ? OvkTempNameNear(ctx.embed->path, temp)
                  : OvkTempName(temp);
  if (named != 0) return OVK_ERR_CANT_OPEN;
  OvkFile* f = OvkFileOpen(temp, "wb+");
  if (!f) {
    OvkFileDelete(temp);
    return OVK_ERR_CANT_OPEN;
  }
  log_path(ctx, "Open Temporary File:", temp);
  bool wrote = OvkFileWrite(doc.data(), 1, doc.size(), f) == doc.size();
  OvkFileClose(f);
  log_path(ctx, "Close Temporary File:", temp);
  if (!wrote) {
    OvkFileDelete(temp);
    return OVK_ERR_CANT_WRITE;
  }
  OvkStorage* storage = OvkStgOpen(temp);
  if (!storage) {
    OvkFileDelete(temp);
    return OVK_ERR_CANT_OPEN;
  }
  EmbedContext embed{};
  if (ctx.embed) std::memcpy(embed.path, ctx.embed->path, 259);
  embed.written = static_cast<int32_t>(ctx.sink.written);
  embed.log_handle = ctx.log;
  ctx.log_text("***************Begin OLE extracting*************\r\n");
  int64_t before = (!ctx.sink.stream && ctx.sink.file) ? OvkFileTell(ctx.sink.file) : -1;
  int rc = call_engine(ctx, storage, embed);
  OvkStgClose(storage);
  if (ctx.sink.stream) {
    if (embed.written > ctx.sink.written) ctx.sink.written = embed.written;
  } else if (ctx.sink.file) {
    // The engine appends at the file's position: the position tells how much it wrote.
    int64_t after = OvkFileTell(ctx.sink.file);
    if (before >= 0 && after > before) ctx.sink.written += after - before;
  }
  ctx.log_text("***************End OLE extracting**************\r\n");
  if (rc != 0 && rc != 4004) {
    if (!((ctx.flags & OVK_FLAG_EMBED_IGNORE_FAIL) && rc != OVK_ERR_LENGTH_OVER)) {
      OvkFileDelete(temp);
      return rc;
    }
  }
  if (OvkFileDelete(temp) != 0) return OVK_ERR_OTHER;
  ++ctx.embedded_count;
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
