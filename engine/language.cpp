#include "engine/language.hpp"

#include <cstring>

#include "common/code_page.h"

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

constexpr NamedLanguage kOptionLanguages[] = {
    {"Japanese", OVK_LANG_JAPANESE},
    {"Simplified Chinese", OVK_LANG_SIMPLIFIED_CHINESE},
    {"Traditional Chinese", OVK_LANG_TRADITIONAL_CHINESE},
    {"Korean", OVK_LANG_KOREAN},
};

}  // namespace

uint16_t language_of_dwg_code_page(uint16_t code_page) {
  // 0 declares nothing (drawings of other tools, and the "undefined" marker of older ones); an index
  // of the published table that names no 8-bit page (43, UTF-16) is read as a Western page.
  if (const CodePage* page = code_page_of_dwg_index(code_page)) return page->language;
  return (code_page >= 1 && code_page <= 44) ? OVK_LANG_WESTERN : 0;
}

uint16_t language_of_dxf_code_page(std::string_view name) {
  name = trim(name);
  if (name.empty()) return 0;
  // A name the table does not know is still a declared page: its text is read as code page 1252.
  if (const CodePage* page = code_page_of_dxf_name(name)) return page->language;
  return OVK_LANG_WESTERN;
}

uint16_t language_of_option(const ExtractOptions& options) {
  const std::string_view name = trim(std::string_view(options.language, strnlen(options.language, sizeof(options.language))));
  for (const NamedLanguage& entry : kOptionLanguages)
    if (same_text(entry.name, name)) return entry.language;
  return OVK_LANG_WESTERN;
}

}  // namespace vx::engine
