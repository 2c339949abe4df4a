/*
 * Binds the R13/R14 reader to the plug-in context: a code-page text cleaner, the log and the
 * embedded-document hand-off become reader callbacks, and each stored text the reader yields goes
 * through ctx.writer to ctx.sink. The reader's code is returned.
 */
#include "dwg/r14/r14_extract.h"

#include <string>
#include <vector>

#include "dwg/embedded_document.h"
#include "dwg/r14/r14_reader.h"
#include "dwg/text_clean.h"

namespace vx::dwg::r14 {

int extract_r14(DwgContext& ctx) {
  vx::dwg::TextCleaner cleaner = ctx.text_cleaner();
  cleaner.form = TextForm::kCodePage;
  cleaner.multibyte_escapes = false;  // "\M+" escapes stay as written in drawings of this line

  ReaderOptions options;
  options.flags = ctx.flags;
  std::vector<uint8_t> scratch;
  // The cleaner works in place on a byte vector, so each raw text is copied into a shared scratch
  // buffer first; mode 1 cleans as MText, 2 as attribute, any other as plain text.
  options.clean = [&](std::string_view raw, int mode, std::string& out, bool& wide) {
    scratch.assign(raw.begin(), raw.end());
    TextMode m = mode == 1 ? TextMode::kMText : mode == 2 ? TextMode::kAttribute : TextMode::kText;
    int rc = cleaner.clean(scratch, m, false, &wide);
    out.assign(scratch.begin(), scratch.end());
    return rc;
  };
  if (ctx.log_on()) options.log = [&](const char* line) { ctx.log_text(line); };
  options.on_embedded = [&](const EmbeddedObject& e) { return hand_off_document(ctx, {e.data, e.length}); };

  // Tags are kept only when a structured item sink is present.
  options.keep_tags = ctx.sink.items != nullptr;

  ctx.writer.restart();
  int rc = extract_r14_text(*ctx.source, options,
                            [&](const StoredText& text) { return ctx.writer.write(text, ctx.sink); });
  if (rc == 0) ctx.log_text("GetDwgText Completed!\n");
  return rc;
}

}  // namespace vx::dwg::r14
