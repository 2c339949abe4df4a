#pragma once
// Structured text: the texts of a drawing one by one, with what each one is and where it stands.
// This is a second channel beside the plain text: the same texts, in the same reading order, through
// the same cleaning and conversion; the plain text is not changed by it. Plain C layout.
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// What a text item is. The values are part of the contract: never renumber.
enum {
  OVK_ITEM_OTHER = 0,       // a text the reader cannot tell more about
  OVK_ITEM_TEXT = 1,        // single-line text
  OVK_ITEM_MTEXT = 2,       // multi-line text
  OVK_ITEM_ATTRIBUTE = 3,   // attribute value of a block placement; `tag` names the field
  OVK_ITEM_ATTDEF = 4,      // attribute definition (its tag, or its default value); `tag` set
  OVK_ITEM_DIMENSION = 5,   // the measurement text of a dimension
  OVK_ITEM_TOLERANCE = 6,   // geometric tolerance frame
  OVK_ITEM_TABLE_CELL = 7,  // a cell of a table
  OVK_ITEM_MULTILEADER = 8, // the label of a multileader
  OVK_ITEM_XREF_PATH = 9,   // path of an external reference
  OVK_ITEM_EMBEDDED = 10,   // the whole text of a drawing embedded as an object (OLE), as written
  OVK_ITEM_KIND_COUNT = 11
};

// Bits of OvkTextItem.flags.
enum {
  OVK_ITEM_HAS_POINT = 0x1,  // x, y, z hold the insertion point (in the coordinates of the layout)
  OVK_ITEM_HIDDEN = 0x2,     // the drawing does not show this text; `hidden` says why (OVK_FLAG_INCLUDE_HIDDEN)
};

// Why the drawing does not show a text (OvkTextItem.hidden). The values are part of the contract:
// never renumber.
enum {
  OVK_HIDDEN_NONE = 0,                 // the drawing shows it
  OVK_HIDDEN_FROZEN_LAYER = 1,         // it, or the top-level block placement whose value it is, is on a frozen layer
  OVK_HIDDEN_INVISIBLE_ATTRIBUTE = 2,  // an attribute value whose flags say invisible
  OVK_HIDDEN_DEFINITION_IN_BLOCK = 3,  // an attribute definition inside a placed block: placements show values
  OVK_HIDDEN_REASON_COUNT = 4
};

// One text item. Every string is NUL-terminated and also given with its length in bytes; the
// strings are in the request's target charset, like the plain text, and live only for the duration
// of the callback. An absent string is "" with length 0.
typedef struct OvkTextItem {
  uint32_t struct_size;  // sizeof(OvkTextItem) of the engine; fields may only be added at the end
  uint32_t kind;         // OVK_ITEM_*
  uint32_t order;        // place in reading order, from 0, counted over the whole drawing
  uint32_t flags;        // OVK_ITEM_HAS_POINT, OVK_ITEM_HIDDEN
  double x, y, z;        // insertion point
  const char* text;      // the text as the plain output has it, without the item separator
  uint32_t text_length;
  uint32_t tag_length;
  const char* tag;       // attribute tag (attributes and attribute definitions)
  const char* block;     // name of the block whose placement shows the text ("" when none)
  uint32_t block_length;
  uint32_t layout_length;
  const char* layout;    // where the text stands (see below); "" only when the reader cannot tell
  // Added later: read them only when struct_size covers them.
  uint32_t hidden;       // OVK_HIDDEN_*: why the drawing does not show the text; NONE unless OVK_ITEM_HIDDEN
  uint32_t reserved;     // 0
} OvkTextItem;

// The layout of a text is that of its entity, or of the top-level block placement or dimension that
// shows it: "Model" for model space; for paper space the layout's name as the drawing gives it (DXF
// group 410, else the LAYOUT object of the paper-space block record, in DXF and in DWG from 2000 on).
// Where the drawing names no layout, the name of the paper-space block record stands for it
// ("*Paper_Space", "*Paper_Space0", R12 DXF "$PAPER_SPACE"); R13/R14 drawings have one paper space,
// named so. "" means unknown, and only that: DWG drawings before R13, entities whose common data are
// damaged, texts of anonymous blocks whose placement the reader does not find, and paper space in
// a drawing that names no paper-space block.

// Called once for each text item, in reading order. Returns 0 to go on; nonzero stops the
// extraction, which then ends with 24 (write failure).
typedef int (*OvkItemFn)(void* context, const OvkTextItem* item);

typedef struct OvkItemSink {
  OvkItemFn item;
  void* context;
} OvkItemSink;

#ifdef __cplusplus
}  // extern "C"
static_assert(offsetof(OvkTextItem, x) == 16);
static_assert(offsetof(OvkTextItem, text) == 40);
static_assert(offsetof(OvkTextItem, tag) == 56);
static_assert(offsetof(OvkTextItem, layout) == 80);
static_assert(offsetof(OvkTextItem, hidden) == 88);
static_assert(sizeof(OvkTextItem) == 96);
#endif
