#pragma once
// Helpers of the pre-R13 tests: the reader run on a byte buffer with raw (uncleaned) texts, and the
// whole plug-in flow run on a buffer to UTF-8.
#include <cstdint>
#include <string>
#include <vector>

#include "common/contract.h"
#include "tests/support/dwg_r12_writer.h"

namespace vx::test {

struct R12Result {
  int code = 0;
  std::vector<std::string> texts;  // in the order written
  std::vector<std::string> facts;  // for each text, "kind block" as the structured channel gets them
  std::vector<uint32_t> hidden;    // for each text, why the drawing hides it (OVK_HIDDEN_*)
};

// A drawing of the first releases ("AC1.2", "AC1.40") with a record of every kind they have, a
// temporary text, and a block definition among the model entities placed by name. It shows
// "TITLE", "IN DOOR" (from the block "DOOR") and "NOTE", in this order.
Bytes first_release_every_kind(const std::string& version);

// Header, tables, lists and selection over `file`; texts as stored. `include_hidden`: also the texts
// the drawing hides.
R12Result read_r12(const Bytes& file, bool include_hidden = false);

// The OvkDwg12 call flow on `file` (as the stream entry point runs it), output as UTF-8, one line
// per text.
struct R12Output {
  int code = 0;
  std::string text;
};
R12Output extract_r12_utf8(const Bytes& file, uint16_t language = OVK_LANG_WESTERN, uint32_t flags = 0);

}  // namespace vx::test
