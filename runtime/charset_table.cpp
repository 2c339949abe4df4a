/*
 * Maps charset names to iconv encoding names, together with a character family, a byte order and a
 * byte-order-mark flag, through a fixed table whose row index becomes the charset code. A table
 * name is found by a case-insensitive linear search; any other name is handed to iconv unchanged
 * and gets kPlainCharsetCode. Every result must open against the UCS-4LE pivot through the
 * descriptor pool before it is returned, and successful resolutions are kept in a short per-thread
 * list so that repeated lookups of the same name skip both the search and the open check.
 * family_of_code reads the family back from a code.
 */
#include "runtime/charset_table.h"

#include <strings.h>

#include <cstring>
#include <iterator>
#include <vector>

#include "runtime/iconv_pool.h"

namespace vx::runtime {
namespace {

// One table entry; its position in kRows is the code handed out, so inserting or moving a row
// changes the codes of every later row.
struct Row {
  const char* name;
  const char* iconv_be;  // 16/32-bit forms: big-endian encoding; otherwise the encoding
  const char* iconv_le;  // 16/32-bit forms: little-endian encoding; otherwise the same
  CharFamily family;
  // In the shown table this is set only on rows whose big- and little-endian encodings differ,
  // that is, where the byte order is chosen by the request.
  bool byte_order_mark;
};

// The names of the batch program first, then common spellings a caller may pass directly.
// Drawings written on Japanese Windows hold code page 932 text, so every Shift_JIS name without a
// year maps to CP932 (NEC and IBM extensions, the Windows mapping of the wave dash); Big5 and
// Korean text likewise come from code pages 950 and 949.
constexpr Row kRows[] = {
    {"ISO-10646-UCS-2", "UCS-2BE", "UCS-2LE", CharFamily::ucs2, true},
    {"ISO-10646-UCS-4", "UCS-4BE", "UCS-4LE", CharFamily::ucs4, true},
    {"UTF-8", "UTF-8", "UTF-8", CharFamily::utf8, false},
    {"UTF-16", "UTF-16BE", "UTF-16LE", CharFamily::utf16, true},
    {"ChineseGBK", "GBK", "GBK", CharFamily::double_byte, false},
    {"GB18030", "GB18030", "GB18030", CharFamily::gb18030, false},
    {"ChineseBIG5", "CP950", "CP950", CharFamily::double_byte, false},
    {"EUC-JP", "EUC-JP", "EUC-JP", CharFamily::euc_jp, false},
    {"EUC-JP-FIX", "EUC-JP-MS", "EUC-JP-MS", CharFamily::euc_jp, false},
    {"WINDOWS31J", "CP932", "CP932", CharFamily::shift_jis, false},
    {"ISO-2022-JP", "ISO-2022-JP", "ISO-2022-JP", CharFamily::iso2022, false},
    {"Shift_JIS", "CP932", "CP932", CharFamily::shift_jis, false},
    {"Shift_JIS-2004", "SHIFT_JISX0213", "SHIFT_JISX0213", CharFamily::shift_jis, false},
    {"ISO-2022-JP-2004", "ISO-2022-JP-3", "ISO-2022-JP-3", CharFamily::iso2022, false},
    {"EUC-JIS-2004", "EUC-JISX0213", "EUC-JISX0213", CharFamily::euc_jp, false},
    {"ISO-8859-1", "ISO-8859-1", "ISO-8859-1", CharFamily::single_byte, false},
    {"KoreanKSC", "CP949", "CP949", CharFamily::double_byte, false},
    // Plain spellings.
    {"UTF8", "UTF-8", "UTF-8", CharFamily::utf8, false},
    {"UCS-2", "UCS-2BE", "UCS-2LE", CharFamily::ucs2, true},
    {"UCS-4", "UCS-4BE", "UCS-4LE", CharFamily::ucs4, true},
    {"UTF-32", "UTF-32BE", "UTF-32LE", CharFamily::ucs4, true},
    {"UTF-16LE", "UTF-16LE", "UTF-16LE", CharFamily::utf16, false},
    {"UTF-16BE", "UTF-16BE", "UTF-16BE", CharFamily::utf16, false},
    {"UCS-2LE", "UCS-2LE", "UCS-2LE", CharFamily::ucs2, false},
    {"UCS-2BE", "UCS-2BE", "UCS-2BE", CharFamily::ucs2, false},
    {"UCS-4LE", "UCS-4LE", "UCS-4LE", CharFamily::ucs4, false},
    {"UCS-4BE", "UCS-4BE", "UCS-4BE", CharFamily::ucs4, false},
    {"UTF-32LE", "UTF-32LE", "UTF-32LE", CharFamily::ucs4, false},
    {"UTF-32BE", "UTF-32BE", "UTF-32BE", CharFamily::ucs4, false},
    {"CP932", "CP932", "CP932", CharFamily::shift_jis, false},
    {"WINDOWS-31J", "CP932", "CP932", CharFamily::shift_jis, false},
    {"MS932", "CP932", "CP932", CharFamily::shift_jis, false},
    {"SJIS", "SJIS", "SJIS", CharFamily::shift_jis, false},
    {"SHIFT_JISX0213", "SHIFT_JISX0213", "SHIFT_JISX0213", CharFamily::shift_jis, false},
    {"GBK", "GBK", "GBK", CharFamily::double_byte, false},
    {"CP936", "CP936", "CP936", CharFamily::double_byte, false},
    {"BIG5", "BIG5", "BIG5", CharFamily::double_byte, false},
    {"CP950", "CP950", "CP950", CharFamily::double_byte, false},
    {"CP949", "CP949", "CP949", CharFamily::double_byte, false},
    {"UHC", "UHC", "UHC", CharFamily::double_byte, false},
    {"EUC-KR", "EUC-KR", "EUC-KR", CharFamily::double_byte, false},
    {"GB2312", "EUC-CN", "EUC-CN", CharFamily::double_byte, false},
    {"EUC-CN", "EUC-CN", "EUC-CN", CharFamily::double_byte, false},
    {"EUC-JP-MS", "EUC-JP-MS", "EUC-JP-MS", CharFamily::euc_jp, false},
    {"EUC-JISX0213", "EUC-JISX0213", "EUC-JISX0213", CharFamily::euc_jp, false},
    {"ISO-2022-JP-3", "ISO-2022-JP-3", "ISO-2022-JP-3", CharFamily::iso2022, false},
    {"US-ASCII", "US-ASCII", "US-ASCII", CharFamily::single_byte, false},
    {"ASCII", "US-ASCII", "US-ASCII", CharFamily::single_byte, false},
    {"LATIN1", "ISO-8859-1", "ISO-8859-1", CharFamily::single_byte, false},
    // The 8-bit code pages of drawings (common/code_page.h names them here), usable as targets too.
    {"CP1250", "CP1250", "CP1250", CharFamily::single_byte, false},
    {"CP1251", "CP1251", "CP1251", CharFamily::single_byte, false},
    {"CP1252", "CP1252", "CP1252", CharFamily::single_byte, false},
    {"CP1253", "CP1253", "CP1253", CharFamily::single_byte, false},
    {"CP1254", "CP1254", "CP1254", CharFamily::single_byte, false},
    {"CP1255", "CP1255", "CP1255", CharFamily::single_byte, false},
    {"CP1256", "CP1256", "CP1256", CharFamily::single_byte, false},
    {"CP1257", "CP1257", "CP1257", CharFamily::single_byte, false},
    {"CP1258", "CP1258", "CP1258", CharFamily::single_byte, false},
    {"CP874", "CP874", "CP874", CharFamily::single_byte, false},
    {"CP437", "CP437", "CP437", CharFamily::single_byte, false},
    {"CP850", "CP850", "CP850", CharFamily::single_byte, false},
    {"CP852", "CP852", "CP852", CharFamily::single_byte, false},
    {"CP855", "CP855", "CP855", CharFamily::single_byte, false},
    {"CP857", "CP857", "CP857", CharFamily::single_byte, false},
    {"CP860", "CP860", "CP860", CharFamily::single_byte, false},
    {"CP861", "CP861", "CP861", CharFamily::single_byte, false},
    {"CP863", "CP863", "CP863", CharFamily::single_byte, false},
    {"CP864", "CP864", "CP864", CharFamily::single_byte, false},
    {"CP865", "CP865", "CP865", CharFamily::single_byte, false},
    {"CP866", "CP866", "CP866", CharFamily::single_byte, false},
    {"CP869", "CP869", "CP869", CharFamily::single_byte, false},
    {"ISO-8859-2", "ISO-8859-2", "ISO-8859-2", CharFamily::single_byte, false},
    {"ISO-8859-3", "ISO-8859-3", "ISO-8859-3", CharFamily::single_byte, false},
    {"ISO-8859-4", "ISO-8859-4", "ISO-8859-4", CharFamily::single_byte, false},
    {"ISO-8859-5", "ISO-8859-5", "ISO-8859-5", CharFamily::single_byte, false},
    {"ISO-8859-6", "ISO-8859-6", "ISO-8859-6", CharFamily::single_byte, false},
    {"ISO-8859-7", "ISO-8859-7", "ISO-8859-7", CharFamily::single_byte, false},
    {"ISO-8859-8", "ISO-8859-8", "ISO-8859-8", CharFamily::single_byte, false},
    {"ISO-8859-9", "ISO-8859-9", "ISO-8859-9", CharFamily::single_byte, false},
    {"MACINTOSH", "MACINTOSH", "MACINTOSH", CharFamily::single_byte, false},
    {"JOHAB", "JOHAB", "JOHAB", CharFamily::double_byte, false},
};

constexpr int kRowCount = static_cast<int>(std::size(kRows));

// First case-insensitive match wins, or -1; e.g. "shift_jis" matches the "Shift_JIS" row at index
// 11.
int find_row(const char* name) {
  for (int i = 0; i < kRowCount; ++i)
    if (::strcasecmp(kRows[i].name, name) == 0) return i;
  return -1;
}

// Used only for fixed forms, to read the byte order from the encoding name: "UTF-16BE" gives true,
// "UCS-2LE" and "CP932" give false.
bool ends_with_be(const char* name) {
  const size_t n = std::strlen(name);
  return n >= 2 && std::strcmp(name + n - 2, "BE") == 0;
}

// Rejects null, empty and names of 64 or more bytes before any table search, cache comparison or
// iconv call.
bool valid_name(const char* name) {
  return name != nullptr && name[0] != '\0' && std::strlen(name) < 64;
}

// Names resolved on this thread, newest last: a drawing converts thousands of units with the same
// pair of names, and the table search plus the iconv check would otherwise run for each one.
struct Resolved {
  // A copy, so the caller's buffer may change after the call; compared with exact case, so "utf-8"
  // and "UTF-8" take separate slots.
  std::string name;
  bool big_endian;
  bool as_target;
  Charset charset;
};
// When full, the oldest entry is dropped; a hit does not move its entry, so this is first-in
// first-out rather than least-recently-used.
constexpr size_t kResolvedLimit = 8;

// Declared ahead so that resolve can call it before its definition.
bool resolve_uncached(const char* name, bool big_endian, bool as_target, Charset* out);

// Returns false without writing out when the name is invalid, out is null, or the name does not
// resolve.
bool resolve(const char* name, bool big_endian, bool as_target, Charset* out) {
  if (!valid_name(name) || out == nullptr) return false;
  // One list per thread, so lookups need no lock and threads never see each other's entries.
  thread_local std::vector<Resolved> recent;
  for (const auto& r : recent) {
    // The key is the name plus both flags, since the same name can resolve differently by byte
    // order or direction.
    if (r.big_endian == big_endian && r.as_target == as_target && r.name == name) {
      *out = r.charset;
      return true;
    }
  }
  // Failures are not cached, so a name that does not open is searched and checked again on every
  // call.
  if (!resolve_uncached(name, big_endian, as_target, out)) return false;
  if (recent.size() >= kResolvedLimit) recent.erase(recent.begin());
  recent.push_back(Resolved{name, big_endian, as_target, *out});
  return true;
}

// Builds the result in a local and writes out only once the encoding has opened.
bool resolve_uncached(const char* name, bool big_endian, bool as_target, Charset* out) {
  const int row = find_row(name);
  Charset result;
  if (row >= 0) {
    const Row& r = kRows[row];
    // For fixed forms both fields hold the same name, so the request's byte order does not change
    // the encoding.
    result.iconv_name = big_endian ? r.iconv_be : r.iconv_le;
    result.family = r.family;
    result.byte_order_mark = r.byte_order_mark;
    // A form whose name fixes the byte order keeps it, whatever the request.
    const bool fixed_form = std::strcmp(r.iconv_be, r.iconv_le) == 0;
    // E.g. "UTF-16LE" asked for big-endian: fixed_form is true and ends_with_be("UTF-16LE") is
    // false, so big_endian stays false; "UTF-16" asked for big-endian gets "UTF-16BE" and true.
    result.big_endian = fixed_form ? ends_with_be(r.iconv_be) : big_endian;
    result.code = row;
  } else {
    // Family stays other, with no byte-order mark and little-endian, so callers find character
    // boundaries by decoding.
    result.iconv_name = name;
    result.code = kPlainCharsetCode;
  }
  // The encoding must exist in this C library; the check is cached by the descriptor pool.
  const bool opens = as_target ? iconv_pool_can_open(kPivot, result.iconv_name.c_str())
                               : iconv_pool_can_open(result.iconv_name.c_str(), kPivot);
  if (!opens) return false;
  *out = std::move(result);
  return true;
}

}  // namespace

// big_endian changes only rows with separate big- and little-endian encodings.
bool resolve_target_charset(const char* name, bool big_endian, Charset* out) {
  return resolve(name, big_endian, true, out);
}

// Always asks for little-endian, so a 16/32-bit source row such as "UTF-16" resolves to its LE
// encoding.
bool resolve_source_charset(const char* name, Charset* out) { return resolve(name, false, false, out); }

// kPlainCharsetCode (255) lies beyond the last row, so it gives other just as negative or unknown
// codes do.
CharFamily family_of_code(int code) {
  if (code >= 0 && code < kRowCount) return kRows[code].family;
  return CharFamily::other;
}

}  // namespace vx::runtime
