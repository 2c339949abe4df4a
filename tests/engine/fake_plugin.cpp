// A stand-in plug-in for the engine's tests: it exports the entry points of a real plug-in and
// writes one line that tells which plug-in ran and what the engine handed it.
#include <cstdio>
#include <cstring>
#include <string>

#include "common/export.h"
#include "common/ovkcore.h"

namespace {

std::string describe(const ExtractOptions* options, const SourceInfo* info) {
  char line[320];
  std::snprintf(line, sizeof(line), "%s lang=%u utf8=%04x charset=%s", VX_FAKE_NAME, info ? info->language_code : 0,
                info ? info->utf8_mark : 0, options ? options->target_charset : "");
  return line;
}

int write_file(const char* path, const std::string& text) {
  std::FILE* f = std::fopen(path, "wb");
  if (f == nullptr) return OVK_ERR_CANT_CREATE;
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return (std::fclose(f) == 0 && ok) ? OVK_OK : OVK_ERR_CANT_WRITE;
}

int write_stream(OvkOutStream* stream, const std::string& text) {
  return OvkStreamWrite(stream, static_cast<int>(text.size()), text.data()) == 0 ? OVK_OK : OVK_ERR_CANT_WRITE;
}

}  // namespace

OVK_API int GetTextWithErrCallback(const char*, const char* output, const ExtractOptions* options,
                                   const SourceInfo* info, ErrCallback) {
  return write_file(output, describe(options, info));
}

OVK_API int GetTextStreamWithErrCallback(const char*, OvkOutStream* stream, const ExtractOptions* options,
                                         const SourceInfo* info, ErrCallback) {
  return write_stream(stream, describe(options, info));
}

OVK_API int GetProperty(const char*, const ExtractOptions* options, PropertyRecord* record, const SourceInfo* info) {
  const std::string text = describe(options, info);
  std::strncpy(record->title, text.c_str(), sizeof(record->title) - 1);
  return OVK_OK;
}

#ifdef VX_FAKE_DWG
namespace {

std::string describe_embedded(const ExtractOptions* options, const SourceInfo* info, const EmbedContext* context) {
  return "embedded " + describe(options, info) + " level=" + std::to_string(context ? context->level : -1) +
         " written=" + std::to_string(context ? context->written : -1);
}

// Reports the outcome as the DWG plug-ins do: the callback may waive a failure.
int finish(ErrCallback callback, const EmbedContext* context, int code) {
  if (callback == nullptr) return code;
  OleErr err{};
  err.level = context ? context->level : 0;
  std::strncpy(err.engine, "fake", sizeof(err.engine) - 1);
  err.code = code;
  const int stands = callback(&err);
  return (code != OVK_OK && stands == 0 && code != OVK_ERR_LENGTH_OVER) ? OVK_OK : code;
}

}  // namespace

// Without flag 0x4000 the text goes to a temporary file that the engine names, as in the real
// DWG plug-ins; with it, straight into the caller's file.
OVK_API int GetText2WithErrCallback(OvkStorage* storage, OvkFile* output, const ExtractOptions* options,
                                    const SourceInfo* info, EmbedContext* context, ErrCallback callback) {
  if (storage == nullptr) return finish(callback, context, OVK_ERR_CANT_OPEN);
  const std::string text = describe_embedded(options, info, context);
  if (options->flags & OVK_FLAG_EMBED_CONTINUE) {
    OvkFileWrite(text.data(), 1, text.size(), output);
    return finish(callback, context, OVK_OK);
  }
  char temp[OVK_PATH_MAX];
  if (OvkEmbedTempName(context, temp) != 0) return finish(callback, context, OVK_ERR_CANT_OPEN);
  return finish(callback, context, write_file(temp, text));
}

OVK_API int GetText2StreamWithErrCallback(OvkStorage* storage, OvkOutStream* stream, const ExtractOptions* options,
                                          const SourceInfo* info, EmbedContext* context, ErrCallback callback) {
  if (storage == nullptr) return finish(callback, context, OVK_ERR_CANT_OPEN);
  return finish(callback, context, write_stream(stream, describe_embedded(options, info, context)));
}
#endif
