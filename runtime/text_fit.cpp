// How much of a converted text fits in the room left without cutting a character of the target
// encoding in half. For ISO-2022 encodings the cut must also fall where the shift state is the
// initial one, so that the file still ends clean; that may leave a few bytes of room unused.
#include <cerrno>

#include "common/ovkbase.h"
#include "runtime/charset_table.h"
#include "runtime/iconv_pool.h"

namespace vx::runtime {
namespace {

using Bytes = const unsigned char*;

// Width of the character starting at text[i] in a multi-byte family.
size_t char_width(CharFamily family, Bytes text, size_t i, size_t length) {
  const unsigned char b = text[i];
  switch (family) {
    case CharFamily::shift_jis:
      return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC) ? 2 : 1;
    case CharFamily::double_byte:
      return b >= 0x81 && b <= 0xFE ? 2 : 1;
    case CharFamily::gb18030:
      if (b < 0x81 || b > 0xFE) return 1;
      return i + 1 < length && text[i + 1] >= 0x30 && text[i + 1] <= 0x39 ? 4 : 2;
    case CharFamily::euc_jp:
      if (b == 0x8F) return 3;
      return b == 0x8E || (b >= 0xA1 && b <= 0xFE) ? 2 : 1;
    default:
      return 1;
  }
}

size_t fit_by_width(CharFamily family, Bytes text, size_t length, size_t room) {
  size_t i = 0;
  while (i < length) {
    const size_t w = char_width(family, text, i, length);
    if (i + w > room) break;
    i += w;
  }
  return i;
}

size_t fit_utf8(Bytes text, size_t room) {
  size_t n = room;  // room < length here, so text[n] exists
  while (n > 0 && (text[n] & 0xC0) == 0x80) --n;
  return n;
}

size_t fit_utf16(Bytes text, size_t room, bool big_endian) {
  size_t n = room & ~size_t{1};
  if (n >= 2) {
    const unsigned unit = big_endian ? (text[n - 2] << 8 | text[n - 1]) : (text[n - 1] << 8 | text[n - 2]);
    if (unit >= 0xD800 && unit <= 0xDBFF) n -= 2;  // the first half of a surrogate pair
  }
  return n;
}

// Walks ISO-2022 text: escape sequences switch character sets; the cut is allowed only after a
// whole character or escape sequence that leaves the stream in ASCII, the initial state.
size_t fit_iso2022(Bytes text, size_t length, size_t room) {
  constexpr unsigned char kEsc = 0x1B;
  size_t i = 0;
  size_t best = 0;
  bool initial = true;
  size_t width = 1;  // bytes per character in the current set
  while (i < length) {
    size_t step;
    if (text[i] == kEsc) {
      if (i + 2 >= length) break;
      const unsigned char a = text[i + 1];
      const unsigned char b = text[i + 2];
      if (a == '(' ) {  // a one-byte set: ASCII is the initial state
        step = 3;
        width = 1;
        initial = b == 'B';
      } else if (a == '$' && (b == '@' || b == 'A' || b == 'B')) {
        step = 3;
        width = 2;
        initial = false;
      } else if (a == '$' && b == '(' && i + 3 < length) {
        step = 4;
        width = 2;
        initial = false;
      } else {
        break;  // an escape this walk does not know: cut before it
      }
    } else if (text[i] == 0x0A || text[i] == 0x0D) {
      step = 1;  // line ends are always single bytes
    } else {
      step = width;
    }
    if (i + step > length || i + step > room) break;
    i += step;
    if (initial) best = i;
  }
  return best;
}

// Any other encoding: decode one character at a time and remember where each one ended.
size_t fit_by_decoding(const Charset& charset, const char* text, size_t length, size_t room) {
  IconvLease lease(charset.iconv_name.c_str(), kPivot);
  if (!lease.ok()) return 0;
  char* in = const_cast<char*>(text);
  size_t left = length;
  size_t best = 0;
  while (left > 0) {
    char one[4];
    char* out = one;
    size_t out_left = sizeof(one);
    const size_t rc = iconv(lease.get(), &in, &left, &out, &out_left);
    if (rc == static_cast<size_t>(-1) && errno != E2BIG) break;
    if (out_left == sizeof(one) && rc == static_cast<size_t>(-1)) break;  // no progress
    const size_t done = length - left;
    if (done > room) break;
    best = done;
    if (rc != static_cast<size_t>(-1)) break;
  }
  return best;
}

}  // namespace
}  // namespace vx::runtime

using namespace vx::runtime;

extern "C" int OvkTextFit(const char* text, int length, int room, const ExtractOptions* options) {
  if (text == nullptr || length <= 0 || room <= 0) return 0;
  if (room >= length) return length;
  const auto n = static_cast<size_t>(length);
  const auto r = static_cast<size_t>(room);
  const auto* bytes = reinterpret_cast<Bytes>(text);
  Charset target;
  char name[256] = {};
  bool big_endian = false;
  if (options != nullptr) {
    for (size_t i = 0; i + 1 < sizeof(name) && options->target_charset[i] != '\0'; ++i) name[i] = options->target_charset[i];
    big_endian = options->byte_order == 1;
  }
  if (!resolve_target_charset(name, big_endian, &target)) return room;
  switch (target.family) {
    case CharFamily::single_byte:
      return room;
    case CharFamily::utf8:
      return static_cast<int>(fit_utf8(bytes, r));
    case CharFamily::utf16:
      return static_cast<int>(fit_utf16(bytes, r, target.big_endian));
    case CharFamily::ucs2:
      return static_cast<int>(r & ~size_t{1});
    case CharFamily::ucs4:
      return static_cast<int>(r & ~size_t{3});
    case CharFamily::shift_jis:
    case CharFamily::double_byte:
    case CharFamily::gb18030:
    case CharFamily::euc_jp:
      return static_cast<int>(fit_by_width(target.family, bytes, n, r));
    case CharFamily::iso2022:
      return static_cast<int>(fit_iso2022(bytes, n, r));
    case CharFamily::other:
      break;
  }
  return static_cast<int>(fit_by_decoding(target, text, n, r));
}
