#include "dwg/r12/r12_lists.h"

#include "common/contract.h"
#include "common/text_items.h"
#include "dwg/r12/r12_entities.h"

namespace vx::dwg::r12 {
namespace {

constexpr Status kDamaged{OVK_ERR_INVALID_DRAWING};

void add_text(DrawingTexts& texts, std::vector<uint32_t>& into, const TextFields& f, std::string_view bytes,
              uint16_t layer, TextRole role, uint8_t hidden = OVK_HIDDEN_NONE) {
  if (bytes.empty()) return;
  into.push_back(static_cast<uint32_t>(texts.size()));
  texts.push_back({f.x, f.y, bytes, layer, role, role == TextRole::text ? std::string_view() : f.tag, hidden});
}

}  // namespace

ListWalker::ListWalker(std::span<const uint8_t> file, const Header& header, const std::vector<TableEntry>& blocks)
    : file_(file), header_(header), blocks_(blocks), visited_(file.size(), false) {}

Status ListWalker::read_model(DrawingTexts& texts, EntityList& out) {
  return walk(header_.entities.start, false, texts, out);
}

Status ListWalker::read_block(uint32_t address, DrawingTexts& texts, EntityList& out) {
  const Section& s = (address & kInExtraSection) ? header_.extra : header_.blocks;
  return walk(static_cast<uint64_t>(s.start) + (address & kAddressMask), true, texts, out);
}

// The section holding a position: one where it lies before the end, else one that it ends.
bool ListWalker::section_of(uint64_t position, uint64_t& end) const {
  const Section* sections[] = {&header_.entities, &header_.blocks, &header_.extra};
  for (int pass = 0; pass < 2; ++pass) {
    for (const Section* s : sections) {
      const uint64_t last = static_cast<uint64_t>(s->start) + s->size;
      if (position < s->start || position > last) continue;
      if (pass == 0 && position == last) continue;
      end = last;
      return true;
    }
  }
  return false;
}

uint64_t ListWalker::jump_target(uint32_t address) const {
  const uint64_t offset = address & kAddressMask;
  if ((address & 0xFF000000) == kInBlockSection) return header_.blocks.start + offset;
  if ((address & 0xFF000000) == kInExtraSection) return header_.extra.start + offset;
  return address;  // an absolute file offset
}

// A block of the first releases by name: a name defined twice means its last definition.
uint16_t ListWalker::block_named(std::string_view name) const {
  for (size_t i = blocks_.size(); i-- > 0;)
    if (blocks_[i].name == name) return static_cast<uint16_t>(i);
  return UINT16_MAX;  // no such block: nothing is placed
}

Status ListWalker::walk(uint64_t pos, bool definition, DrawingTexts& texts, EntityList& out) {
  uint64_t end = 0;
  if (!section_of(pos, end)) return kDamaged;
  bool open_insert = false;  // attributes that follow belong to the last insert
  bool first = true;
  // The first releases: the model run passes over the block definitions standing in it (their
  // records are read, and marked, when a block is placed).
  bool in_inline_definition = false;
  while (pos != end) {
    // A list that comes back to a record read before: a circle (the model list) or a definition
    // running into another one.
    if (visited_[pos]) return definition ? Status{OVK_OK} : kDamaged;
    EntityHead head;
    if (!peek_record(header_, file_.subspan(pos, end - pos), head)) return kDamaged;
    if (head.size < minimum_size(header_, head) || head.size > end - pos) return kDamaged;
    if (!definition && header_.first_release()) {
      if (!head.erased && head.kind == kBlockBegin) in_inline_definition = true;
      const bool passed_over = in_inline_definition;
      if (!head.erased && head.kind == kBlockEnd) in_inline_definition = false;
      if (passed_over) {
        pos += head.size;
        continue;
      }
    }
    visited_[pos] = true;
    const std::span<const uint8_t> record = file_.subspan(pos, head.size);
    pos += head.size;
    const bool at_start = first;
    first = false;
    if (head.erased) continue;

    switch (head.kind) {
      case kJump: {
        uint32_t address = 0;
        read_jump_record(record, address);
        pos = jump_target(address);
        if (!section_of(pos, end)) return kDamaged;
        break;
      }
      case kBlockBegin:
        if (definition && at_start) read_block_begin_record(record, header_, head, out.base_x, out.base_y);
        break;
      case kBlockEnd:
        if (definition) return OVK_OK;
        break;
      case kText: {
        TextFields f;
        if (read_text_record(record, header_, head, f)) add_text(texts, out.texts, f, f.value, head.layer, TextRole::text);
        break;
      }
      case kAttDef: {
        // Attribute definitions of a block are the template of its inserts' attributes: where the
        // block is placed they show nothing, but a constant one shows its value. One standing among
        // the model entities shows its tag.
        TextFields f;
        if (!read_text_record(record, header_, head, f)) break;
        if (!definition) {
          add_text(texts, out.texts, f, f.tag, head.layer, TextRole::attribute_tag);
        } else {
          const bool constant = (f.attribute_flags & kAttributeConstant) != 0;
          add_text(texts, out.texts, f, f.value, head.layer, TextRole::definition_value,
                   constant ? OVK_HIDDEN_NONE : OVK_HIDDEN_DEFINITION_IN_BLOCK);
        }
        break;
      }
      case kAttrib: {
        TextFields f;
        if (!read_text_record(record, header_, head, f)) break;
        const uint8_t hidden = (f.attribute_flags & kAttributeInvisible) ? OVK_HIDDEN_INVISIBLE_ATTRIBUTE : OVK_HIDDEN_NONE;
        if (open_insert && !f.value.empty()) {
          add_text(texts, out.attributes, f, f.value, head.layer, TextRole::attribute_value, hidden);
          ++out.inserts.back().attribute_count;
        } else {
          add_text(texts, out.texts, f, f.value, head.layer, TextRole::attribute_value, hidden);
        }
        break;
      }
      case kInsert: {
        InsertFields f;
        open_insert = false;
        if (!read_insert_record(record, header_, head, f)) break;
        InsertRecord r;
        r.block = header_.first_release() ? block_named(f.block_name) : f.block;
        r.layer = head.layer;
        r.x = f.x;
        r.y = f.y;
        r.scale_x = f.scale_x;
        r.scale_y = f.scale_y;
        r.rotation = f.rotation;
        r.first_attribute = static_cast<uint32_t>(out.attributes.size());
        out.inserts.push_back(r);
        open_insert = (head.flags & kHasFollowers) != 0;
        break;
      }
      case kSeqEnd:
        open_insert = false;
        break;
      case kDimension: {
        uint16_t block = 0;
        if (read_dimension_record(record, header_, head, block)) out.dimensions.push_back({block, head.layer});
        break;
      }
      default:
        break;
    }
  }
  return OVK_OK;
}

}  // namespace vx::dwg::r12
