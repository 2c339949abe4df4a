#pragma once
// The section walk of text extraction: moves between the sections of a drawing, recognises the
// objects that carry text (TEXT, MTEXT, ATTRIB, ATTDEF, TOLERANCE, dimensions, inserts, layers,
// blocks) and collects their texts and placements. Both pair readers feed it the same pairs.
#include <cstdint>
#include <string>
#include <vector>

#include "dxf/collection.h"
#include "dxf/multileader_text.h"
#include "dxf/multiline_attribute.h"
#include "dxf/pair.h"
#include "dxf/text_clean.h"

namespace vx::dxf {

class OleCollector;
class TextChannel;

struct WalkRules {
  bool ascii = true;          // structure markers out of place end the call (3002)
  bool newer_rules = false;   // the 2000-era differences
  CleanContext clean;         // language rule and signs for cleaning
  bool items = false;         // the structured channel is asked for: note each entity's layout
};

class TextWalker final : public PairSink {
 public:
  TextWalker(const WalkRules& rules, TextChannel& channel, OleCollector& ole)
      : rules_(rules), channel_(channel), ole_(ole) {}

  bool recognises(int code) const override;
  int on_pair(const Pair& pair) override;
  bool finished() const override { return end_of_file_; }
  void physical_end() override { end_of_file_ = true; }
  // True when the drawing's end marker (0 EOF) was read: the file was read whole.
  bool complete() const { return end_marker_; }

  Collection& collection() { return c_; }

 private:
  // Flags of the object being read; all clear at each group code 0. The "ready" flags say that the
  // object's subclass marker has been read; drawings without subclass markers (R12) have them set
  // from the start of the object until a first marker shows that the drawing uses markers.
  struct EntityState {
    bool is_text, is_mtext, text_ready;
    bool is_attrib, is_attdef, attdef_ready;
    bool is_dimension, dimension_ready, dimension_added;
    bool is_tolerance, tolerance_ready;
    bool is_insert, insert_ready, insert_added, nested_added;
    bool is_xref;
    bool last_from_attrib, last_from_attdef;
    // The value of the attribute being read is the last text collected (it has not been taken
    // back as invisible or as a definition's default); its embedded multi-line text, when one
    // follows, replaces it.
    bool attribute_value, embedded_text;
    bool is_ole_frame, ole_data;
    bool is_proxy, proxy_graphics;  // ACAD_PROXY_ENTITY; its graphics' 310 chunks are being read
    int32_t proxy_class;            // group 91: the class number of the entity the proxy stands for
    uint64_t dictionary;  // an attribute's extension dictionary (group 360), 0 when it has none
    bool is_block;
    bool layer_entry, layer_ready, layer_added;
    bool seen_marker;
    bool paper_space;  // group 67 is 1
    uint32_t layout;   // name index of group 410, 0 when absent
    // Block records and layouts, read for the structured channel.
    bool is_block_record, record_added;
    uint64_t record_handle;
    bool is_layout, layout_ready, layout_added;
    uint32_t layout_name;
  };
  struct SectionState {
    bool section_opened, in_block, block_begin, table_opened, in_layer_table;
    bool paper_block;  // the block being read is a paper-space layout's block
  };

  int object_start(std::string_view value);
  int on_marker(std::string_view value);
  bool collector_armed(int code) const;
  int collect(const Pair& pair);
  int top_level(const Pair& pair);
  int tables(const Pair& pair);
  int blocks(const Pair& pair);
  int entities(const Pair& pair);
  int objects(const Pair& pair);
  void add_insert();
  void end_section();
  void set_position(const Pair& pair);
  int add_multileader_texts();
  void attach_tag(std::string_view tag);
  void on_embedded_object(std::string_view marker);
  // An invisible attribute or a definition that is no text of its block: its value stays, marked
  // with why the drawing hides it (OVK_HIDDEN_*), and is written only on request.
  void hide_attribute_value(uint8_t reason);
  int replace_attribute_value();
  // A proxy entity's graphics: one text of its text primitives, lines in their order.
  int add_proxy_texts();
  void append_proxy_chunk(std::string_view chunk);
  // After OBJECTS: attributes whose multi-line original a record keeps take its tag, text and point.
  int apply_multiline_originals();
  // Groups 67 and 410 of the entity being read (only with the structured channel).
  void note_space(const Pair& pair);
  // The layout of the entity being read, as DxfText::layout gives it.
  uint32_t entity_layout() const;

  WalkRules rules_;
  TextChannel& channel_;
  OleCollector& ole_;
  Collection c_;
  Section section_ = Section::none;
  SectionState ss_{};
  EntityState es_{};
  bool end_of_file_ = false;
  bool end_marker_ = false;
  Point position_;
  uint32_t block_name_ = 0;
  uint32_t layer_name_ = 0;
  uint32_t last_layout_ = 0;
  uint32_t attribute_block_ = 0;  // the block of the insert whose attributes follow, in ENTITIES  // the last 410 name, so that a run of one layout is interned once
  std::string pending_;
  bool has_pending_ = false;
  std::string cleaned_;
  MultileaderText multileader_;
  MultilineAttributes multiline_attributes_;
  std::vector<std::string> class_names_;  // the CLASSES section's record names: class 500 on
  std::vector<uint8_t> proxy_bytes_;      // graphics of the proxy entity being read
};

}  // namespace vx::dxf
