#pragma once
// One drawing read whole through the engine's C++ interface: what it is, its status, its text with
// its text items, and its document properties. Plain C++ with no Python object, so that it runs
// without the interpreter lock, and shared by the module and the native benchmark.
#include <string>
#include <utility>
#include <vector>

#include "engine/vellumex.hpp"

namespace vx::python {

struct Request {
  std::string charset = "UTF-8";  // output charset of the texts
  bool text = true;               // read the plain text
  bool items = true;              // read the text items (with the text)
  bool properties = true;         // read the document properties
};

struct Drawing {
  int code = OVK_OK;       // the result code (0, or the failure of the first step that failed)
  const char* status = ""; // "ok", "no_text", "unsupported", "encrypted", "damaged", "io_error"
  vx::Description description;  // format, version, code page, protection
  std::string text;        // in the request's charset
  std::vector<vx::Item> items;
  bool has_properties = false;
  std::vector<std::pair<const char*, std::string>> properties;  // field name, value
};

Drawing read_drawing(const std::string& path, const Request& request);

}  // namespace vx::python
