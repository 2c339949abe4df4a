#pragma once
// The file header of DWG drawings older than R13 ("AC1.2" to "AC1009"): the version string, the
// pointers to the three entity sections, the table descriptors and the few header variables this
// reader uses (code page, dates). The layout comes from the published descriptions of these
// versions, checked field by field against drawings of R2.10, R10 and R11. The first releases
// ("AC1.2", "AC1.40") have no sections and no tables: their entity records follow the header
// variables up to the end that the header names, block definitions among them.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "dwg/base/status.h"

namespace vx::dwg::r12 {

// The generations whose layouts differ in what this reader reads.
enum class Release : uint8_t {
  r1x,  // "AC1.2" (R1.2), "AC1.40" (R1.4): one entity run, records without a length, blocks by name
  r2x,  // "AC1.50" (R2.05), "AC2.10" to "AC1003": five tables, one-byte linetype index in entities
  r9,   // "AC1004"
  r10,  // "AC1006": adds the UCS and viewport tables (and the application ids late in its life)
  r11,  // "AC1009" (R11 and R12): every record ends with a CRC, two-byte linetype index, code page
};

struct VersionInfo {
  std::string_view text;  // the six characters at the start of the file
  Release release;
  bool has_dates;  // the header variables reach the creation and update dates
  uint16_t header_end;  // the first releases: where the entity records start; 0 for the later layout
};

// The version of a file from its first bytes, or null when it is not a version this reader reads.
const VersionInfo* find_version(std::span<const uint8_t> first_bytes);

enum TableKind : uint8_t {
  kBlockTable,
  kLayerTable,
  kStyleTable,
  kLinetypeTable,
  kViewTable,
  kUcsTable,
  kViewportTable,
  kAppIdTable,
  kDimStyleTable,
  kViewportEntityTable,
  kTableKinds
};

struct TableDescriptor {
  bool present = false;
  uint16_t item_size = 0;
  uint16_t count = 0;
  uint32_t start = 0;  // absolute file offset of the first entry
};

// A run of bytes of the file; `size` 0 means the section is empty.
struct Section {
  uint32_t start = 0;
  uint32_t size = 0;
};

struct Header {
  const VersionInfo* version = nullptr;
  Section entities;  // the model entities
  Section blocks;    // the entities of block definitions
  Section extra;     // entities appended by later edits, reached through jumps
  TableDescriptor tables[kTableKinds];
  uint16_t code_page = 0;  // code-page index of the drawing; 0 when it declares none
  bool has_dates = false;
  // Creation and update (Julian day, ms; local time, the only one kept) and total editing time (days, ms).
  uint32_t dates[6] = {};

  bool crc_tail() const { return version->release == Release::r11; }
  // The first releases: records without a stored length, block definitions among the model entities
  // (named by their BLOCK record; `blocks` is then the same run as `entities`), no tables.
  bool first_release() const { return version->release == Release::r1x; }
};

// The section-relative address of entries and jumps: the top byte tells the section.
inline constexpr uint32_t kAddressMask = 0x00FFFFFF;
inline constexpr uint32_t kInBlockSection = 0x40000000;
inline constexpr uint32_t kInExtraSection = 0x80000000;

// Reads the header of a whole file. OK; 2002 for a version this reader does not read; 3002 when the
// header is cut or a section lies outside the file.
Status read_header(std::span<const uint8_t> file, Header& header);

}  // namespace vx::dwg::r12
