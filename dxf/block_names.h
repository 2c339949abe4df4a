#pragma once
// Tests on block names that the output stage and the structured channel share.
#include <cctype>
#include <string_view>

namespace vx::dxf {

// "*Paper_Space", "*Paper_Space0", ... in any case.
inline bool is_paper_space_block(std::string_view name) {
  static constexpr std::string_view kPaper = "*paper_space";
  if (name.size() < kPaper.size()) return false;
  for (size_t i = 0; i < kPaper.size(); ++i) {
    char c = name[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kPaper[i]) return false;
  }
  return true;
}

// `prefix` is lower case.
inline bool starts_with_nocase(std::string_view name, std::string_view prefix) {
  if (name.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(name[i])) != prefix[i]) return false;
  return true;
}

}  // namespace vx::dxf
