/*
 * Runs the DWG entry points: each builds a call context, opens its source and output, runs the
 * extraction, releases everything through end_call and then applies the result rules. begin_call
 * must come first because it sets the flags and the log that every later log line reads. end_call
 * closes the output before the file entry point decides whether to keep it, since a failed close
 * means buffered text was lost. Short reads are mapped to a damaged-drawing code for file and
 * storage sources, and a call that produced no text and no embedded document ends with the no-text
 * code.
 */
#include "dwg/driver.h"

#include <cstring>
#include <new>
#include <string>

#include "dwg/dwg_context.h"
#include "dwg/extract.h"
#include "dwg/sources.h"
#include "dwg/properties/properties.h"

namespace vx::dwg {

namespace {

// clip_path keeps at most this many bytes: strnlen stops at the first NUL or here, so a
// 300-character path becomes its first 259 characters, and a null path becomes an empty string.
constexpr size_t kPathRoom = 259;

std::string clip_path(const char* path) {
  if (!path) return {};
  size_t n = strnlen(path, kPathRoom);
  return std::string(path, n);
}

void log_line(const DwgContext& ctx, const std::string& label, const std::string& value, const char* tail = "\r\n") {
  if (!ctx.log_on()) return;
  std::string line = label + value + tail;
  OvkLogWrite(ctx.flags, ctx.log, line.c_str(), 0);
}

// The parts of a call that need closing, with who owns them.
struct CallResources {
  OvkFile* source_file = nullptr;
  std::string source_path;
  OvkFile* output_file = nullptr;  // opened by this call
  std::string output_path;         // a file this call created (deleted on failure)
  bool output_close_failed = false;  // the last buffered bytes did not reach the file
  bool own_log = false;
};

// Common start of every text entry point: options, separator, embedding level and log. Nothing in
// it can fail: a log that cannot be opened leaves the call without a log.
void begin_call(DwgContext& ctx, const DwgVariant& variant, const ExtractOptions* options, const SourceInfo* info,
                EmbedContext* embed, ErrCallback callback, const char* log_base, CallResources& res) {
  ctx.variant = &variant;
  ctx.options = options;
  ctx.flags = options->flags;
  ctx.language = info->language_code;
  ctx.callback = callback;
  if (embed) {
    ctx.embed = embed;
    ctx.log = embed->log_handle;
    // With the continue flag the count starts from the level's total; carried_in keeps that start
    // so the file entry point can take this call's own share as written minus carried_in.
    if (ctx.flags & OVK_FLAG_EMBED_CONTINUE) ctx.sink.written = ctx.sink.carried_in = embed->written;
  } else {
    std::memset(&ctx.own_embed, 0, sizeof ctx.own_embed);
    std::string out = clip_path(ctx.output_path.c_str());
    std::memcpy(ctx.own_embed.path, out.data(), out.size());
    ctx.embed = &ctx.own_embed;
    // A log is opened only when the log flag is set and the caller gives a non-empty base name; a
    // handle above zero counts as opened.
    if ((ctx.flags & OVK_FLAG_LOG) && log_base && *log_base) {
      char name[OVK_PATH_MAX] = {};
      if (OvkLogName(log_base, "dwg", name) == 0) ctx.log = OvkLogOpen(ctx.flags, name);
      res.own_log = ctx.log > 0;
    }
  }
}

void end_call(DwgContext& ctx, CallResources& res) {
  // The object pass is released first, then source and output are closed, and the owned log is
  // closed last so the close lines still reach it; ctx.log is zeroed so any later log_text is a
  // no-op.
  ctx.log_text("Start Dwg_Close\r\n");
  ctx.end_object_pass();
  if (res.source_file) {
    OvkFileClose(res.source_file);
    res.source_file = nullptr;
    log_line(ctx, "Close Source File: ", res.source_path);
  }
  if (res.output_file) {
    // A non-zero close result is kept, because unflushed text may have been lost in it.
    res.output_close_failed = OvkFileClose(res.output_file) != 0;
    res.output_file = nullptr;
    log_line(ctx, "Close Text File: ", res.output_path);
  }
  ctx.log_text("Dwg_Close Completed ");
  if (res.own_log) OvkLogClose(ctx.flags, ctx.log);
  ctx.log = 0;
}

// The first log line of a text call names the plug-in.
std::string begin_line(const DwgVariant& variant) { return std::string(variant.name) + " Begin Extracting Text From:"; }

bool valid_args(const ExtractOptions* options, const SourceInfo* info) { return options && info; }

// The extraction proper, with allocation failures turned into their code. Each reader learns the
// drawing's version and code page where its layout keeps them and tells the writer the text form.
Status run_extraction(DwgContext& ctx) {
  // A variant's own extract replaces the common one; std::bad_alloc becomes the memory code and
  // any other exception the generic failure code.
  try {
    return ctx.variant->extract ? ctx.variant->extract(ctx) : extract_drawing(ctx);
  } catch (const std::bad_alloc&) {
    return OVK_ERR_NO_MEMORY;
  } catch (...) {
    return OVK_ERR_OTHER;
  }
}

// The separator and the diameter sign of the target charset, once per call.
Status prepare_writer(DwgContext& ctx) { return ctx.writer.init(ctx.options); }

// Runs the callback protocol of the embedded-level entry points: success is reported with code 0
// (answer ignored); a failure stands unless the callback answers 0 (3005 always stands).
Status report_to_callback(const DwgContext& ctx, const EmbedContext* embed, Status status) {
  // Without a callback the status passes through unchanged and nothing is reported.
  if (!ctx.callback) return status;
  OleErr err{};
  err.level = embed ? embed->level : 0;
  std::strncpy(err.engine, ctx.variant->engine_word, sizeof err.engine - 1);
  err.code = status.code();
  int answer = ctx.callback(&err);
  if (status.ok()) return OVK_OK;
  // For example, a cannot-open failure answered with 0 becomes success, while one answered with 1
  // stands; a length-over failure stands whatever the answer.
  if (answer == 0 && !status.is(OVK_ERR_LENGTH_OVER)) return OVK_OK;
  return status;
}

// The readers say 25 for any read that came back short. Past the end of the file that is a cut or
// damaged drawing (3002); only a read the system refused stays an input/output error.
Status settle_short_read(Status status, const FileSource& source) {
  // A cannot-read status at end of file becomes invalid-drawing; if the source reports that the
  // system refused the read, the code stays cannot-read.
  return status.is(OVK_ERR_CANT_READ) && !source.refused() ? Status(OVK_ERR_INVALID_DRAWING) : status;
}

}  // namespace

int get_text_file(const DwgVariant& variant, const char* source_path, const char* output_path,
                  const ExtractOptions* options, const SourceInfo* info, EmbedContext* embed, ErrCallback callback,
                  const EmbedHost* host) {
  if (!valid_args(options, info)) return OVK_ERR_OTHER;
  DwgContext ctx;
  ctx.embed_host = host;
  CallResources res;
  res.source_path = clip_path(source_path);
  ctx.output_path = clip_path(output_path);
  // The log is named after the output path, or after the source path when the output path is
  // empty.
  begin_call(ctx, variant, options, info, embed, callback, ctx.output_path.empty() ? source_path : output_path, res);
  log_line(ctx, begin_line(variant), res.source_path);

  Status rc = prepare_writer(ctx);
  if (rc.ok()) {
    res.source_file = source_path ? OvkFileOpen(source_path, "rb") : nullptr;
    if (!res.source_file) rc = OVK_ERR_CANT_OPEN;
    else log_line(ctx, "Open Source file:", res.source_path);
  }
  bool created = false;
  if (rc.ok()) {
    // The output is opened only after the source opened, so a missing source never creates a file.
    res.output_file = output_path ? OvkFileOpen(output_path, "wb") : nullptr;
    if (!res.output_file) {
      rc = OVK_ERR_CANT_CREATE;
    } else {
      created = true;
      res.output_path = ctx.output_path;
      log_line(ctx, "Open TextFile:", res.output_path);
    }
  }
  // The source wrapper is built even over a null file, but it is handed to the context only when
  // every step so far succeeded.
  FileSource source(res.source_file);
  if (rc.ok()) {
    ctx.source = &source;
    ctx.sink.file = res.output_file;
    rc = settle_short_read(run_extraction(ctx), source);
    if (rc.ok()) ctx.log_text("GetText Completed!\r\n");
  }
  // This call's own bytes: with 100 carried in and 140 written in total, wrote is 40.
  int64_t wrote = ctx.sink.written - ctx.sink.carried_in;
  int embedded = ctx.embedded_count;
  int64_t final_count = ctx.sink.written;
  end_call(ctx, res);

  if (created) {
    // The last texts wait in the stream's buffer until the close: when the close cannot write them,
    // text is lost and the call has failed. Otherwise every byte written is in the file.
    if (res.output_close_failed && (rc.ok() || rc.is(OVK_ERR_LENGTH_OVER))) rc = OVK_ERR_CANT_WRITE;
    // The file is kept only on success with text, or on a length-over failure that still wrote
    // text; every other outcome, a close failure included, deletes it.
    bool keep = rc.ok() ? wrote > 0 : (rc.is(OVK_ERR_LENGTH_OVER) && wrote > 0);
    if (!keep) OvkFileDelete(ctx.output_path.c_str());
  }
  // Success with no bytes and no embedded documents becomes the no-text code; a deleted empty file
  // thus reports no-text.
  if (rc.ok() && wrote <= 0 && embedded == 0) rc = OVK_ERR_NO_TEXT;
  // The count goes back to the caller only with the continue flag and a variant that stores it,
  // truncated to 32 bits.
  if (embed && (options->flags & OVK_FLAG_EMBED_CONTINUE) && variant.stores_count_back)
    embed->written = static_cast<int32_t>(final_count);
  return rc.code();
}

int get_text_stream(const DwgVariant& variant, const char* source_path, OvkOutStream* stream,
                    const ExtractOptions* options, const SourceInfo* info, ErrCallback callback,
                    const OvkItemSink* items, const EmbedHost* host) {
  if (!valid_args(options, info)) return OVK_ERR_OTHER;
  DwgContext ctx;
  ctx.embed_host = host;
  CallResources res;
  res.source_path = clip_path(source_path);
  ctx.stream_mode = true;
  begin_call(ctx, variant, options, info, nullptr, callback, source_path, res);
  log_line(ctx, begin_line(variant), res.source_path);
  Status rc = prepare_writer(ctx);
  if (rc.ok()) {
    res.source_file = source_path ? OvkFileOpen(source_path, "rb") : nullptr;
    if (!res.source_file) rc = OVK_ERR_CANT_OPEN;
    else log_line(ctx, "Open Source file:", res.source_path);
  }
  // A null stream is checked only after the source opened, so a missing source reports cannot-open
  // first.
  if (rc.ok() && !stream) rc = OVK_ERR_CANT_WRITE;
  FileSource source(res.source_file);
  if (rc.ok()) {
    ctx.source = &source;
    ctx.sink.stream = stream;
    ctx.sink.items = items;
    rc = settle_short_read(run_extraction(ctx), source);
    if (rc.ok()) ctx.log_text("GetText Completed!\r\n");
  }
  // The total count decides here, since this entry point has no embedding level to carry a count
  // in.
  bool any = ctx.sink.written > 0 || ctx.embedded_count > 0;
  end_call(ctx, res);
  if (rc.ok() && !any) rc = OVK_ERR_NO_TEXT;
  return rc.code();
}

int extract_to_stream(const DwgVariant& variant, Source& source, OvkOutStream* stream, const ExtractOptions* options,
                      const SourceInfo* info, ErrCallback callback, const EmbedHost* host, const OvkItemSink* items) {
  // The source belongs to the caller and is not closed here; without settle_short_read, short
  // reads keep the cannot-read code.
  if (!valid_args(options, info) || !stream) return OVK_ERR_OTHER;
  DwgContext ctx;
  ctx.embed_host = host;
  CallResources res;
  ctx.stream_mode = true;
  begin_call(ctx, variant, options, info, nullptr, callback, nullptr, res);
  Status rc = prepare_writer(ctx);
  if (rc.ok()) {
    ctx.source = &source;
    ctx.sink.stream = stream;
    ctx.sink.items = items;
    rc = run_extraction(ctx);
  }
  bool any = ctx.sink.written > 0 || ctx.embedded_count > 0;
  end_call(ctx, res);
  if (rc.ok() && !any) rc = OVK_ERR_NO_TEXT;
  return rc.code();
}

int get_text_storage(const DwgVariant& variant, OvkStorage* storage, OvkFile* output, OvkOutStream* stream,
                     const ExtractOptions* options, const SourceInfo* info, EmbedContext* embed,
                     ErrCallback callback, const EmbedHost* host) {
  if (!valid_args(options, info)) return OVK_ERR_OTHER;
  DwgContext ctx;
  ctx.embed_host = host;
  CallResources res;
  // Stream mode holds only when a stream is given; otherwise text goes to a file.
  ctx.stream_mode = stream != nullptr;
  if (embed) ctx.output_path = clip_path(embed->path);
  begin_call(ctx, variant, options, info, embed, callback, nullptr, res);
  // level is the caller's embedding context, or the zeroed own one when embed is null, so the
  // callback then reports level 0.
  EmbedContext* level = ctx.embed;
  log_line(ctx, begin_line(variant), "Contents");

  Status rc;
  OvkStream* contents = nullptr;
  // A null storage gives cannot-open; a storage without a "Contents" stream gives the invalid OLE
  // file code.
  if (!storage) {
    rc = OVK_ERR_CANT_OPEN;
  } else {
    contents = OvkStmOpen(storage, "Contents");
    if (!contents) rc = OVK_ERR_OLE_INVALID_FILE;
  }
  if (rc.ok()) {
    ctx.log_text("Begin at GetText2\r\n");
    // The log shows only the low 31 bits of the stream handle, as an int.
    ctx.log_text("Open stream %i\r\n", static_cast<int>(reinterpret_cast<uintptr_t>(contents) & 0x7FFFFFFF));
    rc = prepare_writer(ctx);
  }
  std::string temp_path;
  if (rc.ok()) {
    // Three targets: the given stream, continuing from the level's count; the caller's file under
    // the continue flag; otherwise a temporary file named by the embed host, opened for update and
    // closed by end_call.
    if (stream) {
      ctx.sink.stream = stream;
      ctx.sink.written = ctx.sink.carried_in = level->written;
    } else if (ctx.flags & OVK_FLAG_EMBED_CONTINUE) {
      if (!output) rc = OVK_ERR_CANT_OPEN;
      ctx.sink.file = output;
      ctx.sink.written = ctx.sink.carried_in = level->written;
    } else {
      char name[OVK_PATH_MAX] = {};
      // Without an embed host no temporary name can be had, so the call fails with cannot-open.
      if (ctx.embed_host == nullptr || ctx.embed_host->temp_name(level, name) != 0) {
        rc = OVK_ERR_CANT_OPEN;
      } else {
        temp_path = name;
        res.output_file = OvkFileOpen(name, "wb+");
        if (!res.output_file) rc = OVK_ERR_CANT_OPEN;
        res.output_path = temp_path;
        ctx.sink.file = res.output_file;
      }
    }
  }
  StorageStreamSource source(contents);
  if (rc.ok()) {
    ctx.source = &source;
    rc = run_extraction(ctx);
  }
  // The contents stream is closed before end_call, on failure paths too, whenever it was opened.
  if (contents) {
    OvkStmClose(contents);
    ctx.log_text("Close stream %i \r\n", static_cast<int>(reinterpret_cast<uintptr_t>(contents) & 0x7FFFFFFF));
    ctx.log_text("GetText2 Completed\r\n");
  }
  int64_t final_count = ctx.sink.written;
  bool continues = stream || (ctx.flags & OVK_FLAG_EMBED_CONTINUE);
  end_call(ctx, res);
  // Only the continuing modes hand the final count back to the caller's level.
  if (continues && embed) embed->written = static_cast<int32_t>(final_count);
  return report_to_callback(ctx, level, rc).code();
}

int get_property(const DwgVariant& variant, const char* source_path, const ExtractOptions* options,
                 PropertyRecord* record, const SourceInfo* info) {
  if (!valid_args(options, info) || !record) return OVK_ERR_OTHER;
  // The record is zeroed first, so a caller sees an empty record on every failure.
  std::memset(record, 0, sizeof *record);
  OvkLog log = 0;
  if ((options->flags & OVK_FLAG_LOG) && source_path) {
    char name[OVK_PATH_MAX] = {};
    if (OvkLogName(source_path, "dwg", name) == 0) log = OvkLogOpen(options->flags, name);
  }
  Status rc;
  OvkFile* file = source_path ? OvkFileOpen(source_path, "rb") : nullptr;
  if (!file) {
    rc = OVK_ERR_CANT_OPEN;
  } else if (variant.read_properties) {
    FileSource source(file);
    try {
      rc = settle_short_read(variant.read_properties(source, options, info, record, log), source);
    } catch (const std::bad_alloc&) {
      rc = OVK_ERR_NO_MEMORY;
    }
    OvkFileClose(file);
  } else {
    FileSource source(file);
    try {
      rc = settle_short_read(
          read_dwg_properties(source, options, info, record, variant, PropertyLog{log, options->flags}), source);
    } catch (const std::bad_alloc&) {
      rc = OVK_ERR_NO_MEMORY;
    }
    OvkFileClose(file);
  }
  if (log > 0) OvkLogClose(options->flags, log);
  return rc.code();
}

}  // namespace vx::dwg
