/*
 * Loads a pre-R13 drawing into memory and turns it into written texts: the block and layer tables
 * are read, the model list is walked, selection places the texts (reading block definitions on
 * demand through BlockLists), and each placed text goes to the caller's sink. Cleaning runs
 * through the caller's function and happens once per stored text, however often inserts place it.
 * The first failing status from the tables, walker, selection, cleaner or sink ends the call and
 * is returned unchanged.
 */
#include "dwg/r12/r12_reader.h"

#include "common/contract.h"
#include "common/limit_tick.h"
#include "dwg/r12/r12_select.h"
#include "dwg/r12/r12_tables.h"
#include "dwg/objects/resolve.h"

namespace vx::dwg::r12 {
namespace {

// Every address of these versions is at most 24 bits into a section or 32 bits into the file;
// sections of 16 MiB each and the tables make drawings far smaller than this.
constexpr int64_t kLargestDrawing = int64_t{256} << 20;
// Each read_at call asks for at most 1 MiB; a 2.5 MiB drawing takes reads of 1, 1 and 0.5 MiB,
// more if the source returns fewer bytes than asked.
constexpr size_t kReadChunk = size_t{1} << 20;

}  // namespace

// Size and budget are checked before the buffer is allocated, so an oversized drawing fails
// without allocating. A read that returns 0 before the end fails with `out` partly filled.
Status load_drawing(Source& source, std::vector<uint8_t>& out) {
  out.clear();
  const int64_t size = source.size();
  // A negative size is taken as a source that cannot be read.
  if (size < 0) return OVK_ERR_CANT_READ;
  if (size > kLargestDrawing) return OVK_ERR_INVALID_DRAWING;
  // A nonzero result from the limit charge ends the call and is returned as the status.
  if (int reached = OvkLimitCharge(static_cast<uint64_t>(size))) return reached;
  out.resize(static_cast<size_t>(size));
  for (size_t at = 0; at < out.size();) {
    const size_t want = std::min(kReadChunk, out.size() - at);
    const size_t got = source.read_at(static_cast<int64_t>(at), out.data() + at, want);
    if (got == 0) return OVK_ERR_CANT_READ;
    at += got;
  }
  return OVK_OK;
}

Status extract_r12_text(std::span<const uint8_t> file, const Header& header, const TextClean& clean,
                        const TextSink& sink, bool include_hidden) {
  std::vector<TableEntry> blocks, layers;
  if (Status s = read_table(file, header, kBlockTable, blocks); s.failed()) return s;
  if (Status s = read_table(file, header, kLayerTable, layers); s.failed()) return s;

  ListWalker walker(file, header, blocks);
  DrawingTexts texts;
  EntityList model;
  if (Status s = walker.read_model(texts, model); s.failed()) return s;

  // BlockLists shares the walker and `texts`: definitions read during selection append their
  // records to the same vector, and the walker's visited records span the model walk and every
  // block walk.
  BlockLists block_lists(walker, blocks, texts);
  SelectInput in;
  in.model = &model;
  in.texts = &texts;
  in.layers = &layers;
  in.blocks = &block_lists;
  // The cap on placed texts is derived from the file size.
  in.max_placed = max_output_entries(static_cast<int64_t>(file.size()));
  in.include_hidden = include_hidden;
  std::vector<PlacedText> placed;
  if (Status s = select_texts(in, placed); s.failed()) return s;

  // Each stored text is cleaned once, however often block references place it.
  std::vector<std::string> cleaned(texts.size());
  std::vector<int8_t> state(texts.size(), -1);  // -1 not yet cleaned, 0 8-bit, 1 UTF-16LE
  LimitTick limit;
  for (const PlacedText& p : placed) {
    // A nonzero value from the tick counter ends the loop and is returned.
    if (int reached = limit()) return reached;
    if (state[p.text] < 0) {
      bool wide = false;
      if (Status s = clean(texts[p.text].bytes, texts[p.text].role, cleaned[p.text], wide); s.failed()) return s;
      state[p.text] = wide ? 1 : 0;
    }
    // A text that cleans to nothing is skipped at every placement, not only the first.
    if (cleaned[p.text].empty()) continue;
    const TextRecord& record = texts[p.text];
    StoredText text;
    text.bytes = cleaned[p.text];
    text.wide = state[p.text] == 1;
    // Attribute tags and definition values are both reported as attribute definitions; a
    // dimension's text overrides any of these kinds.
    text.facts.kind = record.role == TextRole::text              ? OVK_ITEM_TEXT
                      : record.role == TextRole::attribute_value ? OVK_ITEM_ATTRIBUTE
                                                                 : OVK_ITEM_ATTDEF;
    if (p.dimension) text.facts.kind = OVK_ITEM_DIMENSION;
    // Model texts carry block -1 and get no block name; the bound check also drops indices past
    // the table.
    if (p.block >= 0 && static_cast<size_t>(p.block) < blocks.size()) {
      const std::string_view name = blocks[static_cast<size_t>(p.block)].name;
      text.facts.block = reinterpret_cast<const uint8_t*>(name.data());
      text.facts.block_length = name.size();
    }
    // Plain texts have an empty tag view, so the length is 0.
    text.facts.tag = reinterpret_cast<const uint8_t*>(record.tag.data());
    text.facts.tag_length = record.tag.size();
    text.facts.hidden = p.hidden;
    text.facts.has_point = true;
    text.facts.x = p.x;
    text.facts.y = p.y;
    if (Status s = sink(text); s.failed()) return s;
  }
  return OVK_OK;
}

}  // namespace vx::dwg::r12
