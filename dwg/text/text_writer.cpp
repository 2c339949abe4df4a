/*
 * Turns each stored drawing text into bytes of the target charset and writes them to the sink's
 * stream or file. The sink can also receive a structured item built from the text's facts. init
 * must run first, because it stores the options every later call reads, prepares the separator and
 * picks the diameter sign. set_text_form selects the charset for code-page text. write_text then
 * finds the stored length and converts the text with the kept converter for its form, marking only
 * the first nonempty text as the start of output. It passes the text to the item channel, appends
 * the separator, enforces the size limit, advances sink.written and writes. converted_ is reused
 * from text to text.
 */
#include "dwg/text/text_writer.h"

#include <cstring>

#include "common/text_signs.h"

namespace vx::dwg {

namespace {
constexpr const char* kUtf16Charset = "UTF-16LE";
}  // namespace

Status write_bytes(OutputSink& sink, const char* data, size_t length) {
  if (length == 0) return OVK_OK;
  // A stream takes precedence over a file. With neither present, writing fails.
  if (sink.stream) {
    return OvkStreamWrite(sink.stream, static_cast<int>(length), data) == -1 ? OVK_ERR_CANT_WRITE : OVK_OK;
  }
  if (!sink.file) return OVK_ERR_CANT_WRITE;
  return OvkFileWrite(data, 1, length, sink.file) == length ? OVK_OK : OVK_ERR_CANT_WRITE;
}

void TextWriter::set_text_form(TextForm form, const CodePage& page) {
  form_ = form;
  if (form == TextForm::kUtf16) {
    source_charset_ = kUtf16Charset;
    multibyte_ = false;
  } else {
    source_charset_ = page.charset;
    multibyte_ = page.multibyte();
  }
}

Status TextWriter::convert(const uint8_t* text, size_t length, bool utf16, bool start_of_output,
                           std::vector<char>& out) {
  // Each form has its own kept converter, so texts of mixed forms within one drawing never force a
  // reopen.
  return utf16 ? wide_converter_.convert(options_, kUtf16Charset, false, text, length, start_of_output, out)
               : page_converter_.convert(options_, source_charset_, multibyte_, text, length, start_of_output, out);
}

Status TextWriter::init(const ExtractOptions* options) {
  options_ = options;
  started_ = false;
  model_name_ready_ = false;
  separator_.clear();
  // A candidate counts as held when its conversion is nonempty and differs from the conversion of
  // '?', the character the target writes for what it lacks.
  diameter_ = choose_diameter_sign([&](uint16_t unit) {
    // The converter writes '?' for a character the target lacks.
    const uint8_t units[2] = {static_cast<uint8_t>(unit), static_cast<uint8_t>(unit >> 8)};
    const uint8_t question[2] = {'?', 0};
    std::vector<char> sign, replaced;
    return convert_text(options, units, 2, kUtf16Charset, false, false, sign).ok() && !sign.empty() &&
           convert_text(options, question, 2, kUtf16Charset, false, false, replaced).ok() && sign != replaced;
  });
  if (!(options->flags & OVK_FLAG_SEPARATOR)) return OVK_OK;
  // The separator is one character of 1 to 255, taken as Latin-1 and converted once into the
  // target charset; it never carries a byte-order mark. Other values write no separator.
  uint16_t sep = options->separator;
  // Example: a separator of 0x2C converts to ',' in the target charset, while 0 or 0x100 leaves
  // separator_ empty.
  if (sep == 0 || sep > 0xFF) return OVK_OK;
  uint8_t byte = static_cast<uint8_t>(sep);
  return convert_text(options, &byte, 1, "ISO-8859-1", false, false, separator_);
}

void TextWriter::convert_name(const uint8_t* stored, size_t length, bool utf16, std::vector<char>& out) {
  out.clear();
  if (stored != nullptr && length != 0) {
    size_t n = 0;
    if (utf16) {
      while (n + 2 <= length && (stored[n] | stored[n + 1])) n += 2;
    } else {
      while (n < length && stored[n]) ++n;
    }
    // Names never start the output, so they never carry a byte-order mark. A name that cannot be
    // converted is left empty: the text itself is still written.
    if (convert(stored, n, utf16, false, out).failed()) out.clear();
  }
  // `out` always ends with one '\0'. Absent names therefore have size 1, and emit_item's `size() -
  // 1` gives 0.
  out.push_back('\0');
}

Status TextWriter::emit_item(OutputSink& sink, const ItemFacts& facts) {
  convert_name(facts.tag, facts.tag_length, facts.tag_utf16 || form_ == TextForm::kUtf16, tag_);
  convert_name(facts.block, facts.block_length, facts.block_utf16 || form_ == TextForm::kUtf16, block_);
  // Both the model-space flag and the stored-layout case are checked for every item. With neither
  // present, the stored name is null and the layout comes out empty.
  if (facts.layout_model) {
    // Model space has the same name in every drawing: converted once per call.
    if (!model_name_ready_) {
      static constexpr uint8_t kModel[] = {'M', 'o', 'd', 'e', 'l'};
      if (convert_text(options_, kModel, sizeof kModel, "ISO-8859-1", false, false, model_name_).failed())
        model_name_.clear();
      model_name_.push_back('\0');
      model_name_ready_ = true;
    }
    layout_.assign(model_name_.begin(), model_name_.end());
  } else {
    convert_name(facts.layout, facts.layout_length, facts.layout_utf16 || form_ == TextForm::kUtf16, layout_);
  }
  const size_t text_length = converted_.size();
  // The terminator is appended only for the item handler's view and removed afterwards, so a
  // separator appended later follows the text directly.
  converted_.push_back('\0');
  OvkTextItem item{};
  item.struct_size = sizeof item;
  item.kind = facts.kind;
  // Items are numbered 0, 1, 2, … in the order they reach the sink.
  item.order = sink.item_count++;
  item.flags = (facts.has_point ? OVK_ITEM_HAS_POINT : 0) | (facts.hidden != OVK_HIDDEN_NONE ? OVK_ITEM_HIDDEN : 0);
  item.hidden = facts.hidden;
  item.x = facts.x;
  item.y = facts.y;
  item.z = facts.z;
  item.text = converted_.data();
  item.text_length = static_cast<uint32_t>(text_length);
  item.tag = tag_.data();
  item.tag_length = static_cast<uint32_t>(tag_.size() - 1);
  item.block = block_.data();
  item.block_length = static_cast<uint32_t>(block_.size() - 1);
  item.layout = layout_.data();
  item.layout_length = static_cast<uint32_t>(layout_.size() - 1);
  const int rc = sink.items->item(sink.items->context, &item);
  converted_.resize(text_length);
  return rc != 0 ? OVK_ERR_CANT_WRITE : OVK_OK;
}

Status TextWriter::write_text(const uint8_t* text, size_t length, OutputSink& sink, bool force_utf16,
                              const ItemFacts* facts) {
  // The stored length counts up to the first zero unit.
  size_t n = 0;
  bool utf16 = form_ == TextForm::kUtf16 || force_utf16;
  if (utf16) {
    while (n + 2 <= length && (text[n] | text[n + 1])) n += 2;
  } else {
    while (n < length && text[n]) ++n;
  }
  // An empty stored text writes nothing and leaves started_ unchanged, so the byte-order mark can
  // still go with the next text.
  if (n == 0) return OVK_OK;
  if (const Status conversion = convert(text, n, utf16, !started_, converted_); conversion.failed()) return conversion;
  if (converted_.empty()) return OVK_OK;
  started_ = true;
  if (sink.items != nullptr && facts != nullptr)
    if (const Status emitted = emit_item(sink, *facts); emitted.failed()) return emitted;
  // The separator is added after the item was emitted, so the item's text never includes it.
  if (options_->flags & OVK_FLAG_SEPARATOR) converted_.insert(converted_.end(), separator_.begin(), separator_.end());

  size_t len = converted_.size();
  int64_t before = sink.written;
  Status result;
  if (options_->flags & OVK_FLAG_SIZE_LIMIT) {
    int64_t limit = options_->size_limit;
    // Example: with a limit of 100, 90 bytes written and 20 pending, the room is 10. OvkTextFit
    // chooses up to 10 bytes, those are written, and LENGTH_OVER is returned. If 120 bytes were
    // already written, the room is 0.
    if (limit < before + static_cast<int64_t>(len)) {
      int64_t room = limit > before ? limit - before : 0;
      int fit = OvkTextFit(converted_.data(), static_cast<int>(len), static_cast<int>(room), options_);
      if (fit < 0) fit = 0;
      if (static_cast<int64_t>(fit) > room) fit = static_cast<int>(room);
      len = static_cast<size_t>(fit);
      result = OVK_ERR_LENGTH_OVER;
    }
  }
  // The count advances before the write, so it includes these bytes even when the write then
  // fails.
  sink.written = before + static_cast<int64_t>(len);
  if (const Status wrote = write_bytes(sink, converted_.data(), len); wrote.failed()) return wrote;
  return result;
}

}  // namespace vx::dwg
