/*
 * Runs one DXF plug-in request per call against a drawing held as bytes. extract and placed_items
 * each make a self-deleting ScratchDir, write the bytes to drawing.dxf inside it, and call the
 * variant's request. They collect the text through append_to_string, and placed_items also
 * collects items through a sink. make_options places temporary files beside the output. Because of
 * that, extract's check that only drawing.dxf is left in the folder catches any temporary file a
 * request fails to remove.
 */
#pragma once
// Helpers of the DXF tests: a scratch folder, options, and one-call runs of the plug-in requests.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/contract.h"
#include "common/ovkbase.h"
#include "dxf/plugin_entry.h"
#include "plugins/engine_embed_host.h"
#include "dxf/variant.h"
#include "tests/support/dxf_writer.h"

namespace vx::dxf::test {

namespace fs = std::filesystem;

// Each instance owns a new temporary folder, which is removed with everything in it when the
// instance goes out of scope.
class ScratchDir {
 public:
  ScratchDir() {
    // mkdtemp rewrites the trailing XXXXXX in place, so the pattern is copied into a writable,
    // NUL-terminated buffer.
    std::string pattern = (fs::temp_directory_path() / "vx_dxf_XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    char* made = mkdtemp(buffer.data());
    // If mkdtemp fails, path_ stays empty and file() then returns just the name, relative to the
    // working directory.
    path_ = made != nullptr ? made : "";
  }
  ~ScratchDir() {
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string file(const std::string& name) const { return (fs::path(path_) / name).string(); }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    // Names are sorted so tests can compare them against a fixed vector whatever the directory
    // order. Without an error_code, directory_iterator throws if the folder is missing.
    for (const auto& e : fs::directory_iterator(path_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

inline ExtractOptions make_options(const char* charset = "UTF-8", uint32_t flags = OVK_FLAG_FORM1 | OVK_FLAG_SEPARATOR,
                                   uint16_t separator = '\n') {
  ExtractOptions o;
  std::memset(&o, 0, sizeof o);
  // The struct is already zeroed and the copy stops at size-1, so an overlong charset is cut but
  // the field stays terminated.
  std::strncpy(o.target_charset, charset, sizeof o.target_charset - 1);
  std::strcpy(o.language, "English");
  o.flags = flags;
  o.separator = separator;
  o.placement = OVK_PLACEMENT_NEAR;  // temporary files beside the output, where the tests can see them
  return o;
}

inline SourceInfo make_info(uint16_t language = OVK_LANG_WESTERN, bool utf8 = false) {
  SourceInfo info{};
  info.language_code = language;
  // Only the language and the UTF-8 mark are set. Every other field stays zero.
  info.utf8_mark = utf8 ? OVK_UTF8_MARK : 0;
  return info;
}

// The context must be a std::string, and each chunk is appended to it. The callback always returns
// 0, so the writer never sees a failure.
inline int append_to_string(void* context, const void* data, size_t length) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), length);
  return 0;
}

struct Result {
  int code = 0;
  std::string text;
};

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes the drawing into a scratch folder and extracts it to a stream.
inline Result extract(const DxfVariant& variant, const std::string& drawing, const ExtractOptions& options,
                      const SourceInfo& info) {
  ScratchDir dir;
  std::string source = dir.file("drawing.dxf");
  std::ofstream(source, std::ios::binary) << drawing;
  Result r;
  OvkOutStream stream{append_to_string, &r.text};
  const vx::plugins::EngineEmbedHost host;  // embedded documents go to the engine, as in a plug-in
  r.code = get_text_to_stream(variant, source.c_str(), &stream, &options, &info, nullptr, &host);
  // This check runs after the request returns but while the folder still exists, so any file the
  // request left beside the drawing shows up.
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"drawing.dxf"}) << "a temporary file remained";
  return r;
}

inline Result extract(const DxfVariant& variant, const std::string& drawing,
                      uint16_t language = OVK_LANG_WESTERN) {
  // This overload uses the default options and a source info holding only the language, with no
  // UTF-8 mark.
  return extract(variant, drawing, make_options(), make_info(language));
}

// The items of the structured channel, each as "text|kind|tag|x y" (points to 3 significant
// decimals), in the order they are written.
inline std::vector<std::string> placed_items(const DxfVariant& variant, const std::string& drawing) {
  ScratchDir dir;
  const std::string source = dir.file("drawing.dxf");
  std::ofstream(source, std::ios::binary) << drawing;
  std::string text;
  std::vector<std::string> items;
  OvkOutStream stream{append_to_string, &text};
  OvkItemSink sink{[](void* context, const OvkTextItem* item) {
                     char point[64];
                     // %.6g keeps six significant digits: for example, 1.5 prints as "1.5" and
                     // 1234567 as "1.23457e+06".
                     std::snprintf(point, sizeof point, "%.6g %.6g", item->x, item->y);
                     static_cast<std::vector<std::string>*>(context)->push_back(
                         std::string(item->text, item->text_length) + "|" + std::to_string(item->kind) + "|" +
                         std::string(item->tag, item->tag_length) + "|" + point);
                     return 0;
                   },
                   &items};
  const ExtractOptions options = make_options();
  const SourceInfo info = make_info();
  const int code = get_text_items(variant, source.c_str(), &stream, &sink, &options, &info, nullptr, nullptr);
  // No items must come with OVK_ERR_NO_TEXT, and at least one item must come with success.
  EXPECT_EQ(code, items.empty() ? OVK_ERR_NO_TEXT : 0);
  return items;
}

// A drawing holding the given entities in its ENTITIES section.
inline vx::test::DxfWriter entities_of(vx::test::DxfForm form = vx::test::DxfForm::ascii_crlf) {
  // Returns the writer with ENTITIES open. The caller adds entities, then ends the section and the
  // file.
  vx::test::DxfWriter w(form);
  w.section("ENTITIES");
  return w;
}

}  // namespace vx::dxf::test
