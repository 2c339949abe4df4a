#include "dxf/text_channel.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>

#include "dxf/code_mark.h"

namespace vx::dxf {
namespace {

constexpr size_t kTargetNameMax = 35;

bool separator_allowed(uint16_t c) { return c == 9 || c == 10 || c == 13 || (c >= 0x20 && c <= 0x7F); }

// Drawing text gathered before one conversion and one write.
constexpr size_t kBatchBytes = 64 * 1024;

// Targets that shift between states (ISO-2022, UTF-7, HZ) return to their initial state at the end
// of every conversion: their texts are converted one by one, as they always were.
bool stateless_target(const char* name) {
  std::string upper(name);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper.find("2022") == std::string::npos && upper.find("UTF-7") == std::string::npos &&
         upper.find("UTF7") == std::string::npos && upper.rfind("HZ", 0) != 0;
}

// Line breaks and separators are ASCII, which every drawing page and the language's page read
// alike, except the backslash and the tilde (the yen and overline signs of some Japanese and
// Korean tables): those are converted on their own.
bool reads_alike_in_every_page(std::string_view bytes) {
  for (char c : bytes) {
    const auto b = static_cast<uint8_t>(c);
    if (b == '\\' || b == '~' || (b < 0x20 && b != '\t' && b != '\n' && b != '\r') || b > 0x7E) return false;
  }
  return true;
}

// True when UTF-8 text stops inside a character: converted alone, each of those bytes becomes a
// replacement character; in a batch the next text's bytes could complete it.
bool ends_inside_utf8_character(std::string_view bytes) {
  size_t continuation = 0;
  size_t i = bytes.size();
  while (i > 0 && continuation < 3 && (static_cast<uint8_t>(bytes[i - 1]) & 0xC0) == 0x80) {
    --i;
    ++continuation;
  }
  if (i == 0) return continuation > 0;
  const auto lead = static_cast<uint8_t>(bytes[i - 1]);
  const size_t width = (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 1;
  return width > continuation + 1;
}

}  // namespace

TextChannel::TextChannel(const ExtractOptions* options, uint16_t language, bool utf8_source)
    : options_(options),
      page_(&code_page_of_language(language)),
      language_page_(page_),
      utf8_source_(utf8_source) {
  size_t n = strnlen(options->target_charset, kTargetNameMax);
  std::memcpy(target_, options->target_charset, n);
  target_[n] = '\0';
  batching_ = !(options->flags & OVK_FLAG_SIZE_LIMIT) && stateless_target(target_);
}

uint32_t TextChannel::encoding_form() const {
  static constexpr uint32_t kBits[] = {OVK_FLAG_FORM1, OVK_FLAG_FORM2, OVK_FLAG_FORM3, OVK_FLAG_FORM4,
                                       OVK_FLAG_FORM5};
  for (uint32_t i = 0; i < 5; ++i)
    if (options_->flags & kBits[i]) return i + 1;
  return 1;
}

void TextChannel::source_charset(SourceForm form, char* name, uint32_t* multibyte) const {
  *multibyte = 0;
  if (form == SourceForm::code_units) {
    if (OvkCharsetDefault(2, name, 33) != 0) std::strcpy(name, "UTF-16LE");
    return;
  }
  // Windows pages are read as Windows pages: a Western drawing places signs such as the euro in
  // 0x80-0x9F, where ISO-8859-1 has control codes.
  const CodePage& page = form == SourceForm::plain ? *language_page_ : *page_;
  if (form == SourceForm::drawing && utf8_source_) {
    std::strcpy(name, "UTF-8");
    return;
  }
  std::strncpy(name, page.charset, 32);
  name[32] = '\0';
  *multibyte = page.multibyte() ? 1 : 0;
}

int TextChannel::convert_between(std::string_view bytes, const char* from, bool from_multibyte, const char* to,
                                 std::string& out) {
  OvkTargetDesc target{};
  target.byte_order = std::endian::native == std::endian::big ? 1 : 0;  // code units in host order
  target.start_of_output = 0;
  target.one_a = 1;
  target.one_b = 1;
  target.encoding_form = 1;
  if (std::strcmp(to, "ISO-8859-1") == 0) target.replacement[0] = target.replacement[1] = '?';
  OvkSourceDesc source{};
  source.multibyte = from_multibyte ? 1 : 0;
  source.one = 1;
  std::strncpy(source.charset, from, sizeof source.charset - 1);

  OvkConverter converter{};
  if (OvkConvOpen(&converter, &target, to) != 0 || OvkConvSource(&converter, &source, from) != 0) {
    OvkConvClose(&converter);
    return OVK_ERR_OTHER;
  }
  size_t capacity = 6 * (bytes.size() + 1) + 16;
  out.assign(capacity, '\0');
  input_.assign(bytes.size() + 16, '\0');
  int placed = OvkTextPrepare(input_.data(), bytes.data(), static_cast<int>(bytes.size()), OvkCharsetCode(from),
                              from_multibyte ? 1 : 0);
  converter.input = input_.data();
  converter.input_position = 0;
  converter.input_length = std::clamp(placed, 0, static_cast<int>(bytes.size() + 16));
  converter.output = out.data();
  converter.output_capacity = static_cast<int32_t>(capacity);
  converter.output_length = 0;
  if (OvkConvRun(&converter) != 0) {
    OvkConvClose(&converter);
    return OVK_ERR_OTHER;
  }
  out.resize(static_cast<size_t>(std::clamp(converter.output_length, 0, static_cast<int32_t>(capacity))));
  return OVK_OK;
}

bool TextChannel::open_converter(OvkConverter& converter, const char* from, uint32_t multibyte) {
  OvkTargetDesc target{};
  target.byte_order = options_->byte_order;
  target.start_of_output = started_ ? 0 : 1;
  started_ = true;
  target.one_a = 1;
  target.one_b = 1;
  target.encoding_form = encoding_form();
  if (std::strcmp(target_, "ISO-8859-1") == 0) target.replacement[0] = target.replacement[1] = '?';
  OvkSourceDesc source{};
  source.multibyte = multibyte;
  source.one = 1;
  std::strncpy(source.charset, from, sizeof source.charset - 1);
  if (OvkConvOpen(&converter, &target, target_) != 0 || OvkConvSource(&converter, &source, from) != 0) {
    OvkConvClose(&converter);
    return false;
  }
  return true;
}

int64_t TextChannel::convert_prepared(const char* input, size_t length, const char* from, uint32_t multibyte) {
  OvkConverter converter{};
  if (!open_converter(converter, from, multibyte)) return -1;
  // The output buffer only grows: it is not refilled with zeros for every conversion.
  const size_t capacity = 6 * (length + 1) + 16;
  if (capacity > static_cast<size_t>(INT32_MAX)) {
    OvkConvClose(&converter);
    return -1;
  }
  if (converted_.size() < capacity) converted_.resize(capacity);
  converter.input = const_cast<char*>(input);
  converter.input_position = 0;
  converter.input_length = static_cast<int32_t>(length);
  converter.output = converted_.data();
  converter.output_capacity = static_cast<int32_t>(capacity);
  converter.output_length = 0;
  if (OvkConvRun(&converter) != 0) {
    OvkConvClose(&converter);
    return -1;
  }
  return std::clamp<int64_t>(converter.output_length, 0, static_cast<int64_t>(capacity));
}

int64_t TextChannel::convert_unit(std::string_view bytes, SourceForm form) {
  char from[33] = {};
  uint32_t multibyte = 0;
  source_charset(form, from, &multibyte);
  input_.assign(bytes.size() + 16, '\0');
  int placed = OvkTextPrepare(input_.data(), bytes.data(), static_cast<int>(bytes.size()), OvkCharsetCode(from),
                              static_cast<int>(multibyte));
  placed = std::clamp(placed, 0, static_cast<int>(bytes.size() + 16));
  return convert_prepared(input_.data(), static_cast<size_t>(placed), from, multibyte);
}

int TextChannel::convert(std::string_view bytes, SourceForm form, std::string& out) {
  const int64_t length = convert_unit(bytes, form);
  if (length < 0) return OVK_ERR_OTHER;
  out.assign(converted_.data(), static_cast<size_t>(length));
  return OVK_OK;
}

int TextChannel::write_out(const char* data, int32_t length) {
  int code = OVK_OK;
  if ((options_->flags & OVK_FLAG_SIZE_LIMIT) &&
      options_->size_limit < static_cast<uint32_t>(written_) + static_cast<uint32_t>(length)) {
    uint32_t room = options_->size_limit > static_cast<uint32_t>(written_)
                        ? options_->size_limit - static_cast<uint32_t>(written_)
                        : 0;
    int fit = OvkTextFit(data, length, static_cast<int>(std::min<uint32_t>(room, INT32_MAX)), options_);
    length = std::clamp(fit, 0, length);
    code = OVK_ERR_LENGTH_OVER;
  }
  if (length > 0) {
    written_ += length;
    if (stream_ != nullptr) {
      if (OvkStreamWrite(stream_, length, data) == -1) return OVK_ERR_CANT_WRITE;
    } else if (file_ == nullptr || OvkFileWrite(data, 1, static_cast<size_t>(length), file_) != static_cast<size_t>(length)) {
      return OVK_ERR_CANT_WRITE;
    }
  }
  return code;
}

bool TextChannel::joins_batch(std::string_view bytes, SourceForm form) const {
  if (!batching_) return false;
  if (form == SourceForm::drawing) return true;
  return form == SourceForm::plain && reads_alike_in_every_page(bytes);
}

void TextChannel::note_drawing_charset() {
  // The drawing's charset is looked up once per page, not once per text.
  if (prepared_page_ == page_) return;
  char from[33] = {};
  source_charset(SourceForm::drawing, from, &drawing_multibyte_);
  drawing_code_ = OvkCharsetCode(from);
  prepared_page_ = page_;
}

void TextChannel::prepare_drawing_text(std::string_view bytes) {
  note_drawing_charset();
  const size_t before = pending_.size();
  pending_.resize(before + bytes.size());
  const int placed = OvkTextPrepare(pending_.data() + before, bytes.data(), static_cast<int>(bytes.size()),
                                    drawing_code_, static_cast<int>(drawing_multibyte_));
  pending_.resize(before + static_cast<size_t>(std::clamp(placed, 0, static_cast<int>(bytes.size()))));
}

int TextChannel::add_to_batch(std::string_view bytes, SourceForm form) {
  // Pieces and joined texts never share a batch.
  if (!piece_ends_.empty())
    if (int code = flush()) return code;
  if (form == SourceForm::plain) {
    pending_.append(bytes);
    pending_ends_plain_ = true;
  } else {
    note_drawing_charset();
    // Two texts of a two-byte page meet only across a line break or separator, so that a lead
    // byte left at the end of one never pairs with the first byte of the next.
    if (drawing_multibyte_ != 0 && !pending_ends_plain_)
      if (int code = flush()) return code;
    prepare_drawing_text(bytes);
    pending_ends_plain_ = false;
    if (utf8_source_ && ends_inside_utf8_character(bytes)) return flush();
  }
  return pending_.size() >= kBatchBytes ? flush() : OVK_OK;
}

int TextChannel::add_piece(std::string_view bytes, SourceForm form) {
  if (piece_ends_.empty() && !pending_.empty())
    if (int code = flush()) return code;
  // Line breaks and separators read alike in the drawing's page (joins_batch): they are converted
  // from it, as the drawing text beside them.
  if (form == SourceForm::plain) pending_.append(bytes);
  else prepare_drawing_text(bytes);
  piece_ends_.push_back(static_cast<int32_t>(pending_.size()));
  piece_owners_.push_back(owner_);
  if (owner_ != kNoOwner && first_waiting_owner_ == kNoOwner) first_waiting_owner_ = owner_;
  return pending_.size() >= kBatchBytes ? flush() : OVK_OK;
}

int TextChannel::flush_pieces(const char* from, uint32_t multibyte) {
  const size_t pieces = piece_ends_.size();
  auto forget_pieces = [this] {
    pending_.clear();
    piece_ends_.clear();
    piece_owners_.clear();
    first_waiting_owner_ = kNoOwner;
  };
  OvkConverter converter{};
  // Each piece's output has the room a conversion of its own would have.
  const size_t capacity = 6 * (pending_.size() + 1) + 22 * pieces + 16;
  if (capacity > static_cast<size_t>(INT32_MAX) || !open_converter(converter, from, multibyte)) {
    forget_pieces();
    return OVK_ERR_OTHER;
  }
  if (converted_.size() < capacity) converted_.resize(capacity);
  output_ends_.resize(pieces);
  converter.input = pending_.data();
  converter.input_position = 0;
  converter.input_length = static_cast<int32_t>(pending_.size());
  converter.output = converted_.data();
  converter.output_capacity = static_cast<int32_t>(capacity);
  converter.output_length = 0;
  const int rc = OvkConvRunPieces(&converter, piece_ends_.data(), static_cast<int32_t>(pieces), output_ends_.data());
  if (rc != 0) {
    OvkConvClose(&converter);
    forget_pieces();
    return OVK_ERR_OTHER;
  }
  const int32_t length = std::clamp<int32_t>(converter.output_length, 0, static_cast<int32_t>(capacity));
  int32_t begin = 0;
  for (size_t i = 0; i < pieces; ++i) {
    const int32_t end = std::clamp(output_ends_[i], begin, length);
    if (piece_owners_[i] != kNoOwner && end > begin)
      capture_->captured(piece_owners_[i], converted_.data() + begin, static_cast<size_t>(end - begin));
    begin = end;
  }
  forget_pieces();
  pending_ends_plain_ = true;
  return length > 0 ? write_out(converted_.data(), length) : OVK_OK;
}

int TextChannel::flush() {
  if (pending_.empty() && piece_ends_.empty()) return OVK_OK;
  char from[33] = {};
  uint32_t multibyte = 0;
  source_charset(SourceForm::drawing, from, &multibyte);
  if (!piece_ends_.empty()) return flush_pieces(from, multibyte);
  const int64_t length = convert_prepared(pending_.data(), pending_.size(), from, multibyte);
  pending_.clear();
  pending_ends_plain_ = true;
  if (length < 0) return OVK_ERR_OTHER;
  if (length == 0) return OVK_OK;
  return write_out(converted_.data(), static_cast<int32_t>(length));
}

int TextChannel::emit_converted(std::string_view bytes, SourceForm form) {
  // Units whose converted bytes are captured for the structured channel keep a conversion of their
  // own: in the batch as pieces, or alone (a unit larger than a batch, or one that cannot join).
  if (joins_batch(bytes, form)) {
    if (capture_ == nullptr) return add_to_batch(bytes, form);
    if (bytes.size() < kBatchBytes) return add_piece(bytes, form);
  }
  if (int code = flush()) return code;
  const int64_t length = convert_unit(bytes, form);
  if (length < 0) return OVK_ERR_OTHER;
  if (length == 0) return OVK_OK;
  if (capture_ != nullptr && owner_ != kNoOwner) capture_->captured(owner_, converted_.data(), static_cast<size_t>(length));
  return write_out(converted_.data(), static_cast<int32_t>(length));
}

int TextChannel::convert_name(std::string_view bytes, std::string& out) {
  out.clear();
  if (bytes.empty()) return OVK_OK;
  char from[33] = {};
  uint32_t multibyte = 0;
  source_charset(SourceForm::drawing, from, &multibyte);
  return convert_between(bytes, from, multibyte != 0, target_, out);
}

int TextChannel::emit_line_break() { return emit_converted("\r\n", SourceForm::plain); }

int TextChannel::emit_separator() {
  if (!(options_->flags & OVK_FLAG_SEPARATOR)) return OVK_OK;
  // The record stores the separator little-endian: the high byte must be 0.
  uint16_t c = options_->separator;
  if (!separator_allowed(c)) {
    // The texts before it are output, as they would have been one by one.
    if (int code = flush()) return code;
    return OVK_ERR_OTHER;
  }
  char byte = static_cast<char>(c);
  return emit_converted(std::string_view(&byte, 1), SourceForm::plain);
}

// The first diameter sign that the target charset can hold (the converter writes '?' for the
// others): the diameter sign itself, O-slash, phi, empty set.
uint16_t TextChannel::diameter_unit() {
  if (diameter_ != 0) return diameter_;
  diameter_ = kDiameterSign;
  char units[33] = {};
  uint32_t multibyte = 0;
  source_charset(SourceForm::code_units, units, &multibyte);
  auto as_bytes = [](const uint16_t& unit) { return std::string_view(reinterpret_cast<const char*>(&unit), 2); };
  std::string question, probe;
  const uint16_t q = '?';
  if (convert_between(as_bytes(q), units, false, target_, question) != 0) return diameter_;
  for (uint16_t candidate : kDiameterFallbacks) {
    if (convert_between(as_bytes(candidate), units, false, target_, probe) == 0 && !probe.empty() && probe != question) {
      diameter_ = candidate;
      break;
    }
  }
  return diameter_;
}

int TextChannel::emit_text(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    size_t j = i;
    if (text[i] != kCodeMark) {
      while (j < text.size() && text[j] != kCodeMark) ++j;
      if (int code = emit_converted(text.substr(i, j - i), SourceForm::drawing)) return code;
    } else {
      // A run of code marks becomes a run of host-order UTF-16 code units.
      std::string units;
      while (j < text.size() && text[j] == kCodeMark) {
        size_t len = code_mark_length(text, j);
        if (len == kCodeMarkSize) {
          uint16_t unit = code_mark_unit(text, j);
          if (unit == kDiameterSign) unit = diameter_unit();
          units.append(reinterpret_cast<const char*>(&unit), 2);
        }
        j += len;
      }
      if (!units.empty())
        if (int code = emit_converted(units, SourceForm::code_units)) return code;
    }
    i = j;
  }
  return OVK_OK;
}

}  // namespace vx::dxf
