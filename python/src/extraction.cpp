/*
 * read_drawing fills a Drawing from one path in a fixed order: describe it, gather file facts,
 * read text and items in one engine call, read the properties, then build the JSON line.
 * NormalText receives the engine's text writes and passes them through cli::LineEnds into a
 * growing string. ItemCollector stores each text item and, when a JSON record exists, adds it
 * there too. Both callbacks turn any C++ exception into -1, so no exception crosses back through
 * the engine.
 */
#include "extraction.hpp"

#include <chrono>
#include <cstring>
#include <memory>

#include "app/cli/json_record.h"
#include "app/cli/line_ends.h"
#include "common/result_words.h"

namespace vx::python {

namespace {

// The text as the console program writes it: one line-end convention (LF) and a final line end.
class NormalText {
 public:
  explicit NormalText(const vx::Options& options)
      : lines_(cli::UnitFormOf(options.raw().target_charset, options.raw().byte_order == 1), false) {}

  // The stream holds a raw pointer to this object, so the NormalText must outlive every write the
  // engine makes through it.
  OvkOutStream stream() { return OvkOutStream{&NormalText::write, this}; }
  std::string finish() {
    // Flushes what LineEnds still holds into text_ before the string is moved out; call it once,
    // after the engine's last write.
    lines_.finish(text_);
    return std::move(text_);
  }

 private:
  static int write(void* context, const void* data, size_t length) {
    auto* self = static_cast<NormalText*>(context);
    try {
      self->lines_.put(static_cast<const char*>(data), length, self->text_);
      // 0 reports a successful write; the catch reports -1, for instance when the string cannot
      // grow.
      return 0;
    } catch (...) {
      return -1;
    }
  }

  cli::LineEnds lines_;
  std::string text_;
};

// Both pointers are borrowed from read_drawing, whose locals outlive the engine call that invokes
// add.
struct ItemCollector {
  std::vector<vx::Item>* items;
  cli::JsonRecord* json;  // null: no JSON line

  static int add(void* context, const OvkTextItem* raw) {
    auto* self = static_cast<ItemCollector*>(context);
    try {
      vx::Item item = vx::Item::from(*raw);
      // CRLF becomes LF, so "A\r\nB" is stored as "A\nB".
      std::erase_if(item.text, [](char c) { return c == '\r'; });
      self->items->push_back(std::move(item));
      // The unedited raw item goes to the JSON record, and that call's result is returned to the
      // engine as is.
      return self->json != nullptr ? cli::JsonRecord::AddItem(self->json, raw) : 0;
    } catch (...) {
      return -1;
    }
  }
};

}  // namespace

Drawing read_drawing(const std::string& path, const Request& request) {
  Drawing drawing;
  // Zeroed first, so any string field DescribeDrawing leaves unset reads as empty, which the
  // module's or_none turns into None.
  std::memset(&drawing.info, 0, sizeof drawing.info);
  drawing.info.struct_size = sizeof drawing.info;
  vx::Options options;
  options.charset(request.charset);
  options.timeout(std::chrono::milliseconds(request.timeout_ms)).max_memory(request.max_memory);
  options.include_hidden(request.include_hidden);
  // Both requests of the drawing (text and properties) are bound by its limits.
  const vx::detail::RequestLimits limits(options);
  std::unique_ptr<cli::JsonRecord> json;
  // An empty json_path leaves json null; ItemCollector and the final step both test that null.
  if (!request.json_path.empty()) json = std::make_unique<cli::JsonRecord>(request.json_path);

  // The engine refuses what a password protects itself (3001): the text of a drawing whose data
  // are encrypted, the properties of one whose properties are.
  DescribeDrawing(path.c_str(), &drawing.info);
  // The hash is computed only when it is asked for and a JSON line is made, since only that line
  // carries it.
  drawing.file = cli::ReadFileFacts(path, request.hash && json, request.file_time);
  if (json) json->set_file(drawing.file, request.hash);

  // Items come with the text: one engine call fills both the stream and the sink.
  if (request.text || request.items) {
    NormalText text(options);
    OvkOutStream stream = text.stream();
    ItemCollector collector{&drawing.items, json.get()};
    const OvkItemSink items{&ItemCollector::add, &collector};
    drawing.code = request.items ? GetTextItems_V4(path.c_str(), &stream, &items, &options.raw(), nullptr)
                                 : GetTextStream_V4(path.c_str(), &stream, &options.raw(), nullptr);
    // Finished even on failure, because a damaged drawing may keep what was read before the
    // damage.
    std::string whole = text.finish();
    if (drawing.code == OVK_OK) {
      drawing.text = std::move(whole);
    } else if (vx::is_partial(drawing.code, !drawing.items.empty() || whole.find_first_not_of("\r\n") != std::string::npos)) {
      drawing.text = std::move(whole);
      drawing.partial = true;
    }
  }

  auto record = std::make_unique<PropertyRecord>();
  // Properties are read only when the code so far does not count as failed.
  if (request.properties && !vx::Error{drawing.code}.failed()) {
    const int code = GetProperty_V4(path.c_str(), &options.raw(), record.get());
    if (code == OVK_OK) {
      drawing.has_properties = true;
      drawing.properties = vx::unified_properties(*record);
    } else if (!request.text && !request.items) {
      drawing.code = code;
    }
  }

  if (json) {
    const vx::Error error{drawing.code};
    // The record is passed only when properties were read, so a failed property call adds nothing
    // to the line.
    json->finish(drawing.code, error.failed() ? error.message() : "", drawing.info, drawing.text,
                 drawing.has_properties ? record.get() : nullptr)
        .swap(drawing.json);
  }
  return drawing;
}

}  // namespace vx::python
