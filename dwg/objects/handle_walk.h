#pragma once
// Handle walks as data: which handles an object's handle stream holds, in which versions, in which
// order and under which of its flags, read by one interpreter. Beside the field layouts of
// object_layouts.h; the decoders name the walk of their kind and take the handles they need from
// named slots.
#include <cstdint>
#include <span>
#include <vector>

#include "dwg/objects/bit_cursor.h"
#include "dwg/objects/object_layouts.h"
#include "dwg/versions.h"

namespace vx::dwg {

// What one step of a walk reads.
enum class HandleRule : uint8_t {
  kOwner,          // the owner: present only for an entity owned by a block or a reference (mode 0)
  kReactors,       // as many as the prefix's reactor count
  kDictionary,     // the extension dictionary, unless the prefix says it is left out (2004 on); a
                   // hard owner goes to kHandleDictionary
  kOne,            // one handle
  kUpToHard,       // every handle up to the next hard pointer (past a colour-book colour's, when the
                   // entity has one); the hard pointer goes to the slot. The owner (entity mode 0)
                   // and the extension dictionary (after the reactors) go to their slots
  kNextHard,       // the next hard pointer, passing handles of other codes
  kLinetype,       // the linetype, when the prefix's linetype flags say it is given
  kPlotStyle,      // the plot style, likewise
  kMaterial,       // the material, likewise
  kVisualStyles,   // one per visual-style flag that is set
  kLinks,          // the previous and next entity, unless the prefix says the entity has no links
  kEntityRange,    // the BLOCK entity (a hard owner, when present), then the first and last entity
  kAttributeRange, // the first and last attribute, when the reference has attributes
  kOwnedList,      // hard owners up to a null or hard pointer; the last (the SEQEND) left out
  kOwnedCount,     // as many hard owners as the owned count, up to a handle of another code
  kEntries,        // as many handles as the owned count, of any code, to the list (absolute)
};

// Where a walk puts a handle.
enum HandleSlot : uint8_t {
  kHandleNone = 0,
  kHandleOwner,
  kHandleLayer,
  kHandleBlock,      // the block a reference or a dimension places
  kHandleStyle,      // a dimension's style
  kHandleFirst,      // first entity of a block, first attribute of a reference
  kHandleLast,       // last entity, last attribute
  kHandleLayout,     // the LAYOUT object of a model or paper-space block record
  kHandleDictionary, // the extension dictionary
  kHandleSlotCount
};

struct HandleStep {
  HandleRule rule;
  uint8_t slot = kHandleNone;
  DwgVersion first = kFirstVersion;
  DwgVersion last = kLastVersion;
};

using HandleWalk = std::span<const HandleStep>;

// What a walk is read under: the object's own handle (for relative references), its prefix's
// flags and the field values that decide a step.
struct WalkFlags {
  uint32_t own = 0;
  uint8_t mode = 2;             // entity mode; 2 for objects that are no entities
  uint32_t reactors = 0;
  bool no_dictionary = false;
  bool no_links = true;
  bool colour_book = false;
  uint8_t linetype = 0, plot_style = 0, material = 0, visual_styles = 0;
  bool has_attributes = false;
  uint32_t owned = 0;             // kOwnedCount, kEntries
  bool lenient = false;  // class-based objects of some writers: long handles of relative codes stop early
};
WalkFlags walk_flags(const EntityPrefix& p);
WalkFlags walk_flags(const ObjectPrefix& p);

struct HandleValues {
  HandleRef slot[kHandleSlotCount];
  bool found[kHandleSlotCount] = {};
  std::vector<uint32_t> list;     // kOwnedList / kOwnedCount / kEntries, absolute
  bool ended_early = false;       // the object's data ended before the walk did
  uint32_t value(uint8_t s) const { return slot[s].value; }
};

// Reads `walk` from the cursor on (the start of the handle stream) within `size` bytes of object.
void walk_handles(BitCursor& cursor, uint32_t size, HandleWalk walk, DwgVersion version, const WalkFlags& flags,
                  HandleValues& out);

// The walks of the object layer.
extern const HandleWalk kEntityCommonWalk;   // up to and including the handles after the layer
extern const HandleWalk kInsertWalk;         // the common walk, the block, the attributes
extern const HandleWalk kDimensionWalk;      // the common walk, the style, the block
extern const HandleWalk kBlockEntitiesWalk;  // a block record's entities
extern const HandleWalk kBlockLayoutWalk;    // a model or paper-space record's LAYOUT object
extern const HandleWalk kDictionaryWalk;     // a DICTIONARY's entries (as many as the owned count)

}  // namespace vx::dwg
