#include "dwg/embedded_document.h"

#include <cstring>
#include <string>

namespace vx::dwg {

namespace {

void log_pointer(const DwgContext& ctx, const char* format, const void* p) {
  ctx.log_text(format, static_cast<int>(reinterpret_cast<uintptr_t>(p) & 0x7FFFFFFF));
}

}  // namespace

Status hand_off_document(DwgContext& ctx, std::span<const uint8_t> document) {
  // The document is read where it lies: no temporary file, so a read-only or full temporary
  // folder never stops an embedded object.
  OvkStorage* storage = OvkStgOpenMemory(document.data(), document.size());
  if (!storage) return OVK_ERR_CANT_OPEN;
  EmbedContext level;
  std::memset(&level, 0, sizeof level);
  if (ctx.embed) std::memcpy(level.path, ctx.embed->path, strnlen(ctx.embed->path, sizeof level.path - 1));
  level.log_handle = ctx.log;
  level.written = static_cast<int32_t>(ctx.sink.written);
  ctx.log_text("***************Begin OLE extracting*************\r\n");
  log_pointer(ctx, "ComP->OleStgStr 0x%i\r\n", storage);
  log_pointer(ctx, "ComP->DestFileP 0x%i\r\n", ctx.sink.file);
  log_pointer(ctx, "ComP->TextP 0x%i\r\n", ctx.options);
  log_pointer(ctx, "ComP->Olefn 0x%i\r\n", &level);
  const int64_t before = (!ctx.sink.stream && ctx.sink.file) ? OvkFileTell(ctx.sink.file) : -1;
  // The host answers with a plug-in's result code; it is a status from here on.
  const Status extracted =
      ctx.embed_host != nullptr
          ? Status(ctx.embed_host->extract(storage, ctx.sink.stream, ctx.sink.file, ctx.options, level, ctx.callback))
          : Status(OVK_ERR_OLE_UNKNOWN);
  OvkStgClose(storage);
  // What the host wrote counts as this call's output: a stream's new total comes back in the level,
  // a file's growth shows in its position.
  if (ctx.sink.stream) {
    if (level.written > ctx.sink.written) ctx.sink.written = level.written;
  } else if (ctx.sink.file) {
    const int64_t after = OvkFileTell(ctx.sink.file);
    if (before >= 0 && after > before) ctx.sink.written += after - before;
  }
  ctx.log_text("***************End OLE extracting**************\r\n");
  if (extracted.failed() && !extracted.is(OVK_ERR_OLE_NO_TEXT)) {
    const bool ignore = (ctx.flags & OVK_FLAG_EMBED_IGNORE_FAIL) && !extracted.is(OVK_ERR_LENGTH_OVER);
    if (!ignore) return extracted;
  }
  ++ctx.embedded_count;
  return OVK_OK;
}

}  // namespace vx::dwg
