#pragma once
// Writers for fixtures of the paged drawing containers: 2004-format files (scrambled header block,
// page map, section map, compressed pages) and 2007-format files (coded header, Reed-Solomon
// interleaved page map, section map and pages). The compressors emit literal runs only; hand-made
// streams cover the other instructions.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vx::test {

using Bytes = std::vector<uint8_t>;

// 2004-format compressed stream made of literal runs (no end marker).
Bytes lz2004_literals(const Bytes& data);
// 2007-format compressed stream: one literal run of data.size() >= 8 bytes, bytes stored in the
// format's literal order.
Bytes lz2007_literals(const Bytes& data);
// Source position of destination byte k in a literal tail of r bytes (1 to 31).
uint8_t r2007_literal_order(size_t r, size_t k);
// Interleaves data into `codewords` codewords of 255 bytes carrying `data_bytes` each (parity zero).
Bytes rs_interleave(const Bytes& data, size_t codewords, size_t data_bytes);

void put_le32(Bytes& out, size_t at, uint32_t value);
void put_le64(Bytes& out, size_t at, uint64_t value);

struct ContainerSection {
  std::string name;
  Bytes bytes;
  // Bytes of image per page (2004: always 0x7400, the format's page size).
  size_t page_size = 0x7400;
};

// A 2004-format ("AC1018") drawing with the given sections, each page compressed as literal runs.
class R2004Writer {
 public:
  void add_section(ContainerSection section) { sections_.push_back(std::move(section)); }
  void set_version(const std::string& version) { version_ = version; }
  void set_security_flags(uint32_t flags) { security_flags_ = flags; }
  // Page map entries written before the real ones (number, size); they shift the pages behind them.
  void add_leading_page_entry(int32_t number, int32_t size) { leading_.push_back({number, size}); }
  // Extra page list entries after the needed ones of every section (ignored by readers).
  void set_extra_page_entries(size_t n) { extra_pages_ = n; }
  // Where the summary information lies (stored at 0x20) and its bytes, placed after the pages.
  void set_summary(Bytes summary) { summary_ = std::move(summary); }
  Bytes build() const;

  // Layout facts of the last build, for tests that damage a file.
  mutable size_t page_map_at = 0;     // file offset of the page map's system page
  mutable size_t section_map_at = 0;  // file offset of the section map's system page
  mutable uint32_t section_map_number = 0;

 private:
  struct Entry {
    int32_t number;
    int32_t size;
  };
  std::string version_ = "AC1018";
  uint32_t security_flags_ = 0;
  std::vector<ContainerSection> sections_;
  std::vector<Entry> leading_;
  size_t extra_pages_ = 0;
  Bytes summary_;
};

// Scrambles (or descrambles) the 128-byte header block of a 2004-format file.
void r2004_scramble(uint8_t* block);

// A 2007-format ("AC1021") drawing. Pages are coded with 251 data bytes per codeword, the page map
// and section map with 239 and the given correction factor.
class R2007Writer {
 public:
  void add_section(ContainerSection section) { sections_.push_back(std::move(section)); }
  void set_security_flags(uint8_t flags) { security_flags_ = flags; }
  // Pages of a section are stored without compression (decoded size equal to coded size).
  void set_store_raw(bool raw) { store_raw_ = raw; }
  void set_correction_factor(uint32_t f) { correction_ = f; }
  // Page ids are written negated in the page map (readers file them under the positive id).
  void set_negative_ids(bool negative) { negative_ids_ = negative; }
  void set_summary(Bytes summary) { summary_ = std::move(summary); }
  // Changes the decoded section map before it is coded (tests of damaged descriptions).
  void set_section_map_edit(std::function<void(Bytes&)> edit) { edit_map_ = std::move(edit); }
  Bytes build() const;

  mutable size_t page_map_at = 0;
  mutable size_t section_map_at = 0;
  mutable uint32_t section_map_id = 0;

 private:
  uint8_t security_flags_ = 0;
  std::vector<ContainerSection> sections_;
  bool store_raw_ = false;
  uint32_t correction_ = 1;
  bool negative_ids_ = false;
  Bytes summary_;
  std::function<void(Bytes&)> edit_map_;
};

// Summary information block of "AC1018" (8-bit texts) or later (UTF-16 texts), as the property
// reader expects it: 8 texts (each stored with its terminator), editing time, two dates, custom
// property pairs.
struct SummaryInfo {
  std::vector<std::string> texts = std::vector<std::string>(8);  // title, subject, author, ...
  uint32_t editing_days = 0, editing_ms = 0;
  uint32_t created_day = 0, created_ms = 0;
  uint32_t modified_day = 0, modified_ms = 0;
  std::vector<std::pair<std::string, std::string>> custom;
  bool terminators = true;  // counts include a terminating zero character, as writers store them
};
Bytes summary_block(const SummaryInfo& info, bool utf16);

}  // namespace vx::test
