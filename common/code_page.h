#pragma once
// Code pages of a drawing's 8-bit text (C++ only). A DWG file header names its page by an index
// (the 16-bit value at byte 0x13 of drawings up to the 2004 format); a DXF drawing by the name in
// its $DWGCODEPAGE header variable. This table is the one place that turns either into the charset
// the runtime converter reads the text in, and into the LanguageCode of the contract.
//
// A name or index taken from a file only ever selects a row of this table: nothing read from a
// drawing is handed to the converter. Whatever the table does not know falls back to the page of
// the caller's language (Western: code page 1252).
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "common/contract.h"

namespace vx {

struct CodePage {
  uint16_t dwg_index;    // index of the page in the DWG file header's code-page table
  const char* name;      // the $DWGCODEPAGE spelling of the page
  const char* charset;   // the runtime converter's name for it
  uint16_t language;     // OVK_LANG_*: the family of the page (two-byte characters or not)

  // Two-byte characters (the CJK pages).
  bool multibyte() const { return language != OVK_LANG_WESTERN; }
};

// The DWG code-page index table of the published format description (indices 0 "undefined" and
// 43 "ANSI_1200", UTF-16, declare no 8-bit page). A declared ASCII page is read as code page 1252,
// its superset, so that stray bytes above 0x7F still come out as characters.
inline constexpr CodePage kCodePages[] = {
    {1, "ASCII", "CP1252", OVK_LANG_WESTERN},
    {2, "ISO8859-1", "ISO-8859-1", OVK_LANG_WESTERN},
    {3, "ISO8859-2", "ISO-8859-2", OVK_LANG_WESTERN},
    {4, "ISO8859-3", "ISO-8859-3", OVK_LANG_WESTERN},
    {5, "ISO8859-4", "ISO-8859-4", OVK_LANG_WESTERN},
    {6, "ISO8859-5", "ISO-8859-5", OVK_LANG_WESTERN},
    {7, "ISO8859-6", "ISO-8859-6", OVK_LANG_WESTERN},
    {8, "ISO8859-7", "ISO-8859-7", OVK_LANG_WESTERN},
    {9, "ISO8859-8", "ISO-8859-8", OVK_LANG_WESTERN},
    {10, "ISO8859-9", "ISO-8859-9", OVK_LANG_WESTERN},
    {11, "DOS437", "CP437", OVK_LANG_WESTERN},
    {12, "DOS850", "CP850", OVK_LANG_WESTERN},
    {13, "DOS852", "CP852", OVK_LANG_WESTERN},
    {14, "DOS855", "CP855", OVK_LANG_WESTERN},
    {15, "DOS857", "CP857", OVK_LANG_WESTERN},
    {16, "DOS860", "CP860", OVK_LANG_WESTERN},
    {17, "DOS861", "CP861", OVK_LANG_WESTERN},
    {18, "DOS863", "CP863", OVK_LANG_WESTERN},
    {19, "DOS864", "CP864", OVK_LANG_WESTERN},
    {20, "DOS865", "CP865", OVK_LANG_WESTERN},
    {21, "DOS869", "CP869", OVK_LANG_WESTERN},
    {22, "DOS932", "WINDOWS31J", OVK_LANG_JAPANESE},
    {23, "MACINTOSH", "MACINTOSH", OVK_LANG_WESTERN},
    {24, "BIG5", "ChineseBIG5", OVK_LANG_TRADITIONAL_CHINESE},
    {25, "KSC5601", "KoreanKSC", OVK_LANG_KOREAN},
    {26, "JOHAB", "JOHAB", OVK_LANG_KOREAN},
    {27, "DOS866", "CP866", OVK_LANG_WESTERN},
    {28, "ANSI_1250", "CP1250", OVK_LANG_WESTERN},
    {29, "ANSI_1251", "CP1251", OVK_LANG_WESTERN},
    {30, "ANSI_1252", "CP1252", OVK_LANG_WESTERN},
    {31, "GB2312", "ChineseGBK", OVK_LANG_SIMPLIFIED_CHINESE},
    {32, "ANSI_1253", "CP1253", OVK_LANG_WESTERN},
    {33, "ANSI_1254", "CP1254", OVK_LANG_WESTERN},
    {34, "ANSI_1255", "CP1255", OVK_LANG_WESTERN},
    {35, "ANSI_1256", "CP1256", OVK_LANG_WESTERN},
    {36, "ANSI_1257", "CP1257", OVK_LANG_WESTERN},
    {37, "ANSI_874", "CP874", OVK_LANG_WESTERN},
    {38, "ANSI_932", "WINDOWS31J", OVK_LANG_JAPANESE},
    {39, "ANSI_936", "ChineseGBK", OVK_LANG_SIMPLIFIED_CHINESE},
    {40, "ANSI_949", "KoreanKSC", OVK_LANG_KOREAN},
    {41, "ANSI_950", "ChineseBIG5", OVK_LANG_TRADITIONAL_CHINESE},
    {42, "ANSI_1361", "JOHAB", OVK_LANG_KOREAN},
    {44, "ANSI_1258", "CP1258", OVK_LANG_WESTERN},
};

namespace code_page_detail {

inline char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

inline bool same_upper(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

inline bool starts_upper(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && same_upper(text.substr(0, prefix.size()), prefix);
}

inline std::string_view trim(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// A number of one to five decimal digits that makes up the whole text, or -1.
inline int whole_number(std::string_view text) {
  if (text.empty() || text.size() > 5) return -1;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

inline const CodePage* by_name(std::string_view name) {
  for (const CodePage& page : kCodePages)
    if (same_upper(page.name, name)) return &page;
  return nullptr;
}

// The row of an "ANSI_<n>" or "DOS<n>" page number.
inline const CodePage* numbered(bool ansi, int number) {
  if (number < 0) return nullptr;
  for (const CodePage& page : kCodePages) {
    std::string_view n = page.name;
    std::string_view prefix = ansi ? "ANSI_" : "DOS";
    if (!starts_upper(n, prefix)) continue;
    if (whole_number(n.substr(prefix.size())) == number) return &page;
  }
  return nullptr;
}

}  // namespace code_page_detail

// The page of a DWG file header's code-page index; null for an index that names no 8-bit page.
inline const CodePage* code_page_of_dwg_index(uint32_t index) {
  for (const CodePage& page : kCodePages)
    if (page.dwg_index == index) return &page;
  return nullptr;
}

// The page of a $DWGCODEPAGE value; null for an empty or unknown name. Case and surrounding blanks
// do not matter, and the spellings other writers use are understood: "ANSI_1251", "ansi_1251",
// "ANSI-1251", "CP1251", "WINDOWS-1251", "1251"; "DOS866", "CP866", "IBM866"; "ISO8859-5",
// "ISO-8859-5", "ISO_8859-5", "8859-5"; "MACINTOSH", "MAC-ROMAN", "MACROMAN"; "KSC5601",
// "CP949"; "BIG5", "GB2312", "JOHAB".
inline const CodePage* code_page_of_dxf_name(std::string_view value) {
  using namespace code_page_detail;
  std::string_view name = trim(value);
  if (name.empty() || name.size() > 32) return nullptr;
  if (const CodePage* page = by_name(name)) return page;
  if (same_upper(name, "MAC-ROMAN") || same_upper(name, "MAC_ROMAN") || same_upper(name, "MACROMAN") ||
      same_upper(name, "MAC"))
    return by_name("MACINTOSH");
  if (same_upper(name, "US-ASCII")) return by_name("ASCII");
  if (same_upper(name, "KS_C_5601-1987") || same_upper(name, "KSC_5601")) return by_name("KSC5601");
  for (std::string_view iso : {"ISO8859-", "ISO-8859-", "ISO_8859-", "ISO8859_", "ISO_8859_", "8859-", "8859_"}) {
    if (!starts_upper(name, iso)) continue;
    const int part = whole_number(name.substr(iso.size()));
    if (part >= 1 && part <= 9) return code_page_of_dwg_index(static_cast<uint32_t>(1 + part));
    return nullptr;
  }
  for (std::string_view ansi : {"ANSI_", "ANSI-", "ANSI", "WINDOWS-", "WINDOWS_", "CP"}) {
    if (!starts_upper(name, ansi)) continue;
    const int number = whole_number(name.substr(ansi.size()));
    if (const CodePage* page = numbered(true, number)) return page;
    if (ansi == "CP") return numbered(false, number);
    return nullptr;
  }
  for (std::string_view dos : {"DOS-", "IBM-", "DOS", "IBM"}) {
    if (!starts_upper(name, dos)) continue;
    return numbered(false, whole_number(name.substr(dos.size())));
  }
  if (const int number = whole_number(name); number >= 0) {
    if (const CodePage* page = numbered(true, number)) return page;
    return numbered(false, number);
  }
  return nullptr;
}

// The page assumed for a drawing that declares none (or one this table does not know): the page
// of the caller's language; Western and anything unknown: code page 1252.
inline const CodePage& code_page_of_language(uint16_t language) {
  const char* name = "ANSI_1252";
  switch (language) {
    case OVK_LANG_JAPANESE: name = "ANSI_932"; break;
    case OVK_LANG_SIMPLIFIED_CHINESE: name = "ANSI_936"; break;
    case OVK_LANG_TRADITIONAL_CHINESE: name = "ANSI_950"; break;
    case OVK_LANG_KOREAN: name = "ANSI_949"; break;
    default: break;
  }
  return *code_page_detail::by_name(name);
}

// The page a drawing's 8-bit text is read in: the one it declares, else that of the language.
inline const CodePage& drawing_code_page(const CodePage* declared, uint16_t language) {
  return declared != nullptr ? *declared : code_page_of_language(language);
}

}  // namespace vx
