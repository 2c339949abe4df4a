#include "dwg/text/text_writer.h"

#include <cstring>

#include "common/text_signs.h"

namespace vx::dwg {

namespace {

uint32_t encoding_form(uint32_t flags) {
  static constexpr uint32_t kForms[] = {OVK_FLAG_FORM1, OVK_FLAG_FORM2, OVK_FLAG_FORM3, OVK_FLAG_FORM4,
                                        OVK_FLAG_FORM5};
  for (uint32_t i = 0; i < 5; ++i)
    if (flags & kForms[i]) return i + 1;
  return 1;
}

// The target charset name: at most 35 characters of the options' name.
void target_name(const ExtractOptions* options, char (&name)[36]) {
  size_t n = 0;
  while (n < 35 && options->target_charset[n] != '\0') {
    name[n] = options->target_charset[n];
    ++n;
  }
  name[n] = '\0';
}

}  // namespace

Status convert_text(const ExtractOptions* options, const uint8_t* text, size_t length, const char* source_charset,
                    bool multibyte, bool start_of_output, std::vector<char>& out) {
  out.clear();
  if (length == 0) return OVK_OK;
  if (length > 0x7FFFFFF) return OVK_ERR_OTHER;
  char target[36];
  target_name(options, target);

  OvkTargetDesc tdesc{};
  tdesc.byte_order = options->byte_order;
  tdesc.start_of_output = start_of_output ? 1 : 0;
  tdesc.one_a = 1;
  if (std::strcmp(target, "ISO-8859-1") == 0) tdesc.replacement[0] = tdesc.replacement[1] = '?';
  tdesc.one_b = 1;
  tdesc.encoding_form = encoding_form(options->flags);

  OvkSourceDesc sdesc{};
  sdesc.multibyte = multibyte ? 1 : 0;
  sdesc.one = 1;
  std::strncpy(sdesc.charset, source_charset, sizeof sdesc.charset - 1);

  OvkConverter conv{};
  if (OvkConvOpen(&conv, &tdesc, target) != 0 || OvkConvSource(&conv, &sdesc, source_charset) != 0) {
    OvkConvClose(&conv);
    return OVK_ERR_OTHER;
  }
  std::vector<char> input(length + 16, 0);
  int placed = OvkTextPrepare(input.data(), reinterpret_cast<const char*>(text), static_cast<int>(length),
                              OvkCharsetCode(source_charset), multibyte ? 1 : 0);
  if (placed < 0 || static_cast<size_t>(placed) > length + 16) placed = static_cast<int>(length);
  // Four bytes per input byte hold any target form (UCS-4 from 8-bit text), plus a byte-order mark
  // and the shift sequences of stateful targets.
  size_t capacity = 4 * static_cast<size_t>(placed) + 64;
  out.assign(capacity, 0);
  conv.input = input.data();
  conv.input_position = 0;
  conv.input_length = placed;
  conv.output = out.data();
  conv.output_length = 0;
  conv.output_capacity = static_cast<int32_t>(capacity);
  if (OvkConvRun(&conv) != 0) {
    OvkConvClose(&conv);
    out.clear();
    return OVK_ERR_OTHER;
  }
  size_t produced = conv.output_length < 0 ? 0 : static_cast<size_t>(conv.output_length);
  if (produced > capacity) produced = capacity;
  out.resize(produced);
  return OVK_OK;
}

Status write_bytes(OutputSink& sink, const char* data, size_t length) {
  if (length == 0) return OVK_OK;
  if (sink.stream) {
    return OvkStreamWrite(sink.stream, static_cast<int>(length), data) == -1 ? OVK_ERR_CANT_WRITE : OVK_OK;
  }
  if (!sink.file) return OVK_ERR_CANT_WRITE;
  return OvkFileWrite(data, 1, length, sink.file) == length ? OVK_OK : OVK_ERR_CANT_WRITE;
}

void TextWriter::set_text_form(TextForm form, const CodePage& page) {
  form_ = form;
  if (form == TextForm::kUtf16) {
    source_charset_ = "UTF-16LE";
    multibyte_ = false;
  } else {
    source_charset_ = page.charset;
    multibyte_ = page.multibyte();
  }
}

Status TextWriter::init(const ExtractOptions* options) {
  options_ = options;
  started_ = false;
  separator_.clear();
  diameter_ = choose_diameter_sign([&](uint16_t unit) {
    // The converter writes '?' for a character the target lacks.
    const uint8_t units[2] = {static_cast<uint8_t>(unit), static_cast<uint8_t>(unit >> 8)};
    const uint8_t question[2] = {'?', 0};
    std::vector<char> sign, replaced;
    return convert_text(options, units, 2, "UTF-16LE", false, false, sign).ok() && !sign.empty() &&
           convert_text(options, question, 2, "UTF-16LE", false, false, replaced).ok() && sign != replaced;
  });
  if (!(options->flags & OVK_FLAG_SEPARATOR)) return OVK_OK;
  // The separator is one character of 1 to 255, taken as Latin-1 and converted once into the
  // target charset; it never carries a byte-order mark. Other values write no separator.
  uint16_t sep = options->separator;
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
    const Status conversion = utf16 ? convert_text(options_, stored, n, "UTF-16LE", false, false, out)
                                    : convert_text(options_, stored, n, source_charset_, multibyte_, false, out);
    if (conversion.failed()) out.clear();
  }
  out.push_back('\0');
}

Status TextWriter::emit_item(OutputSink& sink, const ItemFacts& facts) {
  convert_name(facts.tag, facts.tag_length, facts.tag_utf16 || form_ == TextForm::kUtf16, tag_);
  convert_name(facts.block, facts.block_length, facts.block_utf16 || form_ == TextForm::kUtf16, block_);
  if (facts.layout_model) {
    // Model space has the same name in every drawing.
    static constexpr uint8_t kModel[] = {'M', 'o', 'd', 'e', 'l'};
    if (convert_text(options_, kModel, sizeof kModel, "ISO-8859-1", false, false, layout_).failed()) layout_.clear();
    layout_.push_back('\0');
  } else {
    convert_name(facts.layout, facts.layout_length, facts.layout_utf16 || form_ == TextForm::kUtf16, layout_);
  }
  const size_t text_length = converted_.size();
  converted_.push_back('\0');
  OvkTextItem item{};
  item.struct_size = sizeof item;
  item.kind = facts.kind;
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
  if (n == 0) return OVK_OK;
  const Status conversion = utf16 ? convert_text(options_, text, n, "UTF-16LE", false, !started_, converted_)
                                  : convert_text(options_, text, n, source_charset_, multibyte_, !started_, converted_);
  if (conversion.failed()) return conversion;
  if (converted_.empty()) return OVK_OK;
  started_ = true;
  if (sink.items != nullptr && facts != nullptr)
    if (const Status emitted = emit_item(sink, *facts); emitted.failed()) return emitted;
  if (options_->flags & OVK_FLAG_SEPARATOR) converted_.insert(converted_.end(), separator_.begin(), separator_.end());

  size_t len = converted_.size();
  int64_t before = sink.written;
  Status result;
  if (options_->flags & OVK_FLAG_SIZE_LIMIT) {
    int64_t limit = options_->size_limit;
    if (limit < before + static_cast<int64_t>(len)) {
      int64_t room = limit > before ? limit - before : 0;
      int fit = OvkTextFit(converted_.data(), static_cast<int>(len), static_cast<int>(room), options_);
      if (fit < 0) fit = 0;
      if (static_cast<int64_t>(fit) > room) fit = static_cast<int>(room);
      len = static_cast<size_t>(fit);
      result = OVK_ERR_LENGTH_OVER;
    }
  }
  sink.written = before + static_cast<int64_t>(len);
  if (const Status wrote = write_bytes(sink, converted_.data(), len); wrote.failed()) return wrote;
  return result;
}

}  // namespace vx::dwg
