#include "dwg/r14/r14_reader.h"

#include <vector>

#include "common/contract.h"
#include "dwg/base/file_image.h"
#include "dwg/r14/r14_file.h"
#include "dwg/r14/r14_select.h"

namespace vx::dwg::r14 {

namespace {

// The class data lie between the section's sentinel and size field and its CRC and end sentinel.
// A class section that does not fit in the file declares nothing.
void read_classes(std::span<const uint8_t> file, const Locators& loc, ClassScan& classes) {
  const uint64_t start = static_cast<uint64_t>(loc.classes_seeker) + 20;
  if (loc.classes_size < 38 || start > file.size()) return;
  const uint64_t length = loc.classes_size - 38;
  if (length > file.size() - start) return;
  read_class_data(file.data() + start, static_cast<size_t>(length), classes);
}

}  // namespace

int extract_r14_text(Source& source, const ReaderOptions& options, const TextSink& sink) {
  // The objects are visited in the map's order, which jumps about the file: the file is read once
  // and every object is decoded in place, with no seek, read or copy of its own.
  FileImage file;
  if (int rc = read_file_image(source, file); rc != 0) return rc;
  Locators loc;
  if (int rc = read_locators(file.bytes(), loc); rc != 0) return rc;
  if (options.log) options.log("Loop Begin For Record Reading at ReadObjMap\r\n");
  std::vector<ObjectMapEntry> map;
  MapOptions map_options;
  map_options.loop_guard = (options.flags & OVK_FLAG_LOOP_GUARD) != 0;
  if (int rc = read_object_map(file.bytes(), loc, map_options, map); rc != 0) return rc;

  Tables tables;
  ObjectPassOptions pass;
  pass.loop_guard = map_options.loop_guard;
  pass.embedded_wanted = (options.flags & OVK_FLAG_EMBED_EXTRACT) != 0;
  pass.embedded_refused = !pass.embedded_wanted && (options.flags & OVK_FLAG_EMBED_REFUSE) != 0;
  pass.on_embedded = options.on_embedded;
  pass.clean = options.clean;
  pass.keep_tags = options.keep_tags;
  read_classes(file.bytes(), loc, pass.classes);
  if (int rc = read_objects(file.bytes(), map, pass, tables); rc != 0) return rc;
  tables.item_facts = options.keep_tags;

  std::vector<PlacedText> placed;
  select_texts(tables, placed);
  if (options.log) options.log("Start Write Text File\n");
  for (const PlacedText& p : placed) {
    const TextItem& t = tables.texts[p.item];
    StoredText text;
    text.bytes = tables.text_of(t);
    text.wide = t.wide != 0;
    text.facts.kind = p.kind != 0 ? p.kind : t.item_kind;
    if (p.block >= 0) {
      const std::string_view name = tables.name_of(tables.blocks[static_cast<size_t>(p.block)]);
      text.facts.block = reinterpret_cast<const uint8_t*>(name.data());
      text.facts.block_length = name.size();
    }
    if (p.entity_mode == kModeModel) {
      text.facts.layout_model = true;
    } else if (p.entity_mode == kModePaper) {
      const std::string_view name = tables.paper_name();
      text.facts.layout = reinterpret_cast<const uint8_t*>(name.data());
      text.facts.layout_length = name.size();
    }
    const std::string_view tag = tables.tag_of(t);
    text.facts.tag = reinterpret_cast<const uint8_t*>(tag.data());
    text.facts.tag_length = tag.size();
    text.facts.has_point = true;
    text.facts.x = p.x;
    text.facts.y = p.y;
    text.facts.z = p.z;
    if (int rc = sink(text); rc != 0) return rc;
  }
  if (options.log) options.log("Write Text File Completed \n");
  return 0;
}

}  // namespace vx::dwg::r14
