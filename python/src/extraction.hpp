#pragma once
// One drawing read whole through the engine's C++ interface, the way the console program reads it
// for its JSON output: what it is, its status, its text with its text items, and its document
// properties in the unified field set; optionally the console program's JSON line itself. Plain
// C++ with no Python object, so that it runs without the interpreter lock, and shared by the
// module and the native benchmark.
#include <string>
#include <utility>
#include <vector>

#include "app/cli/file_facts.h"
#include "engine/vellumex.hpp"

namespace vx::python {

struct Request {
  std::string charset = "UTF-8";  // output charset of the texts
  bool text = true;               // read the plain text
  bool items = true;              // read the text items (with the text)
  bool properties = true;         // read the document properties
  std::string json_path;          // not empty: also make the JSON line, with this path in it
  bool hash = false;              // the JSON line gives the SHA-256 of the file
  bool file_time = true;          // false: content handed over in memory, whose file time says nothing
  uint32_t timeout_ms = 0;        // the drawing's time limit, 0: none
  uint64_t max_memory = 0;        // the drawing's memory limit in bytes, 0: none
  bool include_hidden = false;    // also the texts the drawing hides, their items marked
};

struct Drawing {
  int code = OVK_OK;  // the result code (0, or the failure of the first step that failed)
  DrawingInfo info;   // format, version, code page, protection
  std::string text;   // in the request's charset, LF line ends and a final line end; "" when the
                      // drawing failed, or for a damaged one the text read before the damage
  bool partial = false;  // damaged, and `text` holds what was read of it
  std::vector<vx::Item> items;  // item texts with LF line ends
  bool has_properties = false;
  vx::DocumentProperties properties;  // dates "" when unknown
  std::string json;   // the JSON line, when asked for
  cli::FileFacts file;  // size and time of the file read (with the hash when asked for)
};

Drawing read_drawing(const std::string& path, const Request& request);

}  // namespace vx::python
