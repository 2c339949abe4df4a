#pragma once
// The classes a drawing declares, as far as the object layers need them: the numbers of the
// class-based objects that carry text (types from 500 on are numbered per drawing).
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vx::dwg {

struct ClassScan {
  bool arc_dimension = false;
  uint32_t arc_dimension_class = 0;
  bool radial_large = false;
  uint32_t radial_large_class = 0;
  bool multileader = false;
  uint32_t multileader_class = 0;
  bool table = false;
  uint32_t table_class = 0;
  bool layout = false;  // read only for the structured channel (the names of paper-space layouts)
  uint32_t layout_class = 0;
  bool xrecord = false;  // read only for the originals of multi-line attributes
  uint32_t xrecord_class = 0;
  bool ole_frame = false;  // an OLE2FRAME class is declared
  bool all_found() const { return arc_dimension && radial_large && multileader && table; }
  // The text-bearing kinds a class number stands for.
  bool is_class_dimension(uint32_t type) const {
    return type >= 500 && ((arc_dimension && type == arc_dimension_class) || (radial_large && type == radial_large_class));
  }
  bool is_multileader(uint32_t type) const { return type >= 500 && multileader && type == multileader_class; }
  bool is_table(uint32_t type) const { return type >= 500 && table && type == table_class; }
  bool is_xrecord(uint32_t type) const { return type >= 500 && xrecord && type == xrecord_class; }
};

// Records the number of a class the decoders know by its C++ class name (8-bit class sections).
void note_class(ClassScan& classes, std::string_view cpp_name, uint32_t number);

// Reads the class records of R13 to 2000 drawings (the class data between the section's size field
// and its CRC), within `length` bytes.
void read_class_data(const uint8_t* data, size_t length, ClassScan& classes);

}  // namespace vx::dwg
