// The extension module vellumex._vellumex: the engine's extraction for Python. Every call reads
// with the interpreter lock released, so threads extract in parallel; the package (vellumex/)
// turns the plain values returned here into results and exceptions.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <type_traits>
#include <vector>

#include "app/cli/cli_options.h"
#include "app/cli/input_scan.h"
#include "app/cli/json_record.h"
#include "app/run/ovkcore_engine.h"
#include "app/run/settings.h"
#include "app/run/text_compare.h"
#include "engine/vellumex.hpp"
#include "extraction.hpp"
#include "input_file.hpp"

namespace py = pybind11;
using vx::python::Drawing;
using vx::python::InputFile;
using vx::python::Request;

namespace {

// Runs `read(path)` without the interpreter lock on a path, or on bytes made readable by path.
template <class Read>
auto without_lock(const std::string& path, Read read) {
  // As open() does: the part after a NUL would be lost on the way to the system.
  if (path.find('\0') != std::string::npos) throw py::value_error("embedded null byte in path");
  py::gil_scoped_release unlocked;
  return read(path);
}

template <class Read>
auto without_lock(const py::buffer& data, Read read) {
  const py::buffer_info bytes = data.request();
  try {
    py::gil_scoped_release unlocked;
    const InputFile input(bytes.ptr, static_cast<std::size_t>(bytes.size * bytes.itemsize));
    return read(input.path());
  } catch (const std::system_error& failure) {
    errno = failure.code().value();
    PyErr_SetFromErrno(PyExc_OSError);
    throw py::error_already_set();
  }
}

py::object text_value(const std::string& text, bool utf8) {
  if (!utf8) return py::bytes(text);
  PyObject* decoded = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
  if (decoded == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(decoded);
}

py::object or_none(const char* value) {
  if (value[0] == '\0') return py::none();
  return py::str(value);
}

// The text items of one drawing, kept as C++ values: a Python object is made for an item only when
// the package asks for it, so reading a drawing of many texts holds the interpreter lock no longer
// than its few other fields take.
class ItemStore {
 public:
  ItemStore(std::vector<vx::Item>&& items, bool utf8) : items_(std::move(items)), utf8_(utf8) {}

  std::size_t size() const { return items_.size(); }
  // Item i as a plain tuple (text, kind, tag, layout, block, x, y, z, order, visible, hidden); the
  // package makes it an Item. `hidden` is None for a text the drawing shows.
  py::tuple get(std::size_t i) const {
    if (i >= items_.size()) throw py::index_error("item index out of range");
    const vx::Item& item = items_[i];
    py::object x = py::none(), y = py::none(), z = py::none();
    if (item.has_point) {
      x = py::float_(item.x);
      y = py::float_(item.y);
      z = py::float_(item.z);
    }
    py::object hidden = py::none();
    if (!item.visible)
      hidden = py::str(item.hidden != vx::HiddenReason::none ? vx::hidden_word(item.hidden) : "other");
    return py::make_tuple(text_value(item.text, utf8_), vx::kind_word(item.kind), text_value(item.tag, utf8_),
                          text_value(item.layout, utf8_), text_value(item.block, utf8_), x, y, z, item.order,
                          item.visible, hidden);
  }

 private:
  std::vector<vx::Item> items_;
  bool utf8_;
};

py::dict result_fields(Drawing& drawing, const Request& request) {
  const bool utf8 = request.charset == "UTF-8";
  const vx::Error error{drawing.code};
  py::dict fields;
  fields["status"] = vx::status_word(error.status());
  fields["code"] = drawing.code;
  fields["code_name"] = error.word();
  fields["message"] = error.message();
  fields["partial"] = drawing.partial;
  fields["format"] = or_none(drawing.info.format);
  fields["version"] = or_none(drawing.info.version);
  fields["codepage"] = or_none(drawing.info.codepage);
  fields["text"] = text_value(drawing.text, utf8);
  fields["items"] = ItemStore(std::move(drawing.items), utf8);
  if (drawing.has_properties) {
    py::dict properties, custom;
    for (const auto& [name, value] : drawing.properties.fields()) {
      // Dates and the editing time that a drawing does not carry are None, as null in the JSON line.
      properties[name] = vx::DocumentProperties::is_date(name) && value->empty() ? py::none() : text_value(*value, utf8);
    }
    for (const auto& [name, value] : drawing.properties.custom) custom[text_value(name, utf8)] = text_value(value, utf8);
    properties["custom"] = custom;
    fields["properties"] = properties;
  } else {
    fields["properties"] = py::none();
  }
  if (!request.json_path.empty()) fields["json"] = py::bytes(drawing.json);
  fields["size"] = drawing.file.known ? py::object(py::int_(drawing.file.size)) : py::none();
  const std::string mtime = vx::cli::MtimeText(drawing.file);
  fields["mtime"] = mtime.empty() ? py::none() : py::object(py::str(mtime));
  return fields;
}

template <class Source>
py::dict extract(const Source& source, const std::string& charset, bool text, bool items, bool properties,
                 const std::string& json_path, bool hash, uint32_t timeout_ms, uint64_t max_memory,
                 bool include_hidden) {
  Request request;
  request.include_hidden = include_hidden;
  request.timeout_ms = timeout_ms;
  request.max_memory = max_memory;
  request.json_path = json_path;
  request.hash = hash;
  request.file_time = std::is_same_v<Source, std::string>;
  request.charset = charset;
  request.text = text;
  request.items = items;
  request.properties = properties;
  Drawing drawing =
      without_lock(source, [&](const std::string& path) { return vx::python::read_drawing(path, request); });
  return result_fields(drawing, request);
}

template <class Source>
py::dict detect(const Source& source) {
  const vx::Description found = without_lock(source, [](const std::string& path) { return vx::describe(path); });
  py::dict fields;
  fields["code"] = found.error.code;
  fields["status"] = vx::status_word(found.error.status());
  fields["code_name"] = found.error.word();
  fields["message"] = found.error.message();
  fields["format"] = found.format;
  fields["version"] = found.version;
  fields["codepage"] = or_none(found.codepage.c_str());
  fields["encrypted"] = found.is_protected;
  return fields;
}

// The inputs as the console program's folder scan with -r sees them: each drawing, and each file
// or folder passed over or failed with its reason, in its order. A list of (kind, path, reason, code),
// kind "drawing", "skipped" or "failed", paths as bytes; with the result code of a failed one (21
// missing, 2005 not a regular file, 22 cannot be opened).
py::list scan(const std::vector<std::string>& inputs) {
  std::vector<vx::cli::ScanItem> found;
  {
    py::gil_scoped_release unlocked;
    vx::app::OvkcoreEngine engine;
    vx::cli::InputScan scanner(engine, true);
    auto keep = [&](vx::cli::ScanItem&& item) {
      found.push_back(std::move(item));
      return true;
    };
    for (const std::string& input : inputs) scanner.add(input, keep);
  }
  py::list list(found.size());
  std::size_t at = 0;
  for (const vx::cli::ScanItem& item : found) {
    const char* kind = item.kind == vx::cli::ScanItem::Kind::drawing   ? "drawing"
                       : item.kind == vx::cli::ScanItem::Kind::skipped ? "skipped"
                                                                       : "failed";
    list[at++] = py::make_tuple(kind, py::bytes(item.path), py::str(item.reason), item.code);
  }
  return list;
}

// The engine's spelling of an output charset it writes (the console program's --charset names and
// the drawings' 8-bit code pages), or None.
py::object engine_charset(const std::string& name) {
  if (vx::app::SameText(name, "UTF-16LE") || vx::app::SameText(name, "UTF-16BE"))
    return py::str(vx::app::SameText(name, "UTF-16LE") ? "UTF-16LE" : "UTF-16BE");
  const int group = vx::app::GroupOfCharset(name);
  if (group >= 0) {
    const int index = vx::app::CharsetIndex(group, name);
    return py::str(vx::app::GroupCharsets(group)[static_cast<std::size_t>(index)]);
  }
  if (const char* page = vx::cli::CodePageCharset(name)) return py::str(page);
  return py::none();
}

}  // namespace

PYBIND11_MODULE(_vellumex, module) {
  module.doc() = "Text and document properties of DWG and DXF drawings (the engine's binding).";
  py::class_<ItemStore>(module, "ItemStore")
      .def("__len__", &ItemStore::size)
      .def("get", &ItemStore::get, py::arg("index"));
  module.def("extract_path", &extract<std::string>, py::arg("path"), py::arg("charset"), py::arg("text"),
             py::arg("items"), py::arg("properties"), py::arg("json_path") = "", py::arg("hash") = false,
             py::arg("timeout_ms") = 0, py::arg("max_memory") = 0, py::arg("include_hidden") = false);
  module.def("extract_data", &extract<py::buffer>, py::arg("data"), py::arg("charset"), py::arg("text"),
             py::arg("items"), py::arg("properties"), py::arg("json_path") = "", py::arg("hash") = false,
             py::arg("timeout_ms") = 0, py::arg("max_memory") = 0, py::arg("include_hidden") = false);
  module.def("detect_path", &detect<std::string>, py::arg("path"));
  module.def("detect_data", &detect<py::buffer>, py::arg("data"));
  module.def(
      "unopened_line",
      [](const std::string& path, const std::string& reason, int code, bool hash) {
        DrawingInfo none;
        std::memset(&none, 0, sizeof none);
        vx::cli::JsonRecord record(path);
        record.set_file(vx::cli::FileFacts(), hash);
        return py::bytes(record.finish(code, reason, none, "", nullptr));
      },
      py::arg("path"), py::arg("reason"), py::arg("code") = static_cast<int>(OVK_ERR_CANT_OPEN),
      py::arg("hash") = false);
  module.def("scan", &scan, py::arg("inputs"));
  module.def(
      "skipped_line",
      [](const std::string& path, const std::string& reason) { return py::bytes(vx::cli::JsonSkipRecord(path, reason)); },
      py::arg("path"), py::arg("reason"));
  module.def("engine_charset", &engine_charset, py::arg("name"));
  module.def("code_name", [](int code) { return std::string(OvkCodeWord(code)); }, py::arg("code"));
  module.def("code_message", [](int code) { return std::string(OvkCodeMessage(code)); }, py::arg("code"));
}
