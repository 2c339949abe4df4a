#pragma once
// One text per code page, as its bytes in that page and as UTF-8, for the table-driven code-page
// tests of the DXF and DWG readers. The byte forms were made with the Windows, DOS, ISO and Mac
// tables of the pages (Python's codecs, checked against the C library's iconv).
#include <cstdint>
#include <string>

namespace vx::test {

struct CodePageSample {
  const char* page;     // the $DWGCODEPAGE name
  uint16_t dwg_index;   // the DWG file header's index of the page
  const char* native;   // the output charset name of the page itself
  const char* bytes;    // the text in the page
  const char* utf8;     // the same text in UTF-8
};

inline constexpr CodePageSample kCodePageSamples[] = {
    {"ANSI_1250", 28, "CP1250", "V\xFDkres: p\xF9" "dorys \xA3ukasz \xAF\xF3\xB3\xE6",
     "V\xC3\xBDkres: p\xC5\xAF" "dorys \xC5\x81ukasz \xC5\xBB\xC3\xB3\xC5\x82\xC4\x87"},
    {"ANSI_1251", 29, "CP1251", "\xD7\xE5\xF0\xF2\xB8\xE6: \xEF\xEB\xE0\xED \xFD\xF2\xE0\xE6\xE0",
     "\xD0\xA7\xD0\xB5\xD1\x80\xD1\x82\xD1\x91\xD0\xB6: \xD0\xBF\xD0\xBB\xD0\xB0\xD0\xBD "
     "\xD1\x8D\xD1\x82\xD0\xB0\xD0\xB6\xD0\xB0"},
    // The signs of 0x80-0x9F that ISO-8859-1 lacks.
    {"ANSI_1252", 30, "CP1252", "Price 20 \x80 \x96 \x93quoted\x94 \x8Cuvre\x99 \x8A \x9E",
     "Price 20 \xE2\x82\xAC \xE2\x80\x93 \xE2\x80\x9Cquoted\xE2\x80\x9D \xC5\x92uvre\xE2\x84\xA2 \xC5\xA0 \xC5\xBE"},
    {"ANSI_1253", 32, "CP1253", "\xD3\xF7\xDD\xE4\xE9\xEF: \xEA\xDC\xF4\xEF\xF8\xE7 \xEF\xF1\xFC\xF6\xEF\xF5",
     "\xCE\xA3\xCF\x87\xCE\xAD\xCE\xB4\xCE\xB9\xCE\xBF: \xCE\xBA\xCE\xAC\xCF\x84\xCE\xBF\xCF\x88\xCE\xB7 "
     "\xCE\xBF\xCF\x81\xCF\x8C\xCF\x86\xCE\xBF\xCF\x85"},
    {"ANSI_1254", 33, "CP1254", "\xC7izim: kat plan\xFD \xF0\xFC\xFE\xDD",
     "\xC3\x87izim: kat plan\xC4\xB1 \xC4\x9F\xC3\xBC\xC5\x9F\xC4\xB0"},
    {"ANSI_1255", 34, "CP1255", "\xFA\xE5\xEB\xF0\xE9\xFA \xF7\xE5\xEE\xE4",
     "\xD7\xAA\xD7\x95\xD7\x9B\xD7\xA0\xD7\x99\xD7\xAA \xD7\xA7\xD7\x95\xD7\x9E\xD7\x94"},
    {"ANSI_1256", 35, "CP1256", "\xE3\xCE\xD8\xD8 \xC7\xE1\xD8\xC7\xC8\xDE",
     "\xD9\x85\xD8\xAE\xD8\xB7\xD8\xB7 \xD8\xA7\xD9\x84\xD8\xB7\xD8\xA7\xD8\xA8\xD9\x82"},
    {"ANSI_1257", 36, "CP1257", "Br\xEB\xFEinys: auk\xF0to planas", "Br\xC4\x97\xC5\xBEinys: auk\xC5\xA1to planas"},
    {"ANSI_874", 37, "CP874", "\xE1\xBA\xBA\xE1\xBB\xC5\xB9 \xAA\xD1\xE9\xB9",
     "\xE0\xB9\x81\xE0\xB8\x9A\xE0\xB8\x9A\xE0\xB9\x81\xE0\xB8\x9B\xE0\xB8\xA5\xE0\xB8\x99 "
     "\xE0\xB8\x8A\xE0\xB8\xB1\xE0\xB9\x89\xE0\xB8\x99"},
    {"ANSI_1258", 44, "CP1258", "\xD0\xE3ng \xF5\xFD", "\xC4\x90\xC4\x83ng \xC6\xA1\xC6\xB0"},
    {"DOS866", 27, "CP866", "\x97\xA5\xE0\xE2\xF1\xA6", "\xD0\xA7\xD0\xB5\xD1\x80\xD1\x82\xD1\x91\xD0\xB6"},
    {"DOS437", 11, "CP437", "na\x8Bve \xAB \xF8", "na\xC3\xAFve \xC2\xBD \xC2\xB0"},
    {"DOS850", 12, "CP850", "Stra\xE1" "e \x9Dre", "Stra\xC3\x9F" "e \xC3\x98re"},
    {"DOS852", 13, "CP852", "\x9D\xA2" "d\xAB", "\xC5\x81\xC3\xB3" "d\xC5\xBA"},
    {"DOS857", 15, "CP857", "I\x9F\x8Dk", "I\xC5\x9F\xC4\xB1k"},
    {"DOS869", 21, "CP869", "\xCF\xF4\x9D\xDD\xE3\xE9", "\xCE\xA3\xCF\x87\xCE\xAD\xCE\xB4\xCE\xB9\xCE\xBF"},
    {"ISO8859-2", 3, "ISO-8859-2", "\xA3\xF3" "d\xBC", "\xC5\x81\xC3\xB3" "d\xC5\xBA"},
    {"ISO8859-5", 6, "ISO-8859-5", "\xC7\xD5\xE0\xE2\xF1\xD6", "\xD0\xA7\xD0\xB5\xD1\x80\xD1\x82\xD1\x91\xD0\xB6"},
    {"ISO8859-7", 8, "ISO-8859-7", "\xD3\xF7\xDD\xE4\xE9\xEF", "\xCE\xA3\xCF\x87\xCE\xAD\xCE\xB4\xCE\xB9\xCE\xBF"},
    {"MACINTOSH", 23, "MACINTOSH", "caf\x8E \xB0 \xB9", "caf\xC3\xA9 \xE2\x88\x9E \xCF\x80"},
    // The two-byte pages keep working: "図面", "图纸", "圖紙", "도면".
    {"ANSI_932", 38, "WINDOWS31J", "\x90\x7D\x96\xCA", "\xE5\x9B\xB3\xE9\x9D\xA2"},
    {"ANSI_936", 39, "ChineseGBK", "\xCD\xBC\xD6\xBD", "\xE5\x9B\xBE\xE7\xBA\xB8"},
    {"ANSI_950", 41, "ChineseBIG5", "\xB9\xCF\xAF\xC8", "\xE5\x9C\x96\xE7\xB4\x99"},
    {"ANSI_949", 40, "KoreanKSC", "\xB5\xB5\xB8\xE9", "\xEB\x8F\x84\xEB\xA9\xB4"},
};

// The UTF-16 little-endian form of a UTF-8 text (BMP characters only).
inline std::string utf16le_of(const std::string& utf8) {
  std::string out;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.c_str());
  while (*p) {
    char16_t u;
    if (*p < 0x80) u = *p++;
    else if ((*p & 0xE0) == 0xC0) u = static_cast<char16_t>(((p[0] & 0x1F) << 6) | (p[1] & 0x3F)), p += 2;
    else u = static_cast<char16_t>(((p[0] & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F)), p += 3;
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>(u >> 8));
  }
  return out;
}

// A UTF-16 output without its little-endian byte-order mark.
inline std::string without_bom(std::string text) {
  if (text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0xFF && static_cast<unsigned char>(text[1]) == 0xFE)
    text.erase(0, 2);
  return text;
}

}  // namespace vx::test
