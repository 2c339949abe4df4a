#include "extraction.hpp"

#include <cstring>

#include "engine/vellumex.hpp"

namespace vx::python {

namespace {

template <std::size_t N>
std::string field(const char (&text)[N]) {
  return std::string(text, strnlen(text, N));
}

std::vector<std::pair<std::string, std::string>> property_fields(const PropertyRecord& r) {
  return {
      {"title", field(r.title)},
      {"subject", field(r.subject)},
      {"author", field(r.author)},
      {"keywords", field(r.keywords)},
      {"comments", field(r.comments)},
      {"last_saved_by", field(r.last_saved_by[0] != '\0' ? r.last_saved_by : r.manager)},
      {"created", field(r.created)},
      {"modified", field(r.texts_15444[OVK_PROP_MODIFIED_INDEX])},
      {"editing_time", field(r.editing_time)},
  };
}

}  // namespace

Drawing read_drawing(const std::string& path, const Request& request) {
  Drawing drawing;
  const vx::Format format = vx::detect_format(path);
  if (format) {
    drawing.format = format.name;
    drawing.encrypted = format.is_protected;
  }
  vx::Options options;
  options.charset(request.charset).separator('\n');
  if (request.text) {
    vx::Text text = vx::extract_text(path, options);
    drawing.code = text.error.code;
    drawing.text = std::move(text.text);
  }
  if (request.properties && (drawing.code == OVK_OK || drawing.code == OVK_ERR_NO_TEXT)) {
    const vx::Properties properties = vx::read_properties(path, options);
    if (properties) drawing.properties = property_fields(properties.record);
    else if (!request.text) drawing.code = properties.error.code;
  }
  return drawing;
}

}  // namespace vx::python
