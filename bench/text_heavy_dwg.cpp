// Writes a text-heavy DWG drawing (2000 format): TEXT entities in model space on a grid, each with
// its own value, so that the reading cost is all per-text work. The texts, points and heights are
// those of text_heavy_dxf.py, so that the two files are one drawing in two formats.
//
// usage: text_heavy_dwg TEXTS OUTPUT
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/dwg_writer.h"

namespace {

constexpr int kColumns = 100;
constexpr uint32_t kTypeText = 1;
constexpr uint32_t kFirstHandle = 0x100;
constexpr uint32_t kLayerHandle = 0x10;  // no such record: the texts stand on no frozen layer
constexpr double kHeight = 2.5;
constexpr size_t kCodePageAt = 0x13;  // the file header's code-page index (2 bytes)
constexpr uint8_t kAnsi1252 = 30;     // its value for ANSI_1252, as the DXF's $DWGCODEPAGE

// One TEXT entity of the 2000 format, from its type field on.
std::vector<uint8_t> text_entity(uint32_t handle, double x, double y, const std::string& value) {
  vx::test::ObjectWriter o(15, kTypeText);
  o.entity_prefix(handle);  // entity mode 2: model space
  auto& d = o.data();
  // Data flags: no elevation, no alignment point, no oblique angle, rotation or width factor, and
  // the default generation and alignments.
  d.rc(0xFF);
  d.rd2(x, y);
  d.b(1);  // default extrusion
  d.b(1);  // zero thickness
  d.rd(kHeight);
  o.text(value);
  o.entity_handles(kLayerHandle);
  return o.finish();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: text_heavy_dwg TEXTS OUTPUT\n");
    return 2;
  }
  char* end = nullptr;
  const long count = std::strtol(argv[1], &end, 10);
  if (end == argv[1] || *end != '\0' || count < 0 || count > 10'000'000) {
    std::fprintf(stderr, "text_heavy_dwg: TEXTS must be a number from 0 to 10000000\n");
    return 2;
  }

  vx::test::R2000Writer writer;
  for (long i = 0; i < count; ++i) {
    const long row = i / kColumns, column = i % kColumns;
    const std::string value =
        "Label " + std::to_string(i) + " of row " + std::to_string(row) + ", column " + std::to_string(column);
    const auto handle = static_cast<uint32_t>(kFirstHandle + i);
    writer.add_object(handle, text_entity(handle, column * 30.0, -row * 5.0, value));
  }
  std::vector<uint8_t> file = writer.build();
  file[kCodePageAt] = kAnsi1252;

  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) {
    std::perror(argv[2]);
    return 1;
  }
  const bool wrote = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  if (std::fclose(out) != 0 || !wrote) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
