// Embedded OLE objects: skipped, refused, or rebuilt from their chunks and handed to the host (the
// engine, as in a plug-in).
#include "tests/dxf/dxf_test_util.h"
#include "tests/support/cfb_writer.h"
#include "tests/support/unwritable_folder.h"

namespace vx::dxf::test {
namespace {

using vx::test::DxfForm;
using vx::test::DxfWriter;

// A drawing with a text above, an OLE2FRAME whose data are `object` (after the 127-byte first
// chunk that is not part of the document), and a text below.
std::string drawing_with_object(DxfForm form, const std::string& object) {
  // Group 90 gives the byte count of the object alone. The 310 chunks start with one extra
  // 127-byte chunk of 0x01 bytes before the object's own chunks.
  DxfWriter w(form);
  w.section("ENTITIES").text("above", 0, 10);
  w.str(0, "OLE2FRAME").str(100, "AcDbEntity").str(8, "0").str(100, "AcDbOle2Frame").int16(70, 2);
  w.str(3, "Object").point(10, 0, 0).point(11, 1, 1).int16(71, 2).int16(72, 0).int32(90, static_cast<int32_t>(object.size()));
  w.chunk(310, std::string(127, '\x01'));
  // The object is split into 127-byte chunks. For example, 1000 bytes give seven full chunks (889
  // bytes) and a last chunk of 111.
  for (size_t i = 0; i < object.size(); i += 127) w.chunk(310, object.substr(i, 127));
  w.str(1, "OLE");
  w.text("below", 0, 0).endsec().eof();
  return w.bytes();
}

// Wraps the bytes as the single stream "Contents" of a compound file image.
std::string cfb_with_contents(const std::string& contents) {
  vx::test::CfbImage image =
      vx::test::write_cfb({{"Contents", std::vector<uint8_t>(contents.begin(), contents.end()), ""}});
  return std::string(image.bytes.begin(), image.bytes.end());
}

// Every case runs against both an ASCII and a binary drawing. The texts around the object show
// whether reading went on past it: a refused or failed object leaves no text at all.
TEST(EmbeddedObjects, FlagsDecideWhatHappens) {
  std::string junk(1000, 'j');
  struct Case {
    uint32_t flags;
    int code;
    const char* text;
  } cases[] = {
      {0, 0, "above\nbelow"},
      {OVK_FLAG_EMBED_REFUSE, OVK_ERR_OLE_NOT_SUPPORTED, ""},
      {OVK_FLAG_EMBED_EXTRACT, OVK_ERR_CANT_OPEN, ""},  // the data are no compound document
      {OVK_FLAG_EMBED_EXTRACT | OVK_FLAG_EMBED_IGNORE_FAIL, 0, "above\nbelow"},
  };
  for (DxfForm form : {DxfForm::ascii_crlf, DxfForm::binary}) {
    // The 2000-era plug-in is used for both forms, so the two forms differ only in encoding.
    const DxfVariant& v = form == DxfForm::binary ? kOvkDxf15B : kOvkDxf15;
    for (const Case& c : cases) {
      Result r = extract(v, drawing_with_object(form, junk), make_options("UTF-8", OVK_FLAG_FORM1 | OVK_FLAG_SEPARATOR | c.flags),
                         make_info());
      EXPECT_EQ(r.code, c.code) << c.flags;
      EXPECT_EQ(r.text, c.text) << c.flags;
    }
  }
}

TEST(EmbeddedObjects, DocumentReachesTheEngine) {
  // A compound document the engine does not read: its failure stands unless told to go on.
  std::string document = cfb_with_contents("not a drawing");
  for (DxfForm form : {DxfForm::ascii_crlf, DxfForm::binary}) {
    const DxfVariant& v = form == DxfForm::binary ? kOvkDxf14B : kOvkDxf14;
    std::string d = drawing_with_object(form, document);
    // This first run has no EMBED_IGNORE_FAIL, so the engine's failure on the embedded document
    // becomes the request's code.
    Result stands = extract(v, d, make_options("UTF-8", OVK_FLAG_FORM1 | OVK_FLAG_EMBED_EXTRACT), make_info());
    EXPECT_NE(stands.code, 0);
    // Any code other than CANT_OPEN shows that the rebuilt bytes opened as a compound document and
    // failed later, in the engine.
    EXPECT_NE(stands.code, OVK_ERR_CANT_OPEN) << "the rebuilt document did not open as a compound document";
    Result goes_on = extract(
        v, d, make_options("UTF-8", OVK_FLAG_FORM1 | OVK_FLAG_SEPARATOR | OVK_FLAG_EMBED_EXTRACT | OVK_FLAG_EMBED_IGNORE_FAIL),
        make_info());
    EXPECT_EQ(goes_on.code, 0);
    EXPECT_EQ(goes_on.text, "above\nbelow");
  }
}

TEST(EmbeddedObjects, EmbeddedDrawingTextComesFirst) {
  std::string dwg = read_file(std::string(VX_SHARED_DIR) + "/corpus/synth-dwg/ver_R2000_AC1015.dwg");
  if (dwg.empty()) GTEST_SKIP() << "corpus drawing not found";
  std::string d = drawing_with_object(DxfForm::ascii_crlf, cfb_with_contents(dwg));
  ExtractOptions o = make_options("UTF-8", OVK_FLAG_FORM1 | OVK_FLAG_SEPARATOR | OVK_FLAG_EMBED_EXTRACT);
  Result r = extract(kOvkDxf15, d, o, make_info());
  // The embedded DWG needs its own plug-in. When that plug-in is not built, the test is skipped
  // rather than failed.
  if (r.code == OVK_ERR_PLUGIN_MISSING) GTEST_SKIP() << "no DWG plug-in built";
  ASSERT_EQ(r.code, 0);
  ASSERT_GT(r.text.size(), std::string("\nabove\nbelow").size());
  // "\nabove\nbelow" is 12 characters (three newlines and nine letters). Ending with exactly these
  // shows that the embedded drawing's text was written before "above" and kept apart from it by a
  // newline.
  EXPECT_EQ(r.text.substr(r.text.size() - 12), "\nabove\nbelow");
  EXPECT_NE(r.text.find("Version test AC1015"), std::string::npos);
}

TEST(EmbeddedObjects, NeedNoTemporaryFolder) {
  // The object's document is rebuilt in memory: a temporary folder nobody can write changes nothing.
  const std::string dwg = read_file(std::string(VX_SHARED_DIR) + "/corpus/synth-dwg/ver_R2000_AC1015.dwg");
  ScratchDir scratch;
  // The unwritable folder becomes TMPDIR for the requests below, so any attempt to write a
  // temporary file there would fail.
  const vx::test::UnwritableFolder unwritable(scratch.path());
  ExtractOptions o = make_options("UTF-8", OVK_FLAG_FORM1 | OVK_FLAG_SEPARATOR | OVK_FLAG_EMBED_EXTRACT);
  // This clears the NEAR placement that make_options sets, so the requests do not use the
  // placement beside the output.
  o.placement = 0;
  const SourceInfo info = make_info();
  const vx::plugins::EngineEmbedHost host;
  for (DxfForm form : {DxfForm::ascii_crlf, DxfForm::binary}) {
    const DxfVariant& v = form == DxfForm::binary ? kOvkDxf15B : kOvkDxf15;
    // Both drawings are written before ScopedTmpdir takes effect, and they are rewritten for each
    // form.
    const std::string unknown_path = scratch.file("unknown.dxf"), drawing_path = scratch.file("drawing.dxf");
    std::ofstream(unknown_path, std::ios::binary) << drawing_with_object(form, cfb_with_contents("not a drawing"));
    std::ofstream(drawing_path, std::ios::binary) << drawing_with_object(form, cfb_with_contents(dwg));
    const vx::test::ScopedTmpdir tmpdir(unwritable.path());
    std::string text;
    OvkOutStream stream{append_to_string, &text};
    // The unknown compound document must still reach the engine and fail there, rather than
    // failing to open.
    const int unknown = get_text_to_stream(v, unknown_path.c_str(), &stream, &o, &info, nullptr, &host);
    EXPECT_NE(unknown, 0);
    EXPECT_NE(unknown, OVK_ERR_CANT_OPEN) << "the document did not reach the engine";
    // Without the corpus DWG only the unknown document is checked. A missing DWG plug-in likewise
    // ends the checks for that form.
    if (dwg.empty()) continue;
    // The stream and its string are reused, so the first request's output is cleared before the
    // second.
    text.clear();
    const int code = get_text_to_stream(v, drawing_path.c_str(), &stream, &o, &info, nullptr, &host);
    if (code == OVK_ERR_PLUGIN_MISSING) continue;
    EXPECT_EQ(code, 0);
    EXPECT_NE(text.find("Version test AC1015"), std::string::npos);
  }
}

}  // namespace
}  // namespace vx::dxf::test
