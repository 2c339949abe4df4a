#pragma once
// A writer of pre-R13 test drawings ("AC1.2" to "AC1009"): entity records with their common head,
// the three entity sections, the tables and the file header that points at all of them. The first
// releases ("AC1.2", "AC1.40") get their own layout from the same calls: texts, inserts, block
// definitions (written among the model entities, inserts naming the block), lines and points.
#include <cstdint>
#include <string>
#include <vector>

namespace vx::test {

using Bytes = std::vector<uint8_t>;

// The common head of one entity record: which optional fields it carries.
struct R12Head {
  uint16_t layer = 0;
  uint8_t followers = 0;       // 0x80: attributes or vertices follow up to a SEQEND
  bool erased = false;
  int color = -1;              // >= 0: a colour byte
  int linetype = -1;           // >= 0: a linetype index
  bool flat = false;           // an elevation in the head (points without z for 3D kinds)
  double elevation = 0;
  bool thickness = false;
  std::string handle;          // non-empty: a handle of these bytes
  std::string eed;             // non-empty: extended entity data of these bytes
  bool eed_after_extra_flags = false;  // the other placement of extended data
  bool viewport = false;       // a paper-space viewport number
};

class R12Drawing {
 public:
  // version: "AC1009" (R11/R12), "AC1006" (R10), "AC1004" (R9), "AC1003", "AC2.10", "AC1.50" and the
  // like; "AC1.40" and "AC1.2" (written with its zero) for the first releases.
  explicit R12Drawing(std::string version = "AC1009");

  bool r11() const { return version_ == "AC1009"; }
  bool first_release() const { return version_ == "AC1.2" || version_ == "AC1.40"; }

  // Entity records (kind, flags, length, layer, options, head fields, fields, CRC for R11).
  Bytes text(const R12Head& h, double x, double y, const std::string& value) const;
  Bytes attdef(const R12Head& h, double x, double y, const std::string& value, const std::string& tag,
               uint8_t flags = 0) const;
  Bytes attrib(const R12Head& h, double x, double y, const std::string& value, const std::string& tag,
               uint8_t flags = 0) const;
  Bytes insert(const R12Head& h, uint16_t block, double x, double y, double scale_x = 1, double scale_y = 1,
               double rotation = 0) const;
  Bytes block_begin(const R12Head& h, double base_x, double base_y, const std::string& name = {}) const;
  Bytes block_end(const R12Head& h = {}) const;
  Bytes seqend(const R12Head& h = {}) const;
  Bytes dimension(const R12Head& h, uint16_t block, double x, double y) const;
  Bytes line(const R12Head& h, double x1, double y1, double x2, double y2) const;
  Bytes point(const R12Head& h, double x, double y) const;
  // A record of any kind with the given fields after its head (kinds the calls above do not write).
  Bytes entity(uint8_t kind, const R12Head& h, const Bytes& fields) const { return record(kind, h, 0, fields); }
  // A jump to an address: kInBlocks / kInExtra in the top byte for a section offset, or absolute.
  Bytes jump(uint32_t address) const;
  static constexpr uint32_t kInBlocks = 0x40000000;
  static constexpr uint32_t kInExtra = 0x80000000;

  // Appends records to a section. Block-section offsets are where a block's definition starts.
  void model(const Bytes& record) {
    append(model_, record);
    ++entity_count_;
  }
  // The first releases keep block definitions among the model entities.
  void blocks(const Bytes& record) {
    append(first_release() ? model_ : blocks_, record);
    ++entity_count_;
  }
  void extra(const Bytes& record) { append(extra_, record); }
  uint32_t model_size() const { return static_cast<uint32_t>(model_.size()); }
  uint32_t blocks_size() const { return static_cast<uint32_t>(blocks_.size()); }

  // Table entries. add_block records the block section's current end as the definition's address
  // (the first releases: only the name, which their inserts write).
  uint16_t add_block(const std::string& name, uint8_t flags = 0);
  uint16_t add_layer(const std::string& name, uint8_t flags = 0, int16_t color = 7);
  // Another table (2 styles, 3 linetypes, 4 views, 5 UCS, 6 viewports, 7 application ids,
  // 8 dimension styles, 9 viewport entities), an entry of the given name; nothing for a table the
  // release does not have.
  void add_entry(int table, const std::string& name, uint8_t flags = 0);

  uint16_t code_page = 0;  // R11 only
  uint32_t dates[6] = {2459714, 37853160, 2459715, 3600000, 1, 7200000};

  // The whole file. `model_start` is the absolute offset of the model section in it.
  Bytes build() const;
  uint32_t model_start() const;

 private:
  static void append(Bytes& to, const Bytes& record) { to.insert(to.end(), record.begin(), record.end()); }
  Bytes record(uint8_t kind, const R12Head& h, uint16_t options, const Bytes& fields) const;
  size_t header_size() const;
  int table_count() const;
  uint16_t item_size(int table) const;

  std::string version_;
  Bytes model_, blocks_, extra_;
  std::vector<Bytes> tables_;  // entries, packed, per table
  std::vector<uint16_t> counts_;
  std::vector<std::string> block_names_;
  uint16_t entity_count_ = 0;  // the first releases' header counts the records
};

}  // namespace vx::test
