/*
 * Builds the shared test inputs and runs the pre-R13 reader in two ways. first_release_every_kind
 * writes one first-release drawing through R12Drawing. read_r12 parses the header, then runs
 * entity extraction with a cleaner that copies text unchanged, and records each text with its item
 * kind, block name and hidden reason. extract_r12_utf8 runs the whole variant flow over a memory
 * source into one string. Extraction takes the parsed header, so read_r12 stops with the header's
 * code when that parse fails.
 */
#include "tests/dwg/r12/r12_fixtures.h"

#include <cstring>
#include <span>

#include "dwg/driver.h"
#include "dwg/r12/r12_reader.h"
#include "dwg/r12/r12_variant.h"
#include "dwg/sources.h"

namespace vx::test {

Bytes first_release_every_kind(const std::string& version) {
  R12Drawing d(version);
  // fields(n) gives n zero bytes as the body of a kind the tests never inspect. Each length must
  // match what the reader skips for that kind, because these records carry no stored length.
  auto fields = [](size_t n) { return Bytes(n, 0); };
  // The record body is a two-byte little-endian length (6) followed by that many name bytes.
  const Bytes load = {6, 0, 'S', 'H', 'A', 'P', 'E', 'S'};  // a shape file name
  d.model(d.line({}, 0, 0, 1, 1));
  d.model(d.point({}, 2, 2));
  d.model(d.entity(3, {}, fields(24)));  // circle
  d.model(d.entity(4, {}, fields(34)));  // shape
  d.model(d.entity(5, {}, {}));          // repeat begin
  d.model(d.entity(6, {}, fields(20)));  // repeat end
  d.model(d.entity(8, {}, fields(40)));  // arc
  d.model(d.entity(9, {}, fields(64)));  // trace
  d.model(d.entity(10, {}, load));
  d.model(d.entity(11, {}, fields(64)));  // solid
  // The erased head makes this a temporary record, so "GONE" is written but never appears among
  // the shown texts.
  R12Head temporary;
  temporary.erased = true;
  d.model(d.text(temporary, 0, 5, "GONE"));
  const uint16_t door = d.add_block("DOOR");
  // The block's base point is (1, 1). An insert scales each block entity's offset from it, so the
  // text at (2, 3) lands at 10 + 2·1 and 0 + 2·2.
  d.blocks(d.block_begin({}, 1, 1, "DOOR"));
  d.blocks(d.text({}, 2, 3, "IN DOOR"));
  d.blocks(d.line({}, 0, 0, 1, 0));
  d.blocks(d.block_end());
  d.model(d.text({}, 0, 10, "TITLE"));
  d.model(d.insert({}, door, 10, 0, 2, 2));  // "IN DOOR" at (12, 4)
  d.model(d.text({}, 0, 0, "NOTE"));
  return d.build();
}

R12Result read_r12(const Bytes& file, bool include_hidden) {
  using namespace vx::dwg::r12;
  R12Result result;
  Header header;
  result.code = read_header(std::span<const uint8_t>(file), header).code();
  if (result.code != 0) return result;
  // The cleaner copies the raw bytes and marks them narrow, so texts come back exactly as stored:
  // "45%%d" stays "45%%d" here, unlike in extract_r12_utf8.
  auto keep = [](std::string_view raw, TextRole, std::string& out, bool& wide) -> vx::dwg::Status {
    out.assign(raw);
    wide = false;
    return OVK_OK;
  };
  // Texts are appended in the order extraction emits them. The fact string is the kind number, a
  // space, then the block name bytes, so a model text gives just the number and a trailing space.
  result.code = extract_r12_text(file, header, keep, [&](const vx::dwg::StoredText& text) -> vx::dwg::Status {
    result.texts.emplace_back(text.bytes);
    result.facts.push_back(std::to_string(text.facts.kind) + " " +
                           std::string(reinterpret_cast<const char*>(text.facts.block), text.facts.block_length));
    result.hidden.push_back(text.facts.hidden);
    return OVK_OK;
  }, include_hidden).code();
  return result;
}

namespace {
// Output callback for OvkOutStream: context is the std::string that collects the text. It returns
// 0 on every call, so output never stops the flow.
int append(void* context, const void* data, size_t length) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), length);
  return 0;
}
}  // namespace

R12Output extract_r12_utf8(const Bytes& file, uint16_t language, uint32_t flags) {
  ExtractOptions options;
  // The whole struct is zeroed so every option not set below is 0. The separator '\n' then ends
  // each text with a newline, giving "A\n" for one text "A".
  std::memset(&options, 0, sizeof options);
  std::strcpy(options.target_charset, "UTF-8");
  options.flags = OVK_FLAG_FORM1 | OVK_FLAG_SEPARATOR | flags;
  options.separator = '\n';
  SourceInfo info{};
  info.language_code = language;
  R12Output out;
  OvkOutStream stream{&append, &out.text};
  vx::dwg::MemorySource source(file.data(), file.size());
  out.code = vx::dwg::extract_to_stream(vx::dwg::r12::kOvkDwg12Variant, source, &stream, &options, &info, nullptr);
  return out;
}

}  // namespace vx::test
