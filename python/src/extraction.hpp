#pragma once
// One drawing read whole through the engine's C++ interface: its format, its text and its
// document properties. Plain C++ with no Python object, so that it runs without the interpreter
// lock, and shared by the module and the native benchmark.
#include <string>
#include <utility>
#include <vector>

namespace vx::python {

struct Request {
  std::string charset = "UTF-8";  // output charset of the text and the property texts
  bool text = true;               // read the text and the items
  bool properties = true;         // read the document properties
};

struct Drawing {
  int code = 0;            // the result code of the extraction (0, or the first failure)
  std::string format;      // format name, empty when the file is no drawing a plug-in reads
  bool encrypted = false;  // password-protected drawing
  std::string text;        // in the request's charset
  std::vector<std::pair<std::string, std::string>> properties;  // name, value (request's charset)
};

Drawing read_drawing(const std::string& path, const Request& request);

}  // namespace vx::python
