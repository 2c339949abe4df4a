// The extension module vellumex._vellumex: the engine's extraction for Python. Every call reads
// with the interpreter lock released, so threads extract in parallel; the package (vellumex/)
// turns the plain values returned here into results and exceptions.
#include <pybind11/pybind11.h>

#include <cerrno>
#include <string>
#include <system_error>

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

py::dict result_fields(const Drawing& drawing, const Request& request) {
  const bool utf8 = request.charset == "UTF-8";
  py::dict properties;
  for (const auto& [name, value] : drawing.properties) properties[py::str(name)] = text_value(value, utf8);
  py::dict fields;
  fields["code"] = drawing.code;
  fields["format"] = drawing.format;
  fields["encrypted"] = drawing.encrypted;
  fields["text"] = text_value(drawing.text, utf8);
  fields["properties"] = properties;
  return fields;
}

template <class Source>
py::dict extract(const Source& source, const std::string& charset, bool text, bool properties) {
  Request request;
  request.charset = charset;
  request.text = text;
  request.properties = properties;
  const Drawing drawing =
      without_lock(source, [&](const std::string& path) { return vx::python::read_drawing(path, request); });
  return result_fields(drawing, request);
}

template <class Source>
py::tuple detect(const Source& source) {
  const vx::Format format = without_lock(source, [](const std::string& path) { return vx::detect_format(path); });
  return py::make_tuple(format.error.code, format.name, format.is_protected);
}

}  // namespace

PYBIND11_MODULE(_vellumex, module) {
  module.doc() = "Text and document properties of DWG and DXF drawings (the engine's binding).";
  module.def("extract_path", &extract<std::string>, py::arg("path"), py::arg("charset"), py::arg("text"),
             py::arg("properties"));
  module.def("extract_data", &extract<py::buffer>, py::arg("data"), py::arg("charset"), py::arg("text"),
             py::arg("properties"));
  module.def("detect_path", &detect<std::string>, py::arg("path"));
  module.def("detect_data", &detect<py::buffer>, py::arg("data"));
  module.def("error_name", [](int code) { return std::string(OvkErrorName(code)); }, py::arg("code"));
}
