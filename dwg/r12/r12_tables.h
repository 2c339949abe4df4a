#pragma once
// The symbol tables of pre-R13 drawings: fixed-size entries at the places the header names. Every
// entry opens with a flag byte and a 32-byte name; blocks go on with the address of their
// definition, layers with their colour. R11 entries carry a use count after the name. The first
// releases store no tables: their block table is gathered from the BLOCK records of their entity run.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "dwg/r12/r12_header.h"

namespace vx::dwg::r12 {

struct TableEntry {
  uint8_t flags = 0;
  std::string_view name;  // up to the first zero of the name field (a view into the file)
  uint32_t address = 0;   // blocks: where the definition starts (section flag in the top byte)
  int16_t color = 0;      // layers: the colour, negative when the layer is off
};

// Flag bits of layer and block entries.
inline constexpr uint8_t kLayerFrozen = 0x01;
inline constexpr uint8_t kBlockAnonymous = 0x01;
inline constexpr uint8_t kBlockExternal = 0x04;

// Reads every entry of one table (none when the header has no such table). OK, or 3002 when the
// table lies outside the file or its entries are too short for the fields read.
Status read_table(std::span<const uint8_t> file, const Header& header, TableKind kind, std::vector<TableEntry>& out);

}  // namespace vx::dwg::r12
