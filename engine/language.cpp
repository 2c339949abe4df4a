#include "engine/language.hpp"

#include <cstring>

namespace vx::engine {
namespace {

bool same_text(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

struct NamedLanguage {
  std::string_view name;
  uint16_t language;
};

// Double-byte code pages by the names drawings use for them; every other declared name is a
// single-byte (Western-style) code page.
constexpr NamedLanguage kDxfCodePages[] = {
    {"ANSI_932", OVK_LANG_JAPANESE},           {"DOS932", OVK_LANG_JAPANESE},
    {"CP932", OVK_LANG_JAPANESE},              {"ANSI_936", OVK_LANG_SIMPLIFIED_CHINESE},
    {"GB2312", OVK_LANG_SIMPLIFIED_CHINESE},   {"ANSI_950", OVK_LANG_TRADITIONAL_CHINESE},
    {"BIG5", OVK_LANG_TRADITIONAL_CHINESE},    {"ANSI_949", OVK_LANG_KOREAN},
    {"CP949", OVK_LANG_KOREAN},                {"ANSI_1361", OVK_LANG_KOREAN},
    {"JOHAB", OVK_LANG_KOREAN},                {"KSC5601", OVK_LANG_KOREAN},
};

constexpr NamedLanguage kOptionLanguages[] = {
    {"Japanese", OVK_LANG_JAPANESE},
    {"Simplified Chinese", OVK_LANG_SIMPLIFIED_CHINESE},
    {"Traditional Chinese", OVK_LANG_TRADITIONAL_CHINESE},
    {"Korean", OVK_LANG_KOREAN},
};

}  // namespace

uint16_t language_of_dwg_code_page(uint16_t code_page) {
  // Index numbers of the DWG code page table of the published format description:
  // 22 DOS932, 24 BIG5, 25 CP949, 26 JOHAB, 31 GB2312, 38 ANSI_932, 39 ANSI_936, 40 ANSI_949,
  // 41 ANSI_950, 42 ANSI_1361; 1..44 otherwise are single-byte pages (30 = ANSI_1252).
  // 0 and the "undefined" marker declare nothing.
  switch (code_page) {
    case 22:
    case 38:
      return OVK_LANG_JAPANESE;
    case 31:
    case 39:
      return OVK_LANG_SIMPLIFIED_CHINESE;
    case 24:
    case 41:
      return OVK_LANG_TRADITIONAL_CHINESE;
    case 25:
    case 26:
    case 40:
    case 42:
      return OVK_LANG_KOREAN;
    default:
      return (code_page >= 1 && code_page <= 44) ? OVK_LANG_WESTERN : 0;
  }
}

uint16_t language_of_dxf_code_page(std::string_view name) {
  name = trim(name);
  if (name.empty()) return 0;
  for (const NamedLanguage& entry : kDxfCodePages)
    if (same_text(entry.name, name)) return entry.language;
  return OVK_LANG_WESTERN;
}

uint16_t language_of_option(const ExtractOptions& options) {
  const std::string_view name = trim(std::string_view(options.language, strnlen(options.language, sizeof(options.language))));
  for (const NamedLanguage& entry : kOptionLanguages)
    if (same_text(entry.name, name)) return entry.language;
  return OVK_LANG_WESTERN;
}

}  // namespace vx::engine
