#pragma once
// The rows of the string tables, in ascending text number.
#include <span>

namespace vx::app {

struct TextRow {
  int number;
  const char* english;
  const char* japanese;
  const char* chinese;
};

std::span<const TextRow> TextRows();

}  // namespace vx::app
