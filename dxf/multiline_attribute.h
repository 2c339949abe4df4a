#pragma once
// The multi-line originals of attributes in drawings saved below the 2018 format
// (common/multiline_attribute.h: what the record holds and where the attribute then stands). The
// walker hands the OBJECTS pairs of dictionaries and records here, notes each attribute with an
// extension dictionary, and after OBJECTS the attributes take their original's tag, text and point.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/multiline_attribute.h"
#include "dxf/collection.h"
#include "dxf/pair.h"

namespace vx::dxf {

class MultilineAttributes {
 public:
  // The original as its record holds it (raw text, not yet cleaned).
  using Original = MultilineOriginal;

  // An attribute (index in the collection's texts) whose extension dictionary has this handle.
  void note_attribute(uint32_t text, uint64_t dictionary) { attributes_.push_back({text, dictionary}); }

  // Group code 0 in OBJECTS: a DICTIONARY or an XRECORD starts (or another object: nothing to read).
  void begin_object(std::string_view type);
  bool listens(int code) const;
  void on_pair(const Pair& pair);

  // The originals of the noted attributes, by text index; each noted attribute at most once.
  std::vector<std::pair<uint32_t, const Original*>> matches();

  // Where the one-line attribute of the 2018 format stands: one character height below the top of
  // its multi-line text, across the text's direction.
  static Point attribute_point(const Original& o);

 private:
  enum class Object : uint8_t { none, dictionary, record };
  struct Noted {
    uint32_t text;
    uint64_t dictionary;
  };
  void end_record();

  Object object_ = Object::none;
  uint64_t handle_ = 0;
  bool next_is_mlatt_ = false;  // a dictionary's entry name was ACAD_MLATT: its handle follows
  MultilineRecord current_;
  std::vector<Noted> attributes_;
  std::unordered_map<uint64_t, uint64_t> mlatt_of_dictionary_;  // dictionary -> its ACAD_MLATT entry
  std::unordered_map<uint64_t, Original> originals_;            // record handle -> original
};

}  // namespace vx::dxf
