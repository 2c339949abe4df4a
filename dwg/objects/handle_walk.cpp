#include "dwg/objects/handle_walk.h"

#include <cstdint>

namespace vx::dwg {

namespace {

using R = HandleRule;
constexpr DwgVersion kR14 = DwgVersion::kR14;
constexpr DwgVersion kR2000 = DwgVersion::kR2000;
constexpr DwgVersion kR2004 = DwgVersion::kR2004;
constexpr DwgVersion kR2007 = DwgVersion::kR2007;
constexpr DwgVersion kR2010 = DwgVersion::kR2010;
constexpr DwgVersion kAny = kLastVersion;

constexpr uint8_t kHardPointer = 5;
constexpr uint8_t kHardOwner = 3;

// The handles every entity's stream opens with. R13/R14 give each its fixed place, the layer
// before the links; from 2000 on the links come before the layer, which is found as the first hard
// pointer (the owner, reactors, dictionary and links are no hard pointers).
#define VX_ENTITY_COMMON_STEPS                                                                 \
  {R::kOwner, kHandleOwner, kFirstVersion, kR14}, {R::kReactors, kHandleNone, kFirstVersion, kR14}, \
      {R::kDictionary, kHandleNone, kFirstVersion, kR14}, {R::kOne, kHandleLayer, kFirstVersion, kR14},  \
      {R::kUpToHard, kHandleLayer, kR2000, kAny}, {R::kLinetype},                               \
      {R::kLinks, kHandleNone, kFirstVersion, kR14}, {R::kPlotStyle, kHandleNone, kR2000, kAny},    \
      {R::kMaterial, kHandleNone, kR2007, kAny}, {R::kVisualStyles, kHandleNone, kR2010, kAny}

constexpr HandleStep kEntityCommon[] = {VX_ENTITY_COMMON_STEPS};

constexpr HandleStep kInsert[] = {
    VX_ENTITY_COMMON_STEPS,
    {R::kOne, kHandleBlock},
    {R::kAttributeRange, kHandleNone, kFirstVersion, kR2000},
    {R::kOwnedList, kHandleNone, kR2004, kAny},
};

constexpr HandleStep kDimension[] = {
    VX_ENTITY_COMMON_STEPS,
    {R::kNextHard, kHandleStyle},
    {R::kNextHard, kHandleBlock},
};

#undef VX_ENTITY_COMMON_STEPS

// Up to 2000 a block record's entities are a range (after the control object, reactors, dictionary
// and a null hard pointer); from 2004 on a list of as many hard owners as its owned count.
constexpr HandleStep kBlockEntities[] = {
    {R::kUpToHard, kHandleNone, kFirstVersion, kR2000},
    {R::kEntityRange, kHandleNone, kFirstVersion, kR2000},
    {R::kOne, kHandleNone, kR2004, kAny},  // control object
    {R::kReactors, kHandleNone, kR2004, kAny},
    {R::kDictionary, kHandleNone, kR2004, kAny},
    {R::kOne, kHandleNone, kR2004, kAny},  // the BLOCK entity
    {R::kOwnedCount, kHandleNone, kR2004, kAny},
};

// The LAYOUT object is the first hard pointer after the BLOCK entity: the entities, the ENDBLK
// entity and the references that place the block come as owners and soft pointers.
constexpr HandleStep kBlockLayout[] = {
    {R::kOne},  // control object
    {R::kReactors},
    {R::kDictionary},
    {R::kOne, kHandleNone, kFirstVersion, kR2000},  // a null hard pointer
    {R::kOne},                                      // the BLOCK entity
    {R::kNextHard, kHandleLayout},
};

// A DICTIONARY's owner, reactors and extension dictionary, then one handle per entry.
constexpr HandleStep kDictionaryEntries[] = {
    {R::kOne},
    {R::kReactors},
    {R::kDictionary},
    {R::kEntries},
};

bool has(const HandleStep& s, DwgVersion v) { return v >= s.first && v <= s.last; }

class Walker {
 public:
  Walker(BitCursor& c, uint32_t size, const WalkFlags& f, HandleValues& out) : c_(c), size_(size), f_(f), out_(out) {}

  bool at_end() const { return c_.consumed() >= size_; }

  // One handle; false (and the walk ends) when the object's data have ended.
  bool read(HandleRef& h) {
    if (at_end()) {
      out_.ended_early = true;
      return false;
    }
    h = f_.lenient ? c_.read_handle_lenient() : c_.read_handle();
    return true;
  }
  bool skip(uint32_t n) {
    HandleRef h;
    for (uint32_t i = 0; i < n; ++i)
      if (!read(h)) return false;
    return true;
  }
  void put(uint8_t slot, const HandleRef& h) {
    if (slot == kHandleNone) return;
    out_.slot[slot] = h;
    out_.found[slot] = true;
  }

  bool step(const HandleStep& s) {
    HandleRef h;
    switch (s.rule) {
      case R::kOwner:
        if (f_.mode != 0) return true;
        if (!read(h)) return false;
        put(s.slot, h);
        return true;
      case R::kReactors: return skip(f_.reactors);
      case R::kDictionary:
        if (f_.no_dictionary) return true;
        if (!read(h)) return false;
        if (h.code == kHardOwner) put(kHandleDictionary, h);
        return true;
      case R::kOne:
        if (!read(h)) return false;
        put(s.slot, h);
        return true;
      case R::kUpToHard: {
        int hard_before = f_.colour_book ? 1 : 0;
        // The extension dictionary follows the owner (entity mode 0) and the reactors.
        const uint64_t dictionary_at = f_.no_dictionary ? UINT64_MAX : (f_.mode == 0 ? 1u : 0u) + uint64_t{f_.reactors};
        for (uint64_t at = 0;; ++at) {
          if (!read(h)) return false;
          // An owned entity's first handle is its owner.
          if (at == 0 && f_.mode == 0 && h.code != kHardPointer) put(kHandleOwner, h);
          if (at == dictionary_at && h.code == kHardOwner) put(kHandleDictionary, h);
          if (h.code == kHardPointer && hard_before-- == 0) break;
        }
        put(s.slot, h);
        return true;
      }
      case R::kNextHard:
        do {
          if (!read(h)) return false;
        } while (h.code != kHardPointer);
        put(s.slot, h);
        return true;
      case R::kLinetype: return f_.linetype != 3 || skip(1);
      case R::kPlotStyle: return f_.plot_style != 3 || skip(1);
      case R::kMaterial: return f_.material != 3 || skip(1);
      case R::kVisualStyles: return skip(f_.visual_styles);
      case R::kLinks: return f_.no_links || skip(2);
      case R::kEntityRange: {
        if (!read(h)) return false;
        if (h.code == kHardOwner && !read(h)) return false;  // the BLOCK entity
        if (h.code != kHardOwner && h.code != kHardPointer && h.counter != 0) put(kHandleFirst, h);
        if (!read(h)) return false;
        if (h.code != kHardOwner && h.code != kHardPointer && h.counter != 0) put(kHandleLast, h);
        return true;
      }
      case R::kAttributeRange:
        if (!f_.has_attributes) return true;
        if (!read(h)) return false;
        put(kHandleFirst, h);
        if (!read(h)) return false;
        put(kHandleLast, h);
        return true;
      case R::kOwnedList:
        while (read(h)) {
          if (h.code == 0 || h.code == kHardPointer) break;
          if (h.code == kHardOwner) out_.list.push_back(h.value);
        }
        if (!out_.list.empty()) out_.list.pop_back();  // the SEQEND
        return true;
      case R::kEntries:
        for (uint32_t i = 0; i < f_.owned && read(h); ++i) out_.list.push_back(absolute_handle(h, f_.own));
        return true;
      case R::kOwnedCount:
        for (uint32_t i = 0; i < f_.owned && read(h); ++i) {
          if (h.code != kHardOwner) break;
          out_.list.push_back(h.value);
        }
        return true;
    }
    return true;
  }

 private:
  BitCursor& c_;
  uint32_t size_;
  const WalkFlags& f_;
  HandleValues& out_;
};

}  // namespace

const HandleWalk kEntityCommonWalk{kEntityCommon};
const HandleWalk kInsertWalk{kInsert};
const HandleWalk kDimensionWalk{kDimension};
const HandleWalk kBlockEntitiesWalk{kBlockEntities};
const HandleWalk kBlockLayoutWalk{kBlockLayout};
const HandleWalk kDictionaryWalk{kDictionaryEntries};

WalkFlags walk_flags(const EntityPrefix& p) {
  WalkFlags f;
  const EntityCommon& e = p.common;
  f.own = p.handle;
  f.mode = e.mode;
  f.reactors = e.reactors;
  f.no_dictionary = e.no_dictionary;
  f.no_links = e.no_links;
  f.colour_book = e.colour_book;
  f.linetype = e.linetype_flags;
  f.plot_style = e.plotstyle_flags;
  f.material = e.material_flags;
  f.visual_styles = e.visual_style_bits;
  return f;
}

WalkFlags walk_flags(const ObjectPrefix& p) {
  WalkFlags f;
  f.own = p.handle;
  f.reactors = p.reactors;
  f.no_dictionary = p.no_dictionary;
  return f;
}

void walk_handles(BitCursor& c, uint32_t size, HandleWalk walk, DwgVersion version, const WalkFlags& flags,
                  HandleValues& out) {
  Walker w(c, size, flags, out);
  for (const HandleStep& s : walk) {
    if (!has(s, version)) continue;
    if (!w.step(s)) return;
  }
}

}  // namespace vx::dwg
