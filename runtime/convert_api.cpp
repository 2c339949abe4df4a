// Charset conversion of text units. Each unit goes from the source charset to 32-bit code points
// and from there to the target charset, so that the two kinds of trouble stay apart: bytes that are
// not valid source text (drawings hold junk) and characters the target cannot hold both become a
// replacement character instead of failing the unit. Stateful targets are brought back to their
// initial shift state at the end of every unit, so output written in many pieces ends clean.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "common/ovkbase.h"
#include "runtime/byte_table.h"
#include "runtime/charset_table.h"
#include "runtime/iconv_pool.h"

namespace vx::runtime {
namespace {

constexpr char32_t kQuestionMark = U'?';
constexpr size_t kPivotChunk = 1024;  // code points converted per step

struct ConverterImpl {
  Charset target;
  Charset source;
  bool has_source = false;
  bool start_of_output = false;
  char32_t replacement = kQuestionMark;
  // A converter kept from run to run (OvkConvRunKeep) holds its descriptors and its source's byte
  // table, so that a run costs only the conversion itself.
  std::unique_ptr<IconvLease> decode;
  std::unique_ptr<IconvLease> encode;
  const ByteTable* byte_table = nullptr;
  bool dirty = false;  // a run ended early: the descriptors may be in a shift state
};

void put_pivot(char32_t c, unsigned char* at) {
  at[0] = static_cast<unsigned char>(c);
  at[1] = static_cast<unsigned char>(c >> 8);
  at[2] = static_cast<unsigned char>(c >> 16);
  at[3] = static_cast<unsigned char>(c >> 24);
}

// Writes the target's byte-order mark (U+FEFF in the target's own byte order).
bool write_byte_order_mark(const Charset& target, char** out, size_t* room) {
  unsigned char mark[4];
  size_t size;
  if (target.family == CharFamily::ucs4) {
    size = 4;
    if (target.big_endian) {
      const unsigned char be[4] = {0x00, 0x00, 0xFE, 0xFF};
      std::memcpy(mark, be, 4);
    } else {
      const unsigned char le[4] = {0xFF, 0xFE, 0x00, 0x00};
      std::memcpy(mark, le, 4);
    }
  } else {
    size = 2;
    mark[0] = target.big_endian ? 0xFE : 0xFF;
    mark[1] = target.big_endian ? 0xFF : 0xFE;
  }
  if (*room < size) return false;
  std::memcpy(*out, mark, size);
  *out += size;
  *room -= size;
  return true;
}

class UnitConversion {
 public:
  // `byte_table`: the source's table of code points (one-byte sources), or null for iconv.
  UnitConversion(const ConverterImpl& impl, const ByteTable* byte_table, iconv_t decode, iconv_t encode, char* out,
                 size_t room)
      : impl_(impl), decode_(decode), encode_(encode), out_(out), room_(room), byte_table_(byte_table) {
    if (impl.source.family == CharFamily::utf16 || impl.source.family == CharFamily::ucs2) source_unit_ = 2;
    if (impl.source.family == CharFamily::ucs4) source_unit_ = 4;
    encode_utf8_ = impl.target.family == CharFamily::utf8;
  }

  // Converts the whole input; false only when the output does not fit.
  bool run(const char* input, size_t length) {
    if (byte_table_ != nullptr) return run_through_table(reinterpret_cast<const unsigned char*>(input), length);
    char* in = const_cast<char*>(input);
    size_t left = length;
    while (left > 0) {
      char* pivot_end = reinterpret_cast<char*>(pivot_ + pivot_used_);
      size_t pivot_room = sizeof(pivot_) - pivot_used_;
      const size_t rc = iconv(decode_, &in, &left, &pivot_end, &pivot_room);
      pivot_used_ = sizeof(pivot_) - pivot_room;
      if (rc != static_cast<size_t>(-1)) break;
      if (errno == E2BIG) {
        if (!flush()) return false;
      } else if (errno == EILSEQ || errno == EINVAL) {
        // Not valid source text: one byte (one unit of a 16/32-bit form) becomes one replacement
        // character. An incomplete character at the end (EINVAL) is handled the same way.
        if (!push(impl_.replacement)) return false;
        const size_t skip = std::min(left, source_unit_);
        in += skip;
        left -= skip;
        iconv(decode_, nullptr, nullptr, nullptr, nullptr);
      } else {
        return false;
      }
    }
    // A stateful source may hold back a character until it is told the input ended.
    char* pivot_end = reinterpret_cast<char*>(pivot_ + pivot_used_);
    size_t pivot_room = sizeof(pivot_) - pivot_used_;
    if (iconv(decode_, nullptr, nullptr, &pivot_end, &pivot_room) != static_cast<size_t>(-1))
      pivot_used_ = sizeof(pivot_) - pivot_room;
    if (!flush()) return false;
    // Back to the initial shift state (e.g. ESC ( B after Kanji in ISO-2022-JP).
    return iconv(encode_, nullptr, nullptr, &out_, &room_) != static_cast<size_t>(-1);
  }

  char* end() const { return out_; }

 private:
  // One-byte source text: each byte is its table's code point; a byte iconv refuses becomes the
  // replacement character, as in the iconv path.
  bool run_through_table(const unsigned char* input, size_t length) {
    const char32_t* table = byte_table_->code_point;
    if (encode_utf8_) {
      const bool ascii_as_is = byte_table_->ascii_as_is;
      for (size_t i = 0; i < length; ++i) {
        if (ascii_as_is && input[i] < 0x80) {
          // A run of ASCII bytes is its own UTF-8: copied at once.
          size_t end = i + 1;
          while (end < length && input[end] < 0x80) ++end;
          const size_t run = std::min(end - i, room_);
          std::memcpy(out_, input + i, run);
          out_ += run;
          room_ -= run;
          if (run < end - i) return false;
          i = end - 1;
          continue;
        }
        const char32_t c = table[input[i]];
        if (c < 0x80 && room_ > 0) {  // the common case, written in place
          *out_++ = static_cast<char>(c);
          --room_;
        } else if (!put_utf8(c == ByteTable::kNotACharacter ? impl_.replacement : c)) {
          return false;
        }
      }
      return true;
    }
    for (size_t i = 0; i < length; ++i) {
      const char32_t c = table[input[i]];
      if (!push(c == ByteTable::kNotACharacter ? impl_.replacement : c)) return false;
    }
    if (!flush()) return false;
    return iconv(encode_, nullptr, nullptr, &out_, &room_) != static_cast<size_t>(-1);
  }

  // UTF-8 output is written here rather than by iconv: every code point has a UTF-8 form, so only
  // surrogates and values beyond U+10FFFF (which no decoder gives) take the replacement.
  bool put_utf8(char32_t c) {
    if (c < 0x80) {
      if (room_ == 0) return false;
      *out_++ = static_cast<char>(c);
      --room_;
      return true;
    }
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return put_utf8(impl_.replacement);
    char bytes[4];
    size_t n;
    if (c < 0x800) {
      bytes[0] = static_cast<char>(0xC0 | (c >> 6));
      bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
      n = 2;
    } else if (c < 0x10000) {
      bytes[0] = static_cast<char>(0xE0 | (c >> 12));
      bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
      n = 3;
    } else {
      bytes[0] = static_cast<char>(0xF0 | (c >> 18));
      bytes[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      bytes[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      bytes[3] = static_cast<char>(0x80 | (c & 0x3F));
      n = 4;
    }
    if (room_ < n) return false;
    std::memcpy(out_, bytes, n);
    out_ += n;
    room_ -= n;
    return true;
  }

  bool encode_pivot_as_utf8() {
    for (size_t at = 0; at < pivot_used_; at += 4) {
      const unsigned char* p = pivot_ + at;
      const char32_t c = static_cast<char32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<char32_t>(p[3]) << 24);
      if (!put_utf8(c)) return false;
    }
    pivot_used_ = 0;
    return true;
  }

  bool push(char32_t c) {
    if (sizeof(pivot_) - pivot_used_ < 4 && !flush()) return false;
    put_pivot(c, pivot_ + pivot_used_);
    pivot_used_ += 4;
    return true;
  }

  // Encodes the pending code points into the output.
  bool flush() {
    if (encode_utf8_) return encode_pivot_as_utf8();
    char* in = reinterpret_cast<char*>(pivot_);
    size_t left = pivot_used_;
    while (left > 0) {
      const size_t rc = iconv(encode_, &in, &left, &out_, &room_);
      if (rc != static_cast<size_t>(-1)) break;
      if (errno != EILSEQ) return false;  // E2BIG: the caller's buffer is too small
      // The target cannot hold this character: write the replacement instead.
      unsigned char replacement[4];
      put_pivot(impl_.replacement, replacement);
      char* r = reinterpret_cast<char*>(replacement);
      size_t r_left = 4;
      if (iconv(encode_, &r, &r_left, &out_, &room_) == static_cast<size_t>(-1) && errno == E2BIG) return false;
      in += 4;
      left -= 4;
    }
    pivot_used_ = 0;
    return true;
  }

  const ConverterImpl& impl_;
  iconv_t decode_;
  iconv_t encode_;
  char* out_;
  size_t room_;
  unsigned char pivot_[kPivotChunk * 4];
  size_t pivot_used_ = 0;
  size_t source_unit_ = 1;
  const ByteTable* byte_table_ = nullptr;
  bool encode_utf8_ = false;
};

ConverterImpl* impl_of(OvkConverter* converter) { return static_cast<ConverterImpl*>(converter->impl); }

void release(OvkConverter* converter) {
  delete impl_of(converter);
  converter->impl = nullptr;
}

const ByteTable* source_byte_table(const ConverterImpl& impl) {
  return impl.source.family == CharFamily::single_byte ? byte_table_for(impl.source.iconv_name) : nullptr;
}

// Checks the record's buffers; the input length to convert, or -1.
long checked_input(const OvkConverter* converter, const ConverterImpl* impl) {
  if (!impl->has_source || converter->output_capacity < 0 || converter->input_length < 0) return -1;
  if (converter->output == nullptr && converter->output_capacity > 0) return -1;
  const int32_t position = converter->input_position;
  if (position < 0 || position > converter->input_length) return -1;
  const long length = converter->input_length - position;
  if (converter->input == nullptr && length > 0) return -1;
  return length;
}

// Converts the record's input with the given descriptors; false when the output does not fit or a
// step fails. Sets output_length on success.
bool convert_unit(OvkConverter* converter, const ConverterImpl& impl, bool start_of_output, const ByteTable* table,
                  iconv_t decode, iconv_t encode, size_t length) {
  char* out = converter->output;
  size_t room = static_cast<size_t>(converter->output_capacity);
  if (start_of_output && impl.target.byte_order_mark && !write_byte_order_mark(impl.target, &out, &room))
    return false;
  UnitConversion unit(impl, table, decode, encode, out, room);
  if (!unit.run(length > 0 ? converter->input + converter->input_position : "", length)) return false;
  converter->output_length = static_cast<int32_t>(unit.end() - converter->output);
  return true;
}

}  // namespace
}  // namespace vx::runtime

using namespace vx::runtime;

extern "C" {

int OvkCharsetDefault(int selector, char* buffer, size_t size) {
  const char* name;
  if (selector == 2) {
    const uint16_t probe = 1;
    unsigned char first;
    std::memcpy(&first, &probe, 1);
    name = first == 1 ? "UTF-16LE" : "UTF-16BE";
  } else {
    name = "WINDOWS31J";
  }
  const size_t length = std::strlen(name);
  if (buffer == nullptr || size <= length) return -1;
  std::memcpy(buffer, name, length + 1);
  return 0;
}

int OvkCharsetCode(const char* name) {
  Charset charset;
  return resolve_source_charset(name, &charset) ? charset.code : -1;
}

int OvkTextPrepare(char* destination, const char* source, int length, int charset_code, int multibyte) {
  if (destination == nullptr || source == nullptr || length <= 0) return 0;
  size_t keep = static_cast<size_t>(length);
  const auto* bytes = reinterpret_cast<const unsigned char*>(source);
  switch (family_of_code(charset_code)) {
    case CharFamily::utf16:
    case CharFamily::ucs2:
      keep &= ~size_t{1};  // a half unit at the end
      break;
    case CharFamily::ucs4:
      keep &= ~size_t{3};
      break;
    case CharFamily::shift_jis:
    case CharFamily::double_byte:
    case CharFamily::gb18030:
    case CharFamily::euc_jp:
      // A lead byte left alone at the end of a unit (text cut in a drawing) is dropped rather
      // than turned into a replacement character.
      if (multibyte != 0) {
        const CharFamily family = family_of_code(charset_code);
        size_t i = 0;
        while (i < keep) {
          const unsigned char b = bytes[i];
          size_t width = 1;
          if (family == CharFamily::shift_jis) {
            if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) width = 2;
          } else if (family == CharFamily::euc_jp) {
            if (b == 0x8F) width = 3;
            else if (b == 0x8E || (b >= 0xA1 && b <= 0xFE)) width = 2;
          } else if (b >= 0x81 && b <= 0xFE) {
            width = 2;
            if (family == CharFamily::gb18030 && i + 1 < keep && bytes[i + 1] >= 0x30 && bytes[i + 1] <= 0x39) width = 4;
          }
          if (i + width > keep) {
            keep = i;
            break;
          }
          i += width;
        }
      }
      break;
    default:
      break;
  }
  std::memmove(destination, source, keep);  // may be the same block
  return static_cast<int>(keep);
}

int OvkConvOpen(OvkConverter* converter, const OvkTargetDesc* target, const char* target_charset) {
  if (converter == nullptr) return -1;
  // The record may be reused from an earlier unit; whatever `impl` held was released by
  // OvkConvRun or OvkConvClose, so it is not looked at.
  converter->impl = nullptr;
  if (target == nullptr) return -1;
  auto* impl = new (std::nothrow) ConverterImpl();
  if (impl == nullptr) return -1;
  if (!resolve_target_charset(target_charset, target->byte_order == 1, &impl->target)) {
    delete impl;
    return -1;
  }
  impl->start_of_output = target->start_of_output == 1;
  const uint16_t asked = target->replacement[0];
  if (asked != 0 && (asked < 0xD800 || asked > 0xDFFF)) impl->replacement = asked;
  converter->impl = impl;
  return 0;
}

int OvkConvSource(OvkConverter* converter, const OvkSourceDesc* /*source*/, const char* source_charset) {
  if (converter == nullptr || converter->impl == nullptr) return -1;
  ConverterImpl* impl = impl_of(converter);
  if (!resolve_source_charset(source_charset, &impl->source)) return -1;
  impl->has_source = true;
  return 0;
}

int OvkConvRun(OvkConverter* converter) {
  if (converter == nullptr || converter->impl == nullptr) return -1;
  converter->output_length = 0;
  ConverterImpl* impl = impl_of(converter);
  const long length = checked_input(converter, impl);
  if (length < 0) return -1;
  IconvLease decode(impl->source.iconv_name.c_str(), kPivot);
  IconvLease encode(kPivot, impl->target.iconv_name.c_str());
  if (!decode.ok() || !encode.ok()) return -1;
  if (!convert_unit(converter, *impl, impl->start_of_output, source_byte_table(*impl), decode.get(), encode.get(),
                    static_cast<size_t>(length)))
    return -1;
  release(converter);
  return 0;
}

int OvkConvRunKeep(OvkConverter* converter, int start_of_output) {
  if (converter == nullptr || converter->impl == nullptr) return -1;
  converter->output_length = 0;
  ConverterImpl* impl = impl_of(converter);
  const long length = checked_input(converter, impl);
  if (length < 0) return -1;
  if (impl->decode == nullptr) {
    // The first run: the descriptors and the byte table are taken once, for every later run.
    impl->decode = std::make_unique<IconvLease>(impl->source.iconv_name.c_str(), kPivot);
    impl->encode = std::make_unique<IconvLease>(kPivot, impl->target.iconv_name.c_str());
    impl->byte_table = source_byte_table(*impl);
  } else if (impl->dirty) {
    iconv(impl->decode->get(), nullptr, nullptr, nullptr, nullptr);
    iconv(impl->encode->get(), nullptr, nullptr, nullptr, nullptr);
  }
  if (!impl->decode->ok() || !impl->encode->ok()) return -1;
  impl->dirty = true;
  if (!convert_unit(converter, *impl, start_of_output != 0, impl->byte_table, impl->decode->get(),
                    impl->encode->get(), static_cast<size_t>(length)))
    return -1;
  impl->dirty = false;
  return 0;
}

int OvkConvRunPieces(OvkConverter* converter, const int32_t* piece_ends, int32_t pieces, int32_t* output_ends) {
  if (converter == nullptr || converter->impl == nullptr) return -1;
  converter->output_length = 0;
  ConverterImpl* impl = impl_of(converter);
  if (!impl->has_source || converter->output_capacity < 0 || converter->input_length < 0) return -1;
  if (converter->output == nullptr && converter->output_capacity > 0) return -1;
  if (pieces < 0 || (pieces > 0 && (piece_ends == nullptr || output_ends == nullptr))) return -1;
  int32_t begin = converter->input_position;
  if (begin < 0 || begin > converter->input_length) return -1;
  if (converter->input == nullptr && converter->input_length > begin) return -1;
  // Every piece lies inside the input, in order, and the last one ends with it.
  int32_t previous = begin;
  for (int32_t i = 0; i < pieces; ++i) {
    if (piece_ends[i] < previous || piece_ends[i] > converter->input_length) return -1;
    previous = piece_ends[i];
  }
  if (previous != converter->input_length) return -1;

  char* out = converter->output;
  size_t room = static_cast<size_t>(converter->output_capacity);
  if (impl->start_of_output && impl->target.byte_order_mark && !write_byte_order_mark(impl->target, &out, &room))
    return -1;

  IconvLease decode(impl->source.iconv_name.c_str(), kPivot);
  IconvLease encode(kPivot, impl->target.iconv_name.c_str());
  if (!decode.ok() || !encode.ok()) return -1;
  // Each run ends with both converters back in their initial state, as a fresh lease starts.
  UnitConversion unit(*impl, source_byte_table(*impl), decode.get(), encode.get(), out, room);
  for (int32_t i = 0; i < pieces; ++i) {
    const size_t length = static_cast<size_t>(piece_ends[i] - begin);
    if (!unit.run(length > 0 ? converter->input + begin : "", length)) return -1;
    output_ends[i] = static_cast<int32_t>(unit.end() - converter->output);
    begin = piece_ends[i];
  }
  converter->output_length = static_cast<int32_t>(unit.end() - converter->output);
  release(converter);
  return 0;
}

void OvkConvClose(OvkConverter* converter) {
  if (converter != nullptr) release(converter);
}

}  // extern "C"
