/*
 * Extracts an OLE object met in an R13/R14 drawing: its bytes go to a temporary file, which is
 * opened as storage and passed to the engine writing into the drawing's own stream or file. An
 * EmbedContext carries the outer path, log handle and written-byte count into the engine, and the
 * count comes back afterwards. Once the temporary file has been opened, each return path tries to
 * delete it.
 */
#include "dwg/r14/r14_embedded.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "common/ovkcore.h"

namespace vx::dwg::r14 {
namespace {

// The engine reports that it does not read the embedded document's kind; the drawing goes on.
constexpr int kEngineNotRead = 4004;

// The line is built only when logging is on.
void log_path(const DwgContext& ctx, const char* label, const char* path) {
  if (!ctx.log_on()) return;
  std::string line = std::string(label) + path + "\r\n";
  ctx.log_text(line.c_str());
}

// Only the low 31 bits of the address are logged, as an int to match the %i format.
void log_pointer(const DwgContext& ctx, const char* format, const void* p) {
  ctx.log_text(format, static_cast<int>(reinterpret_cast<uintptr_t>(p) & 0x7FFFFFFF));
}

}  // namespace

int extract_embedded(DwgContext& ctx, const EmbeddedObject& object) {
  char temp[OVK_PATH_MAX] = {};
  // The temporary name is placed near the embedding document only when the option is set and that
  // document's path is not empty.
  const bool near = (ctx.options->placement & OVK_PLACEMENT_NEAR) != 0 && ctx.embed && ctx.embed->path[0];
  int named = near ? OvkTempNameNear(ctx.embed->path, temp) : OvkTempName(temp);
  if (named != 0) return OVK_ERR_CANT_OPEN;
  OvkFile* file = OvkFileOpen(temp, "wb+");
  if (!file) {
    OvkFileDelete(temp);
    return OVK_ERR_CANT_OPEN;
  }
  log_path(ctx, "Open Temporary File:", temp);
  size_t wrote = OvkFileWrite(object.data, 1, object.length, file);
  OvkFileClose(file);
  log_path(ctx, "Close Temporary File:", temp);
  if (wrote != object.length) {
    OvkFileDelete(temp);
    return OVK_ERR_CANT_WRITE;
  }
  OvkStorage* storage = OvkStgOpen(temp);
  if (!storage) {
    OvkFileDelete(temp);
    return OVK_ERR_CANT_OPEN;
  }
  EmbedContext level;
  std::memset(&level, 0, sizeof level);
  // At most 259 path bytes are copied; the rest of `level` stays zero from the memset.
  if (ctx.embed) std::memcpy(level.path, ctx.embed->path, strnlen(ctx.embed->path, 259));
  level.log_handle = ctx.log;
  // The engine's count continues from what the drawing's output has written so far.
  level.written = static_cast<int32_t>(ctx.sink.written);
  ctx.log_text("***************Begin OLE extracting*************\r\n");
  log_pointer(ctx, "ComP->OleStgStr 0x%i\r\n", storage);
  log_pointer(ctx, "ComP->DestFileP 0x%i\r\n", ctx.sink.file);
  log_pointer(ctx, "ComP->TextP 0x%i\r\n", ctx.options);
  log_pointer(ctx, "ComP->Olefn 0x%i\r\n", &level);
  int rc = ctx.sink.stream ? OvkEmbedTextToStream(storage, ctx.sink.stream, ctx.options, &level, ctx.callback)
                           : OvkEmbedTextToFile(storage, ctx.sink.file, ctx.options, &level, ctx.callback);
  OvkStgClose(storage);
  // The count is taken back only for stream output or when the continue flag is set.
  if (ctx.sink.stream || (ctx.flags & OVK_FLAG_EMBED_CONTINUE)) ctx.sink.written = level.written;
  ctx.log_text("***************End OLE extracting**************\r\n");
  if (rc != 0 && rc != kEngineNotRead) {
    // An output over the size limit always fails, even with the ignore flag.
    bool ignore = (ctx.flags & OVK_FLAG_EMBED_IGNORE_FAIL) && rc != OVK_ERR_LENGTH_OVER;
    if (!ignore) {
      OvkFileDelete(temp);
      return rc;
    }
  }
  if (int del = OvkFileDelete(temp); del != 0) return del;
  // Counted only after success or an ignored failure, and after the temporary file is gone.
  ++ctx.embedded_count;
  return 0;
}

}  // namespace vx::dwg::r14
