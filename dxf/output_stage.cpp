#include "dxf/output_stage.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "common/contract.h"
#include "common/limit_tick.h"
#include "common/text_items.h"
#include "dxf/block_names.h"
#include "dxf/code_mark.h"
#include "dxf/item_writer.h"
#include "dxf/text_channel.h"

namespace vx::dxf {
namespace {

constexpr double kTolerance = 0.001;

Point add(const Point& a, const Point& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// One placement of a block: where, and on which layout the top-level insert stands.
struct Place {
  Point at;
  uint32_t layout = kLayoutModel;
};

// Places of every block: direct inserts, and blocks reached through inserts nested in inserted
// blocks at the sum of the insertion points along the chain. Chains stop at a cycle, at the
// nesting bound and when the budget is spent.
//
// The 2000-era rules collect an insert inside a block definition as an insert with an owner
// block. Where that owner is itself placed (reached from an insert of the drawing), the insert
// stands inside each placement of its owner, as the drawing shows it (a table's cell that holds a
// block: the cell's block is placed through the table's); an insert whose owner is never placed
// keeps its own point.
class Placer {
 public:
  Placer(const Collection& c, const OutputRules& rules, size_t& budget)
      : c_(c), rules_(rules), budget_(budget), places_(c.names.size()), children_(c.names.size()) {
    nested_.assign(c.nested_inserts.begin(), c.nested_inserts.end());
    const std::vector<bool> reached = reached_blocks();
    for (uint32_t i = 0; i < c.inserts.size(); ++i) {
      const DxfInsert& insert = c.inserts[i];
      if (!on_layout(insert) && reached[insert.owner_block])
        nested_.push_back({insert.block, insert.owner_block, insert.point});
      else
        roots_.push_back(i);
    }
    for (uint32_t i = 0; i < nested_.size(); ++i) children_[nested_[i].owner_block].push_back(i);
  }

  std::vector<std::vector<Place>> run() {
    for (uint32_t i : roots_) {
      const DxfInsert& insert = c_.inserts[i];
      path_.clear();
      layout_ = insert.layout;
      place(insert.block, insert.point);
    }
    return std::move(places_);
  }

 private:
  // An insert of model space or of a paper-space layout's block.
  bool on_layout(const DxfInsert& insert) const {
    return insert.owner_block == 0 || is_paper_space_block(c_.names.name(insert.owner_block));
  }

  // The blocks that an insert of model space or of a layout places, directly or through inserts
  // inside placed blocks (each block is marked once, so the walk ends whatever the nesting).
  std::vector<bool> reached_blocks() const {
    std::vector<bool> reached(c_.names.size(), false);
    std::vector<std::vector<uint32_t>> owned(c_.names.size());
    std::vector<uint32_t> pending;
    for (const DxfInsert& insert : c_.inserts) {
      if (!on_layout(insert)) owned[insert.owner_block].push_back(insert.block);
      else if (!reached[insert.block]) reached[insert.block] = true, pending.push_back(insert.block);
    }
    for (const DxfNestedInsert& n : c_.nested_inserts) owned[n.owner_block].push_back(n.block);
    while (!pending.empty()) {
      const uint32_t block = pending.back();
      pending.pop_back();
      for (uint32_t inner : owned[block])
        if (!reached[inner]) reached[inner] = true, pending.push_back(inner);
    }
    return reached;
  }

 private:
  void place(uint32_t block, const Point& at) {
    if (budget_ == 0) return;
    // Placements of placements can grow large: they count against the drawing's limits, and
    // reaching one ends the placing.
    if (limit_() != 0 || OvkLimitCharge(sizeof(Place)) != 0) {
      budget_ = 0;
      return;
    }
    --budget_;
    places_[block].push_back({at, layout_});
    if (children_[block].empty() || path_.size() >= rules_.max_nesting) return;
    for (uint32_t on_path : path_)
      if (on_path == block) return;
    path_.push_back(block);
    for (uint32_t child : children_[block]) {
      const DxfNestedInsert& n = nested_[child];
      bool cycle = n.block == block;
      for (uint32_t on_path : path_) cycle = cycle || on_path == n.block;
      if (!cycle) place(n.block, add(at, n.point));
    }
    path_.pop_back();
  }

  const Collection& c_;
  const OutputRules& rules_;
  size_t& budget_;
  std::vector<std::vector<Place>> places_;
  std::vector<DxfNestedInsert> nested_;  // the drawing's nested inserts and the owned inserts placed inside
  std::vector<uint32_t> roots_;          // inserts placed where they stand
  std::vector<std::vector<uint32_t>> children_;
  std::vector<uint32_t> path_;
  uint32_t layout_ = kLayoutModel;  // of the top-level insert being followed
  LimitTick limit_;
};


// True when text a comes before text b: reading order, and at one position what the drawing shows
// before what it hides, by reason (the same order in every reader).
bool text_before(const DxfText& a, const DxfText& b) {
  if (reads_before(a.position, b.position)) return true;
  return a.hidden < b.hidden && !reads_before(b.position, a.position);
}

// Stable merge sort of indices; never reads outside its arrays whatever the comparison returns.
void stable_order(std::vector<uint32_t>& items, const BlockList<DxfText>& texts) {
  std::vector<uint32_t> scratch(items.size());
  for (size_t width = 1; width < items.size(); width *= 2) {
    for (size_t lo = 0; lo < items.size(); lo += 2 * width) {
      size_t mid = std::min(lo + width, items.size()), hi = std::min(lo + 2 * width, items.size());
      size_t a = lo, b = mid, o = lo;
      while (a < mid && b < hi) {
        // Take from the right half only when it strictly comes first: equal texts keep their order.
        if (text_before(texts[items[b]], texts[items[a]])) scratch[o++] = items[b++];
        else scratch[o++] = items[a++];
      }
      while (a < mid) scratch[o++] = items[a++];
      while (b < hi) scratch[o++] = items[b++];
    }
    items.swap(scratch);
  }
}

// Bytes that the piece and line-break rules pass on as they are: ASCII other than the code mark,
// the backslash, the caret and the line feed (two-byte characters start above 0x7F).
struct PlainBytes {
  bool plain[256] = {};
  constexpr PlainBytes() {
    for (int b = 0; b < 0x80; ++b) plain[b] = true;
    for (char c : {kCodeMark, '\\', '^', '\n'}) plain[static_cast<uint8_t>(c)] = false;
  }
};
constexpr PlainBytes kPlainBytes;

size_t plain_run_end(std::string_view text, size_t i) {
  while (i < text.size() && kPlainBytes.plain[static_cast<uint8_t>(text[i])]) ++i;
  return i;
}


// An insert inside a block definition that the 2000-era rules place as a top-level one stands on
// the layout where its block is placed: it takes the layout of a placement of that block, following
// a few levels of nesting.
void resolve_insert_layouts(Collection& c) {
  std::vector<uint32_t> placed_on(c.names.size(), kLayoutUnset);
  for (int level = 0; level < 4; ++level) {
    for (const DxfInsert& insert : c.inserts)
      if (insert.layout != kLayoutUnset && placed_on[insert.block] == kLayoutUnset) placed_on[insert.block] = insert.layout;
    bool changed = false;
    for (DxfInsert& insert : c.inserts) {
      if (insert.layout != kLayoutUnset || insert.owner_block == 0 || placed_on[insert.owner_block] == kLayoutUnset) continue;
      insert.layout = placed_on[insert.owner_block];
      changed = true;
    }
    if (!changed) break;
  }
}

// A text's bytes and its exact point in its block, as one key.
std::string text_at(const Collection& c, const DxfText& t) {
  std::string key(c.text_of(t));
  for (double v : {t.position.x, t.position.y, t.position.z}) {
    char bytes[sizeof v];
    std::memcpy(bytes, &v, sizeof v);
    key.append(bytes, sizeof v);
  }
  return key;
}

// Writers of formats that lack an entity (an R14 save of an arc dimension) draw it with an insert
// of an anonymous "*X" block that copies the entity's block, and leave the dimension's own "*D"
// block behind with no dimension to draw it. A text of a placed "*X" block that stands, with the
// same bytes at the same point, in such a left-over "*D" block is that dimension's text.
void mark_dimension_copies(Collection& c, const std::vector<std::vector<Place>>& places,
                           const std::vector<uint32_t>& dimension_count) {
  auto orphan_dimension_block = [&](uint32_t block) {
    return starts_with_nocase(c.names.name(block), "*d") && dimension_count[block] == 0 && places[block].empty();
  };
  std::unordered_set<std::string> orphan_texts;
  for (size_t i = 0; i < c.texts.size(); ++i) {
    const DxfText& t = c.texts[i];
    if (t.section == Section::blocks && orphan_dimension_block(t.owner_block)) orphan_texts.insert(text_at(c, t));
  }
  if (orphan_texts.empty()) return;
  for (size_t i = 0; i < c.texts.size(); ++i) {
    DxfText& t = c.texts[i];
    if (t.section == Section::blocks && !places[t.owner_block].empty() && starts_with_nocase(c.names.name(t.owner_block), "*x") &&
        (t.kind == OVK_ITEM_TEXT || t.kind == OVK_ITEM_MTEXT) && orphan_texts.count(text_at(c, t)) != 0)
      t.kind = OVK_ITEM_DIMENSION;
  }
}

}  // namespace

bool reads_before(const Point& a, const Point& b) {
  if (a.y > b.y + kTolerance) return true;
  if (!(std::fabs(a.y - b.y) <= kTolerance)) return false;
  if (a.x < b.x - kTolerance) return true;
  if (!(std::fabs(a.x - b.x) <= kTolerance)) return false;
  return a.z > b.z + kTolerance;
}

std::vector<uint32_t> select_and_order(Collection& c, const OutputRules& rules) {
  size_t budget = rules.max_placed;
  if (rules.has_size_limit) budget = std::min<size_t>(budget, static_cast<size_t>(rules.size_limit) + 1);
  size_t place_budget = budget;
  if (rules.items) resolve_insert_layouts(c);
  std::vector<std::vector<Place>> places = Placer(c, rules, place_budget).run();

  std::vector<uint32_t> dimension_count(c.names.size(), 0);
  // The layout of the first dimension that draws each block: a dimension in a placed block stands
  // where the block's first placement does.
  std::vector<uint32_t> dimension_layout(c.names.size(), kLayoutUnset);
  for (const DxfDimension& d : c.dimensions) {
    // A dimension shows its block's texts once its text point was read: its x and y (groups 11 and
    // 21); the drawings of the first releases, which are flat, write no z (group 31).
    if ((d.bits & 3) != 3) continue;
    if (d.owner_block == 0 || !places[d.owner_block].empty()) {
      if (dimension_count[d.block]++ == 0)
        dimension_layout[d.block] = d.owner_block == 0 ? d.layout : places[d.owner_block][0].layout;
    }
  }
  mark_dimension_copies(c, places, dimension_count);
  std::vector<bool> frozen(c.names.size(), false);
  for (const DxfLayer& layer : c.layers)
    if (layer.name != 0) frozen[layer.name] = !layer.visible;

  // The further placements of block texts go to a list of their own and join the collection
  // after the walk, which so sees only the texts as they were read.
  std::vector<DxfText> copies;
  for (size_t i = 0; i < c.texts.size(); ++i) {
    DxfText& t = c.texts[i];
    // Texts of model and paper space on a frozen layer are hidden; a block's own texts are not
    // tested, the block shows them wherever it is placed. The walk has marked invisible attributes
    // and definitions inside blocks; a text hidden for two reasons keeps the first.
    if (t.section == Section::entities && frozen[t.layer] && t.hidden == OVK_HIDDEN_NONE)
      t.hidden = OVK_HIDDEN_FROZEN_LAYER;
    t.selected = false;
    if (t.hidden != OVK_HIDDEN_NONE && !rules.include_hidden) continue;
    if (t.section == Section::entities) {
      t.selected = true;
      continue;
    }
    if (t.section != Section::blocks) continue;
    const std::vector<Place>& at = places[t.owner_block];
    if (!at.empty()) {
      const Point relative = t.position;  // a block text's position is relative to the block
      t.position = add(at[0].at, relative);
      t.layout = at[0].layout;
      t.selected = true;
      for (size_t k = 1; k < at.size() && budget > 0; ++k, --budget) {
        if (OvkLimitCharge(sizeof(DxfText)) != 0) {
          budget = 0;
          break;
        }
        copies.push_back(t);
        copies.back().position = add(at[k].at, relative);
        copies.back().layout = at[k].layout;
      }
    } else if (dimension_count[t.owner_block] > 0) {
      t.selected = true;
      t.kind = OVK_ITEM_DIMENSION;
      t.layout = dimension_layout[t.owner_block];
      for (uint32_t k = 1; k < dimension_count[t.owner_block] && budget > 0; ++k, --budget) {
        if (OvkLimitCharge(sizeof(DxfText)) != 0) {
          budget = 0;
          break;
        }
        copies.push_back(t);
      }
    } else if (rules.newer_rules && is_paper_space_block(c.names.name(t.owner_block))) {
      t.selected = true;
    }
  }
  for (const DxfText& copy : copies) c.texts.push_back(copy);

  std::vector<uint32_t> order;
  for (uint32_t i = 0; i < c.texts.size(); ++i)
    if (c.texts[i].selected) order.push_back(i);
  stable_order(order, c.texts);
  return order;
}

void transform_piece(std::string_view piece, const OutputRules& rules, std::string& out) {
  out.clear();
  size_t last_unit = std::string::npos;  // start of the last unit written, for "\^"
  size_t i = 0;
  while (i < piece.size()) {
    const size_t run_end = plain_run_end(piece, i);
    if (run_end > i) {
      out.append(piece.data() + i, run_end - i);
      last_unit = out.size() - 1;
      i = run_end;
      continue;
    }
    char c = piece[i];
    if (c == kCodeMark) {
      size_t len = code_mark_length(piece, i);
      last_unit = out.size();
      out.append(piece.substr(i, len));
      i += len;
      continue;
    }
    uint8_t b = static_cast<uint8_t>(c);
    if (starts_pair(rules.rule, b) && i + 1 < piece.size() && piece[i + 1] != kCodeMark &&
        completes_pair(rules.rule, static_cast<uint8_t>(piece[i + 1]))) {
      last_unit = out.size();
      out.append(piece.substr(i, 2));
      i += 2;
      continue;
    }
    // The formatting codes are gone (clean_text); "\^" takes the unit written before it along.
    if (c == '\\' && i + 1 < piece.size() && piece[i + 1] == '^') {
      if (last_unit != std::string::npos) {
        out.resize(last_unit);
        last_unit = std::string::npos;
      }
      i += 2;
      continue;
    }
    if (c == '^' && i + 1 < piece.size() && piece[i + 1] == ' ') {
      last_unit = out.size();
      out.push_back('^');
      i += 2;
      continue;
    }
    // Drawings write control characters as '^' and the character 64 places higher ("^I" a tab,
    // "^?" the delete character); the tab is kept, the others have no place in plain text. Writers
    // that encode every character below 64 so give "^a" for '!' and "^p" for '0': those are
    // printable and kept.
    if (c == '^' && i + 1 < piece.size() && piece[i + 1] >= '?' && piece[i + 1] <= '~') {
      const char encoded = piece[i + 1];
      if (encoded == 'I' || encoded >= '`') {
        last_unit = out.size();
        out.push_back(encoded == 'I' ? '\t' : static_cast<char>(encoded - 0x40));
      }
      i += 2;
      continue;
    }
    last_unit = out.size();
    out.push_back(c);
    ++i;
  }
}

int write_texts(const Collection& c, const std::vector<uint32_t>& order, const OutputRules& rules,
                TextChannel& channel, const OvkItemSink* items) {
  if (channel.written() > 0)
    if (int code = channel.emit_separator()) return code;
  std::string piece;
  bool previous_not_empty = false;
  ItemWriter item_writer(c, channel, items);
  LimitTick limit;
  for (uint32_t index : order) {
    if (int reached = limit()) return reached;
    std::string_view text = c.text_of(c.texts[index]);
    if (previous_not_empty)
      if (int code = channel.emit_separator()) return code;
    item_writer.begin();
    previous_not_empty = !text.empty();
    size_t start = 0, i = 0;
    while (i <= text.size()) {
      bool at_end = i == text.size();
      bool piece_end = false;
      size_t step = 1;
      if (!at_end && kPlainBytes.plain[static_cast<uint8_t>(text[i])]) {
        i = plain_run_end(text, i);
        continue;
      }
      if (!at_end) {
        char ch = text[i];
        if (ch == kCodeMark) {
          step = code_mark_length(text, i);
        } else if (starts_pair(rules.rule, static_cast<uint8_t>(ch)) && i + 1 < text.size() &&
                   text[i + 1] != kCodeMark && completes_pair(rules.rule, static_cast<uint8_t>(text[i + 1]))) {
          step = 2;
        } else if (i + 1 < text.size() && ((ch == '\\' && text[i + 1] == 'P') || (ch == '^' && text[i + 1] == 'J'))) {
          piece_end = true;
          step = 2;
        } else if (ch == '\n') {
          // Binary drawings store the line feed that ASCII drawings write as "^J" as the byte itself.
          piece_end = true;
        }
      }
      if (at_end || piece_end) {
        transform_piece(text.substr(start, i - start), rules, piece);
        if (!piece.empty())
          if (int code = channel.emit_text(piece)) return code;
        if (at_end) break;
        i += step;
        start = i;
        if (i < text.size())
          if (int code = channel.emit_line_break()) return code;
        continue;
      }
      i += step;
    }
    if (int code = item_writer.end(c.texts[index])) return code;
  }
  if (int code = channel.flush()) return code;
  return item_writer.finish();
}

}  // namespace vx::dxf
