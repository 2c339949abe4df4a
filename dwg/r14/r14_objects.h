#pragma once
// The object pass of the R13/R14 reader: every object of the map is found in the file's bytes by its
// offset, its type is read and the decoder of a text-bearing or structural type fills the tables.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "dwg/bit_cursor.h"
#include "dwg/class_scan.h"
#include "dwg/object_types.h"
#include "dwg/r14/r14_tables.h"

namespace vx::dwg::r14 {


// An OLE2FRAME object large enough to hold an embedded document: the bytes of its data (from the
// cursor position after its header fields) and its position. The handler extracts the document's
// text and returns 0 or the code that ends the call.
struct EmbeddedObject {
  const uint8_t* data = nullptr;
  size_t length = 0;
  double x = 0, y = 0;
};
using EmbeddedHandler = std::function<int(const EmbeddedObject&)>;

// Cleans the bytes of a text value in place of the caller; 0 or 3000. mode: 0 single-line text,
// 1 multi-line text, 2 attribute.
// `wide` is set when the cleaned text came back as UTF-16LE.
using TextClean = std::function<int(std::string_view raw, int mode, std::string& out, bool& wide)>;

struct ObjectPassOptions {
  bool loop_guard = false;
  bool embedded_wanted = false;  // OLE2FRAME objects go to the handler
  bool embedded_refused = false;  // an OLE2FRAME object ends the call with 4005
  EmbeddedHandler on_embedded;
  TextClean clean;  // null: the raw bytes are kept
  bool keep_tags = false;  // keep the tags of attributes and the names of blocks (for the structured channel)
  ClassScan classes;       // the class-based objects the drawing declares
};

// Decodes every object of the map from the whole file. 0, 25 (an object beyond the file's end),
// 3000 (text cleaning), 3002, 3006, 4005, or the handler's code.
int read_objects(std::span<const uint8_t> file, const std::vector<ObjectMapEntry>& map,
                 const ObjectPassOptions& options, Tables& tables);

// Decodes one object (from its type field on) into the tables; exposed for tests and fuzzing.
int decode_object(const uint8_t* data, size_t length, uint32_t size, uint64_t file_offset,
                  const ObjectPassOptions& options, Tables& tables);

}  // namespace vx::dwg::r14
