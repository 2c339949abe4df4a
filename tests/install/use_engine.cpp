// A C++ program that uses the installed engine through its C++ interface: text, items, properties.
#include <iostream>

#include <vellumex/vellumex.hpp>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const vx::Text text = vx::extract_text(argv[1]);
  if (text.error.failed()) {
    std::cerr << argv[1] << ": " << text.error.message() << '\n';
    return 1;
  }
  const vx::Items items = vx::extract_items(argv[1]);
  const vx::PropertySet properties = vx::properties(argv[1]);
  std::cout << vx::status_word(items.error.status()) << ' ' << items.items.size() << " items, created "
            << properties.fields.created << '\n'
            << text.text;
  return items.items.empty() || properties.fields.created.empty() ? 1 : 0;
}
