/*
 * Drives one extraction of an in-memory drawing: the first input byte picks the language and the
 * rule bits, the code page comes from the drawing's head, the text walk and output stage write
 * into a stream that drops every byte, and a property walk then rereads the same bytes. When items
 * are on, their sink aborts on a broken invariant, so it surfaces as a crash.
 */
#include "dxf/fuzz_harness.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/contract.h"
#include "common/ovkbase.h"
#include "dxf/ascii_reader.h"
#include "dxf/binary_reader.h"
#include "dxf/code_page_scan.h"
#include "dxf/embedded_ole.h"
#include "dxf/output_stage.h"
#include "dxf/properties.h"
#include "dxf/section_walk.h"
#include "dxf/text_channel.h"

namespace vx::dxf {
namespace {

struct Memory {
  const uint8_t* data;
  size_t size;
  size_t position;
};

// Copies at most what remains and advances; once all bytes are read it returns 0, which ends the
// reader's input. Example: size 10, position 8, 4 asked: 2 copied.
size_t read_memory(void* context, char* buffer, size_t size) {
  auto* m = static_cast<Memory*>(context);
  size_t n = std::min(size, m->size - m->position);
  std::memcpy(buffer, m->data + m->position, n);
  m->position += n;
  return n;
}

int discard(void*, const void*, size_t) { return 0; }

constexpr uint16_t kLanguages[] = {OVK_LANG_WESTERN, OVK_LANG_JAPANESE, OVK_LANG_SIMPLIFIED_CHINESE,
                                   OVK_LANG_KOREAN, 0};

}  // namespace

int fuzz_extract(const uint8_t* data, size_t size, bool binary) {
  if (size == 0) return 0;
  // The first byte picks the language and the rule set; the rest is the drawing.
  uint8_t selector = data[0];
  ++data;
  --size;
  // Five entries, so selector 7 picks the third and selector 4 the trailing 0; bits 0x08 to 0x40
  // pick the rules below.
  uint16_t language = kLanguages[selector % 5];
  bool newer = (selector & 0x08) != 0;

  ExtractOptions options;
  std::memset(&options, 0, sizeof options);
  std::strcpy(options.target_charset, "UTF-8");
  options.flags = OVK_FLAG_SEPARATOR | ((selector & 0x10) ? OVK_FLAG_SIZE_LIMIT : 0);
  options.size_limit = 4096;
  options.separator = '\n';
  OvkOutStream stream{discard, nullptr};
  TextChannel channel(&options, language, false);
  channel.set_stream(&stream);
  {
    // The drawing's own page, as the plug-ins look it up before reading.
    Memory head{data, size, binary ? std::min(size, kBinarySentinelSize) : 0};
    // For binary input the scan skips the first kBinarySentinelSize bytes, or all of a shorter
    // input, as the reader below does.
    channel.set_code_page(drawing_code_page(scan_declared_code_page(read_memory, &head, binary), language));
  }
  OleTarget target;
  target.options = &options;
  target.stream = &stream;
  target.channel = &channel;
  // ASCII drawings carry the OLE chunks as hex text; the target names no host, so no embedded
  // document's kind is known.
  OleCollector ole(target, !binary);

  // The structured channel: layouts, block records and LAYOUT objects are read only for it.
  const bool with_items = (selector & 0x20) != 0;
  // Aborts when the text or layout has no NUL at its stated length, or when the hidden flag and
  // the hidden reason disagree.
  static const OvkItemSink kItems{[](void*, const OvkTextItem* item) {
                                    if (item->text[item->text_length] != '\0' || item->layout[item->layout_length] != '\0' ||
                                        ((item->flags & OVK_ITEM_HIDDEN) != 0) != (item->hidden != OVK_HIDDEN_NONE))
                                      std::abort();
                                    return 0;
                                  },
                                  nullptr};
  WalkRules rules;
  rules.ascii = !binary;
  rules.newer_rules = newer;
  rules.items = with_items;
  rules.clean.rule = byte_rule_for(channel.code_page().language);
  rules.clean.big_font_escapes = newer;
  TextWalker walker(rules, channel, ole);
  Memory memory{data, size, 0};
  int code;
  if (binary) {
    memory.position = std::min(size, kBinarySentinelSize);
    code = BinaryReader(read_memory, &memory).run(walker);
  } else {
    AsciiReaderOptions ro;
    ro.rule = newer ? ByteRule::both_high : byte_rule_for(channel.code_page().language);
    code = AsciiReader(read_memory, &memory, ro).run(walker);
  }
  if (code == 0) {
    OutputRules out;
    out.newer_rules = newer;
    out.rule = rules.clean.rule;
    out.max_placed = 100000;
    out.items = with_items;
    out.include_hidden = (selector & 0x40) != 0;
    auto order = select_and_order(walker.collection(), out);
    code = write_texts(walker.collection(), order, out, channel, with_items ? &kItems : nullptr);
  }

  // The property walk over the same bytes.
  PropertyRecord record;
  std::memset(&record, 0, sizeof record);
  // A channel of its own and a fresh cursor over the same bytes; the property walk's result is
  // dropped, so the returned code is the text walk's or the output stage's.
  TextChannel property_channel(&options, language, false);
  property_channel.mark_started();
  const DxfVariant& variant = binary ? (newer ? kOvkDxf15B : kOvkDxf14B) : (newer ? kOvkDxf15 : kOvkDxf14);
  PropertyWalker properties(variant, language, property_channel, record);
  Memory again{data, size, binary ? std::min(size, kBinarySentinelSize) : 0};
  if (binary) BinaryReader(read_memory, &again).run(properties);
  else AsciiReader(read_memory, &again, AsciiReaderOptions{}).run(properties);
  return code;
}

}  // namespace vx::dxf
