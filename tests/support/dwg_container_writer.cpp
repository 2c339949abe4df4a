/*
 * Builds test files in the two paged DWG containers from named sections. R2004Writer::build
 * compresses each section page, lists the pages in a section map and every page in a page map,
 * then writes a scrambled header block that points at the page map. R2007Writer::build follows the
 * same path but spreads every page over 255-byte codewords with rs_interleave. Both compressors
 * emit literal runs only, so their output length depends on input length alone. build also records
 * where the maps landed, so a test can corrupt them afterwards.
 */
#include "tests/support/dwg_container_writer.h"

#include <cstring>

#include "tests/support/dwg_writer.h"

namespace vx::test {

namespace {

// The pages start here; the 0x80-byte header block written at 0x80 fills the space just before
// them.
constexpr size_t kR2004PageStart = 0x100;
constexpr size_t kR2007PageStart = 0x480;

// Row r: source position of each destination byte of a literal tail of r bytes.
constexpr uint8_t kTail[32][31] = {
    {},
    {0},
    {1, 0},
    {2, 1, 0},
    {0, 1, 2, 3},
    {4, 0, 1, 2, 3},
    {5, 1, 2, 3, 4, 0},
    {6, 5, 1, 2, 3, 4, 0},
    {0, 1, 2, 3, 4, 5, 6, 7},
    {8, 0, 1, 2, 3, 4, 5, 6, 7},
    {9, 1, 2, 3, 4, 5, 6, 7, 8, 0},
    {10, 9, 1, 2, 3, 4, 5, 6, 7, 8, 0},
    {8, 9, 10, 11, 0, 1, 2, 3, 4, 5, 6, 7},
    {12, 8, 9, 10, 11, 0, 1, 2, 3, 4, 5, 6, 7},
    {13, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6, 7, 8, 0},
    {14, 13, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6, 7, 8, 0},
    {8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {9, 10, 11, 12, 13, 14, 15, 16, 8, 0, 1, 2, 3, 4, 5, 6, 7},
    {17, 9, 10, 11, 12, 13, 14, 15, 16, 1, 2, 3, 4, 5, 6, 7, 8, 0},
    {18, 17, 16, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {16, 17, 18, 19, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {20, 16, 17, 18, 19, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {21, 20, 16, 17, 18, 19, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {22, 21, 20, 16, 17, 18, 19, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {16, 17, 18, 19, 20, 21, 22, 23, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {17, 18, 19, 20, 21, 22, 23, 24, 16, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {25, 17, 18, 19, 20, 21, 22, 23, 24, 16, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {26, 25, 17, 18, 19, 20, 21, 22, 23, 24, 16, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {24, 25, 26, 27, 16, 17, 18, 19, 20, 21, 22, 23, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {28, 24, 25, 26, 27, 16, 17, 18, 19, 20, 21, 22, 23, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
    {29, 28, 24, 25, 26, 27, 16, 17, 18, 19, 20, 21, 22, 23, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6,
     7},
    {30, 26, 27, 28, 29, 18, 19, 20, 21, 22, 23, 24, 25, 10, 11, 12, 13, 14, 15, 16, 17, 2, 3, 4, 5, 6, 7, 8, 9,
     1, 0},
};

void append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

// Least significant byte first: 0x7400 at width 4 gives 00 74 00 00.
void append_le(Bytes& out, uint64_t value, size_t width) {
  for (size_t i = 0; i < width; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

size_t round_up(size_t n, size_t step) { return (n + step - 1) / step * step; }

}  // namespace

// r is at most 31 and k below r, since only the first r entries of row r are set.
uint8_t r2007_literal_order(size_t r, size_t k) { return kTail[r][k]; }

// Grows `out` with zeros when the field lies past its end, so a header can be built from an empty
// buffer.
void put_le32(Bytes& out, size_t at, uint32_t value) {
  if (out.size() < at + 4) out.resize(at + 4, 0);
  for (size_t i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

void put_le64(Bytes& out, size_t at, uint64_t value) {
  put_le32(out, at, static_cast<uint32_t>(value));
  put_le32(out, at + 4, static_cast<uint32_t>(value >> 32));
}

// Each chunk of up to 0x1000 bytes becomes one literal run. A run of up to 0x12 bytes takes one
// opcode byte, run − 3; a longer run takes 0x00 and then run − 0x12 in steps of 255. Example:
// 0x1000 bytes give 4078, which leaves 253 after fifteen steps, so sixteen 0x00 bytes and then
// 0xFD precede the data.
Bytes lz2004_literals(const Bytes& data) {
  Bytes out;
  size_t at = 0;
  while (at < data.size()) {
    size_t n = data.size() - at;
    if (n > 0x1000) n = 0x1000;
    size_t run = n < 4 ? 4 : n;  // the destination's end cuts a padded run short
    if (run <= 0x12) {
      out.push_back(static_cast<uint8_t>(run - 3));
    } else {
      out.push_back(0x00);
      size_t count = run - 0x12;
      while (count > 255) {
        out.push_back(0x00);
        count -= 255;
      }
      out.push_back(static_cast<uint8_t>(count));
    }
    out.insert(out.end(), data.begin() + static_cast<ptrdiff_t>(at), data.begin() + static_cast<ptrdiff_t>(at + n));
    for (size_t pad = n; pad < run; ++pad) out.push_back(0);
    at += n;
  }
  return out;
}

// Inputs under 8 bytes give nothing. The header is one byte, n − 8, for up to 0x16 bytes. From
// 0x17 on it is 0x0F, then n − 0x17 in one byte, or 0xFF followed by 16-bit steps. Example: 0x20
// bytes give 0x0F 0x09.
Bytes lz2007_literals(const Bytes& data) {
  const size_t n = data.size();
  Bytes out;
  if (n < 8) return out;
  if (n < 0x17) {
    out.push_back(static_cast<uint8_t>(n - 8));
  } else {
    out.push_back(0x0F);
    size_t rest = n - 0x17;
    if (rest < 0xFF) {
      out.push_back(static_cast<uint8_t>(rest));
    } else {
      out.push_back(0xFF);
      rest -= 0xFF;
      while (rest >= 0xFFFF) {
        append_le(out, 0xFFFF, 2);
        rest -= 0xFFFF;
      }
      append_le(out, rest, 2);
    }
  }
  // Stored order: each 32-byte block as its 8-byte groups in reverse order, the tail permuted.
  const size_t base = out.size();
  out.resize(base + n);
  uint8_t* stored = out.data() + base;
  size_t at = 0;
  for (; n - at >= 32; at += 32) {
    // In each 32-byte block, bytes 0–7 land at 24–31 and bytes 24–31 land at 0–7.
    for (size_t g = 0; g < 4; ++g) std::memcpy(stored + at + 8 * (3 - g), data.data() + at + 8 * g, 8);
  }
  const size_t r = n - at;
  for (size_t k = 0; k < r; ++k) stored[at + kTail[r][k]] = data[at + k];
  return out;
}

// Byte j of codeword i goes to i + j × codewords. The other 255 − data_bytes bytes of each
// codeword stay zero, and data beyond codewords × data_bytes is dropped. Example with 2 codewords
// of 239: data[0] lands at 0, data[1] at 2 and data[239] at 1.
Bytes rs_interleave(const Bytes& data, size_t codewords, size_t data_bytes) {
  Bytes coded(codewords * 255, 0);
  for (size_t i = 0; i < codewords; ++i) {
    for (size_t j = 0; j < data_bytes; ++j) {
      const size_t from = i * data_bytes + j;
      if (from < data.size()) coded[i + j * codewords] = data[from];
    }
  }
  return coded;
}

// A linear congruential sequence seeded with 1 XORs bits 16–23 of its state into each byte, so
// scrambling twice restores the block.
void r2004_scramble(uint8_t* block) {
  uint32_t state = 1;
  for (size_t i = 0; i < 0x80; ++i) {
    state = state * 214013u + 2531011u;
    block[i] ^= static_cast<uint8_t>(state >> 16);
  }
}

// Page numbers run from 1 over the data pages in section order, then the section map, then the
// page map. A section whose page_size is zero would never leave the chunk loop.
Bytes R2004Writer::build() const {
  struct Page {
    int32_t number;
    Bytes bytes;
  };
  std::vector<Page> pages;
  int32_t next_number = 1;

  // Five 32-bit header fields come first: the second is the content size, the third the coded size
  // including the three closing bytes. The coded data follows.
  auto system_page = [](uint32_t type, const Bytes& content) {
    Bytes data = lz2004_literals(content);
    data.push_back(0x11);
    data.push_back(0x00);
    data.push_back(0x00);
    Bytes page;
    append_le(page, type, 4);
    append_le(page, content.size(), 4);
    append_le(page, data.size(), 4);
    append_le(page, 2, 4);
    append_le(page, 0, 4);
    append(page, data);
    return page;
  };

  // Data pages and the section map that lists them.
  Bytes map;
  append_le(map, sections_.size(), 4);
  append_le(map, 2, 4);
  append_le(map, 0x7400, 4);
  append_le(map, 0, 4);
  append_le(map, sections_.size(), 4);
  uint32_t id = 0;
  for (const ContainerSection& s : sections_) {
    std::vector<std::pair<int32_t, uint32_t>> listed;
    for (size_t at = 0; at < s.bytes.size(); at += s.page_size) {
      const size_t n = s.bytes.size() - at < s.page_size ? s.bytes.size() - at : s.page_size;
      Bytes chunk(s.bytes.begin() + static_cast<ptrdiff_t>(at), s.bytes.begin() + static_cast<ptrdiff_t>(at + n));
      Bytes data = lz2004_literals(chunk);
      data.push_back(0x11);
      data.push_back(0x00);
      data.push_back(0x00);
      Bytes page(0x20, 0);
      put_le32(page, 0, 0x4163043b);
      append(page, data);
      listed.push_back({next_number, static_cast<uint32_t>(data.size())});
      pages.push_back({next_number++, std::move(page)});
    }
    // extra_pages_ adds entries numbered 0x7FF that no page in the file carries; they still
    // advance the offsets written below.
    for (size_t e = 0; e < extra_pages_; ++e) listed.push_back({0x7FF, 0x10});
    append_le(map, s.bytes.size(), 8);
    append_le(map, listed.size(), 4);
    append_le(map, 0x7400, 4);
    append_le(map, 0, 4);
    append_le(map, 2, 4);
    append_le(map, ++id, 4);
    append_le(map, 0, 4);
    Bytes name(64, 0);
    std::memcpy(name.data(), s.name.data(), s.name.size() < 64 ? s.name.size() : 64);
    append(map, name);
    uint64_t offset = 0;
    for (const auto& [number, size] : listed) {
      append_le(map, static_cast<uint32_t>(number), 4);
      append_le(map, size, 4);
      append_le(map, offset, 8);
      offset += s.page_size;
    }
  }
  section_map_number = static_cast<uint32_t>(next_number);
  pages.push_back({next_number++, system_page(0x4163003b, map)});

  // The page map lists the leading entries, every page and itself; its length does not depend on
  // the values in it, so its own size is known before it is filled.
  const int32_t page_map_number = next_number++;
  const size_t entries = leading_.size() + pages.size() + 1;
  const size_t page_map_size = system_page(0x41630e3b, Bytes(entries * 8)).size();
  Bytes page_map;
  size_t gap = 0;
  for (const Entry& e : leading_) {
    append_le(page_map, static_cast<uint32_t>(e.number), 4);
    append_le(page_map, static_cast<uint32_t>(e.size), 4);
    // Only positive leading sizes reserve bytes before the first page, and those bytes are filled
    // with 0xEE.
    if (e.size > 0) gap += static_cast<size_t>(e.size);
  }
  for (const Page& p : pages) {
    append_le(page_map, static_cast<uint32_t>(p.number), 4);
    append_le(page_map, p.bytes.size(), 4);
  }
  append_le(page_map, static_cast<uint32_t>(page_map_number), 4);
  append_le(page_map, page_map_size, 4);

  Bytes file(kR2004PageStart, 0);
  std::memcpy(file.data(), version_.data(), version_.size() < 6 ? version_.size() : 6);
  put_le32(file, 0x18, security_flags_);
  file.resize(kR2004PageStart + gap, 0xEE);
  for (const Page& p : pages) {
    if (p.number == static_cast<int32_t>(section_map_number)) section_map_at = file.size();
    append(file, p.bytes);
  }
  page_map_at = file.size();
  append(file, system_page(0x41630e3b, page_map));

  uint8_t block[0x80] = {};
  // Copies 12 bytes: the 11 characters and the terminating zero.
  std::memcpy(block, "AcFssFcAJMB", 12);
  // Stored relative to 0x100: a page map at file offset 0x1340 is written as 0x1240.
  const uint32_t map_address = static_cast<uint32_t>(page_map_at - 0x100);
  for (size_t i = 0; i < 4; ++i) block[0x54 + i] = static_cast<uint8_t>(map_address >> (8 * i));
  for (size_t i = 0; i < 4; ++i) block[0x5C + i] = static_cast<uint8_t>(section_map_number >> (8 * i));
  r2004_scramble(block);
  std::memcpy(file.data() + 0x80, block, sizeof block);

  if (!summary_.empty()) {
    // The summary goes last, with its offset at 0x20; without a summary that field stays zero.
    put_le32(file, 0x20, static_cast<uint32_t>(file.size()));
    append(file, summary_);
  }
  return file;
}

Bytes R2007Writer::build() const {
  struct Page {
    uint32_t id;
    Bytes coded;
  };
  std::vector<Page> pages;
  uint32_t next_id = 1;

  // The codeword count follows the compressed length rounded up to 8 and multiplied by
  // correction_, but only the compressed bytes are placed. Example: 100 bytes with correction_ 3
  // give 312, and (312 + 238) / 239 = 2 codewords, 510 bytes.
  auto code_system = [this](const Bytes& content, size_t& compressed_size) {
    const Bytes comp = lz2007_literals(content);
    compressed_size = comp.size();
    const size_t coded_length = round_up(comp.size(), 8) * correction_;
    const size_t codewords = (coded_length + 238) / 239;
    return rs_interleave(comp, codewords, 239);
  };

  Bytes map;
  for (const ContainerSection& s : sections_) {
    Bytes entries;
    size_t count = 0;
    for (size_t at = 0; at < s.bytes.size(); at += s.page_size) {
      const size_t n = s.bytes.size() - at < s.page_size ? s.bytes.size() - at : s.page_size;
      Bytes chunk(s.bytes.begin() + static_cast<ptrdiff_t>(at), s.bytes.begin() + static_cast<ptrdiff_t>(at + n));
      // lz2007_literals returns nothing for chunks under 8 bytes, so those are stored raw.
      const bool raw = store_raw_ || n < 8;
      const Bytes payload = raw ? chunk : lz2007_literals(chunk);
      // Example: a 300-byte payload rounds to 304, and (304 + 250) / 251 = 2 codewords.
      const size_t codewords = (round_up(payload.size(), 8) + 250) / 251;
      Bytes coded = rs_interleave(payload, codewords, 251);
      append_le(entries, at, 8);
      append_le(entries, coded.size(), 8);
      append_le(entries, next_id, 8);
      append_le(entries, n, 8);
      append_le(entries, payload.size(), 8);
      append_le(entries, 0, 8);
      append_le(entries, 0, 8);
      pages.push_back({next_id++, std::move(coded)});
      ++count;
    }
    const std::u16string name = utf16(s.name);
    append_le(map, s.bytes.size(), 8);
    append_le(map, 0xF800, 8);
    append_le(map, 0, 8);
    append_le(map, 0x1234, 8);
    append_le(map, 2 * name.size() + 2, 8);
    append_le(map, 0, 8);
    append_le(map, 1, 8);
    append_le(map, count, 8);
    for (char16_t c : name) append_le(map, c, 2);
    append_le(map, 0, 2);
    append(map, entries);
  }
  // The hook edits the finished map before it is coded, and the header's sizes are taken from the
  // edited map.
  if (edit_map_) edit_map_(map);
  size_t map_compressed = 0;
  section_map_id = next_id;
  pages.push_back({next_id++, code_system(map, map_compressed)});

  const uint32_t page_map_id = next_id++;
  Bytes page_map;
  for (const Page& p : pages) {
    append_le(page_map, p.coded.size(), 8);
    // With negative_ids_, id 3 is written as 0xFFFFFFFFFFFFFFFD.
    append_le(page_map, negative_ids_ ? static_cast<uint64_t>(-static_cast<int64_t>(p.id)) : p.id, 8);
  }
  size_t page_map_compressed = 0;
  const size_t page_map_entries = pages.size() + 1;
  // The page map's own entry needs its coded size before the map exists. Coding zeros of the final
  // length, 16 bytes per entry, gives the same size.
  const size_t page_map_coded = code_system(Bytes(page_map_entries * 16, 0), page_map_compressed).size();
  append_le(page_map, page_map_coded, 8);
  append_le(page_map, page_map_id, 8);
  // This call also sets page_map_compressed to the compressed length of the real map.
  const Bytes page_map_bytes = code_system(page_map, page_map_compressed);

  Bytes file(kR2007PageStart, 0);
  std::memcpy(file.data(), "AC1021", 6);
  file[0x18] = security_flags_;
  for (const Page& p : pages) {
    if (p.id == section_map_id) section_map_at = file.size();
    append(file, p.coded);
  }
  page_map_at = file.size();
  append(file, page_map_bytes);

  Bytes header(0x110, 0);
  put_le64(header, 0x00, 0x70);
  put_le64(header, 0x18, correction_);
  put_le64(header, 0x38, page_map_at - kR2007PageStart);
  put_le64(header, 0x50, page_map_compressed);
  put_le64(header, 0x58, page_map.size());
  put_le64(header, 0xB0, map_compressed);
  put_le64(header, 0xC0, section_map_id);
  put_le64(header, 0xC8, map.size());
  put_le64(header, 0xD8, correction_);
  // The 0x110-byte header compresses to 274 bytes: 0x0F, then 249, then the 272 bytes.
  const Bytes header_comp = lz2007_literals(header);
  Bytes header_data(717, 0);
  put_le64(header_data, 0x18, header_comp.size());
  std::memcpy(header_data.data() + 0x20, header_comp.data(), header_comp.size());
  // 3 × 239 = 717 fills the buffer exactly. The 765 coded bytes written at 0x80 end at 0x37D,
  // before the pages at 0x480.
  const Bytes coded_header = rs_interleave(header_data, 3, 239);
  std::memcpy(file.data() + 0x80, coded_header.data(), coded_header.size());

  if (!summary_.empty()) {
    put_le32(file, 0x20, static_cast<uint32_t>(file.size()));
    append(file, summary_);
  }
  return file;
}

// Eight texts come first, empty past the end of info.texts. Each is a 16-bit length followed by
// 8-bit or UTF-16 units; with info.terminators the length counts a closing zero, so "AB" gives 03
// 00 41 42 00. Six 32-bit time fields and the custom pairs follow.
Bytes summary_block(const SummaryInfo& info, bool utf16_texts) {
  Bytes out;
  auto text = [&](const std::string& s) {
    if (utf16_texts) {
      const std::u16string u = utf16(s);
      append_le(out, u.size() + (info.terminators ? 1 : 0), 2);
      for (char16_t c : u) append_le(out, c, 2);
      if (info.terminators) append_le(out, 0, 2);
    } else {
      append_le(out, s.size() + (info.terminators ? 1 : 0), 2);
      out.insert(out.end(), s.begin(), s.end());
      if (info.terminators) out.push_back(0);
    }
  };
  for (size_t i = 0; i < 8; ++i) text(i < info.texts.size() ? info.texts[i] : std::string());
  append_le(out, info.editing_days, 4);
  append_le(out, info.editing_ms, 4);
  append_le(out, info.created_day, 4);
  append_le(out, info.created_ms, 4);
  append_le(out, info.modified_day, 4);
  append_le(out, info.modified_ms, 4);
  append_le(out, info.custom.size(), 2);
  for (const auto& [name, value] : info.custom) {
    text(name);
    text(value);
  }
  return out;
}

}  // namespace vx::test
