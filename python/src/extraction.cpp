#include "extraction.hpp"

#include <cstring>

namespace vx::python {

namespace {

template <std::size_t N>
std::string field(const char (&text)[N]) {
  return std::string(text, strnlen(text, N));
}

std::vector<std::pair<const char*, std::string>> property_fields(const PropertyRecord& r) {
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

// A password-protected drawing that fails is reported as such, whatever step noticed it.
const char* status_word(int code, const vx::Description& description) {
  const vx::Error error{code};
  if (error.failed() && description.is_protected) return vx::status_word(vx::Status::encrypted);
  return vx::status_word(error.status());
}

}  // namespace

Drawing read_drawing(const std::string& path, const Request& request) {
  Drawing drawing;
  drawing.description = vx::describe(path);
  vx::Options options;
  options.charset(request.charset);
  if (request.items) {
    vx::Items items = vx::extract_items(path, options);
    drawing.code = items.error.code;
    drawing.text = std::move(items.text);
    drawing.items = std::move(items.items);
  } else if (request.text) {
    vx::Text text = vx::extract_text(path, options);
    drawing.code = text.error.code;
    drawing.text = std::move(text.text);
  }
  if (request.properties && !vx::Error{drawing.code}.failed()) {
    const vx::Properties properties = vx::read_properties(path, options);
    if (properties) {
      drawing.has_properties = true;
      drawing.properties = property_fields(properties.record);
    } else if (!request.text && !request.items) {
      drawing.code = properties.error.code;
    }
  }
  drawing.status = status_word(drawing.code, drawing.description);
  return drawing;
}

}  // namespace vx::python
