// Document properties: dates, editing time, summary texts of the header and of the first XRECORD.
#include "dxf/properties.h"

#include <string_view>
#include <utility>
#include <vector>

#include "common/property_slots.h"
#include "tests/dxf/dxf_test_util.h"

namespace vx::dxf::test {
namespace {

using vx::test::DxfForm;
using vx::test::DxfWriter;

// Writes the drawing to a scratch folder and runs the variant's property request with default
// options and the given language. The record is filled in place and the request's code is
// returned.
int properties_of(const DxfVariant& v, const std::string& drawing, PropertyRecord& record,
                  uint16_t language = OVK_LANG_WESTERN) {
  ScratchDir dir;
  std::string source = dir.file("drawing.dxf");
  std::ofstream(source, std::ios::binary) << drawing;
  ExtractOptions o = make_options();
  SourceInfo info = make_info(language);
  return get_property(v, source.c_str(), &o, &record, &info);
}

TEST(Properties, DateAndEditingTimeTexts) {
  // Dates are day counts with a fraction for the time of day: 2451545.0 gives 1 January 2000 at
  // midnight, and 2451604.75 (59.75 days later) gives 29 February at 18:00. Western order is
  // month/day/year; Chinese and Japanese are year/month/day. A value as small as 12.0 gives an
  // empty text.
  EXPECT_EQ(format_date(2451545.0, OVK_LANG_WESTERN), "01/01/2000 00:00:00");
  EXPECT_EQ(format_date(2451545.0, OVK_LANG_SIMPLIFIED_CHINESE), "2000/01/01 00:00:00");
  EXPECT_EQ(format_date(2451604.75, OVK_LANG_JAPANESE), "2000/02/29 18:00:00");
  EXPECT_EQ(format_date(2460000.5, OVK_LANG_WESTERN), "02/24/2023 12:00:00");
  EXPECT_EQ(format_date(12.0, OVK_LANG_WESTERN), "");
  // Editing time is in days, and leading zero units are left out. The full form (false) goes down
  // to seconds: 0.0001 days is 8.64 seconds, shown as "8 seconds". The short form (true) joins
  // units with a comma and drops seconds: 0.01 days is 14 minutes 24 seconds, shown as "14
  // minutes".
  EXPECT_EQ(format_editing_time(0.5, false), "12 hours 0 minutes 0 seconds");
  EXPECT_EQ(format_editing_time(0.5, true), "12 hours,0 minutes");
  EXPECT_EQ(format_editing_time(2.25, false), "2 days 6 hours 0 minutes 0 seconds");
  EXPECT_EQ(format_editing_time(0.01, true), "14 minutes");
  EXPECT_EQ(format_editing_time(0.0001, false), "8 seconds");
}

// The drawing has two HEADER sections. The first holds the version, creation date, editing time
// and title; the second holds only $TDUPDATE. Between them, OBJECTS holds two XRECORDs, and only
// the first carries summary texts after its 280 group.
std::string header_drawing(DxfForm form) {
  DxfWriter w(form);
  w.section("HEADER").str(9, "$ACADVER").str(1, "AC1015");
  w.str(9, "$TDCREATE").real(40, 2451545.0).str(9, "$TDINDWG").real(40, 0.5);
  w.str(9, "$TITLE").str(1, "My title");
  w.endsec();
  w.section("OBJECTS").str(0, "DICTIONARY").str(100, "AcDbDictionary");
  w.str(0, "XRECORD").str(100, "AcDbXrecord").int16(280, 1).str(1, "ignored").str(2, "X title");
  w.str(4, "X author").str(8, "saver").str(0, "XRECORD").str(100, "AcDbXrecord").str(4, "second");
  w.endsec().section("HEADER").str(9, "$TDUPDATE").real(40, 2451545.0).endsec().eof();
  return w.bytes();
}

TEST(Properties, ByPlugin) {
  PropertyRecord r;
  // R12 to R14: dates from the first section only.
  ASSERT_EQ(properties_of(kOvkDxf14, header_drawing(DxfForm::ascii_crlf), r), 0);
  // The header's $TITLE is not read by this plug-in, and the $TDUPDATE in the later HEADER is not
  // read either.
  EXPECT_STREQ(r.created, "01/01/2000 00:00:00");
  EXPECT_STREQ(r.editing_time, "12 hours 0 minutes 0 seconds");
  EXPECT_STREQ(r.title, "");
  EXPECT_STREQ(r.texts_15444[OVK_PROP_UPDATED_INDEX], "");

  // 2000-era ASCII: header summary, then the first XRECORD overrides the title; reading stops after it.
  ASSERT_EQ(properties_of(kOvkDxf15, header_drawing(DxfForm::ascii_crlf), r), 0);
  EXPECT_STREQ(r.title, "X title");
  EXPECT_STREQ(r.author, "X author");
  EXPECT_STREQ(r.last_saved_by, "saver");
  // The 2000-era ASCII plug-in writes the short editing-time form. $TDUPDATE comes after the point
  // where reading stops, so the updated slot stays empty.
  EXPECT_STREQ(r.editing_time, "12 hours,0 minutes");
  EXPECT_STREQ(r.texts_15444[OVK_PROP_UPDATED_INDEX], "");

  // 2000-era binary: the XRECORD, not the header texts.
  ASSERT_EQ(properties_of(kOvkDxf15B, header_drawing(DxfForm::binary), r), 0);
  EXPECT_STREQ(r.title, "X title");
  EXPECT_STREQ(r.created, "01/01/2000 00:00:00");

  // The Korean language gives a year-first date. The older binary plug-in takes no author from the
  // XRECORD.
  ASSERT_EQ(properties_of(kOvkDxf14B, header_drawing(DxfForm::binary), r, OVK_LANG_KOREAN), 0);
  EXPECT_STREQ(r.created, "2000/01/01 00:00:00");
  EXPECT_STREQ(r.author, "");
}

TEST(Properties, DatesInUniversalTimeWhereTheDrawingHasIt) {
  // 21 February 2022 10:23:03 universal time, 11:23:03 local time; a universal time of another
  // day than the local one cannot be the same moment (a writer's stale template value).
  constexpr double kLocal = 2459632.474340278;
  // kLocal minus kUniversal is 0.0416667 days, exactly one hour. kStale lies about 1099 days
  // earlier.
  constexpr double kUniversal = 2459632.432673611;
  constexpr double kStale = 2458532.153996898;
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, double>> variables;
    const char* created;
    const char* updated;
  };
  // A universal date replaces the local one even when it comes first in the header. It is rejected
  // when it falls on another day: kLocal - 0.6 is on 20 February while the local date is 21
  // February. It is also rejected when it lies before the base date, like 0.0. Updated stays empty
  // when the drawing has no $TDUPDATE.
  const Case cases[] = {
      {"local time only (R12 to R14)", {{"$TDCREATE", kLocal}, {"$TDUPDATE", kLocal + 1}},
       "02/21/2022 11:23:03", "02/22/2022 11:23:03"},
      {"both: the universal time",
       {{"$TDCREATE", kLocal}, {"$TDUCREATE", kUniversal}, {"$TDUPDATE", kLocal + 1}, {"$TDUUPDATE", kUniversal + 1}},
       "02/21/2022 10:23:03", "02/22/2022 10:23:03"},
      {"the universal time before the local one", {{"$TDUCREATE", kUniversal}, {"$TDCREATE", kLocal}},
       "02/21/2022 10:23:03", ""},
      {"a universal time that cannot be the local time's moment",
       {{"$TDCREATE", kLocal}, {"$TDUCREATE", kStale}, {"$TDUPDATE", kLocal}, {"$TDUUPDATE", kLocal - 0.6}},
       "02/21/2022 11:23:03", "02/21/2022 11:23:03"},
      {"a universal time before the base date", {{"$TDCREATE", kLocal}, {"$TDUCREATE", 0.0}}, "02/21/2022 11:23:03", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (DxfForm form : {DxfForm::ascii_crlf, DxfForm::binary}) {
      DxfWriter w(form);
      w.section("HEADER").str(9, "$ACADVER").str(1, "AC1015");
      for (const auto& [name, value] : c.variables) w.str(9, name).real(40, value);
      w.endsec().eof();
      PropertyRecord r;
      ASSERT_EQ(properties_of(form == DxfForm::binary ? kOvkDxf15B : kOvkDxf15, w.bytes(), r), 0);
      EXPECT_STREQ(r.created, c.created);
      EXPECT_STREQ(r.texts_15444[OVK_PROP_UPDATED_INDEX], c.updated);
    }
  }
}

// The record is filled with 0x55 bytes first, so any field the request left untouched would show.
// A drawing without properties must come back with every byte zero.
TEST(Properties, DrawingWithoutPropertiesIsAllZero) {
  PropertyRecord r;
  std::memset(&r, 0x55, sizeof r);
  DxfWriter w;
  ASSERT_EQ(properties_of(kOvkDxf15, w.section("ENTITIES").endsec().eof().bytes(), r), 0);
  PropertyRecord zero;
  std::memset(&zero, 0, sizeof zero);
  EXPECT_EQ(std::memcmp(&r, &zero, sizeof r), 0);
  // A file holding just one pair with group code 1072 is rejected as not a drawing.
  EXPECT_EQ(properties_of(kOvkDxf14, "1072\r\nx\r\n", r), OVK_ERR_INVALID_DRAWING);
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Collects the custom properties in the order for_each_custom_property reports them.
Pairs custom_of(const PropertyRecord& record) {
  Pairs out;
  for_each_custom_property(record, [&](std::string_view name, std::string_view value) {
    out.emplace_back(std::string(name), std::string(value));
  });
  return out;
}

// Header custom properties of a 2004-era drawing, then the summary XRECORD of the 2000 format
// (8-bit texts in code page 1252).
std::string custom_drawing(DxfForm form, int header_pairs) {
  DxfWriter w(form);
  w.section("HEADER").str(9, "$ACADVER").str(1, "AC1018");
  // The header starts with a value that has no tag. It ends with a tag whose next $CUSTOMPROPERTY
  // comes only after another variable. Neither may produce a pair.
  w.str(9, "$CUSTOMPROPERTY").str(1, "value without a tag");
  for (int i = 0; i < header_pairs; ++i)
    w.str(9, "$CUSTOMPROPERTYTAG").str(1, "H" + std::to_string(i)).str(9, "$CUSTOMPROPERTY").str(1, "v^Jw");
  w.str(9, "$CUSTOMPROPERTYTAG").str(1, "tag without a value").str(9, "$TDCREATE").real(40, 2451545.0);
  w.str(9, "$CUSTOMPROPERTY").str(1, "not the value of that tag");
  w.endsec();
  w.section("OBJECTS").str(0, "XRECORD").str(100, "AcDbXrecord").str(1, "DWGPROPS COOKIE").str(2, "T");
  // The XRECORD entries are "name=value" texts. "=" has neither name nor value, "H0=again" repeats
  // a header name, and "Caf\xE9" holds code page 1252 bytes.
  w.str(9, "7").str(300, "Client=ACME").str(301, "=").str(302, "H0=again").str(303, "Caf\xE9=\xE9t\xE9");
  w.real(40, 0.0).str(1, "").int32(90, 0).str(0, "DICTIONARY").str(9, "not read").endsec().eof();
  return w.bytes();
}

TEST(Properties, RevisionAndCustomProperties) {
  struct Case {
    const char* what;
    const DxfVariant& variant;
    DxfForm form;
    int header_pairs;
    const char* revision;
    Pairs custom;
  };
  // Expected pairs: header pairs first, with "^J" turned into a newline. Then come the XRECORD's
  // usable entries, with byte E9 converted to UTF-8 C3 A9. The untagged value, the dangling tag,
  // "=" and the repeated H0 are left out.
  const Pairs ascii_pairs = {{"H0", "v\nw"}, {"Client", "ACME"}, {"Caf\xC3\xA9", "\xC3\xA9t\xC3\xA9"}};
  Pairs full;
  // With 20 header pairs only H0 to H15 fill the 16 slots, leaving none for the XRECORD's entries.
  for (int i = 0; i < 16; ++i) full.emplace_back("H" + std::to_string(i), "v\nw");
  // The revision "7" is the text of the XRECORD's group 9 entry. The older plug-in reads neither
  // the revision nor any custom pair.
  const Case cases[] = {
      {"ASCII: header pairs, then the XRECORD's", kOvkDxf15, DxfForm::ascii_crlf, 1, "7", ascii_pairs},
      {"binary: the same", kOvkDxf15B, DxfForm::binary, 1, "7", ascii_pairs},
      {"more pairs than slots: the first 16", kOvkDxf15, DxfForm::ascii_crlf, 20, "7", full},
      {"R12 to R14 readers: none", kOvkDxf14, DxfForm::ascii_crlf, 1, "", {}},
  };
  for (const Case& c : cases) {
    PropertyRecord r;
    ASSERT_EQ(properties_of(c.variant, custom_drawing(c.form, c.header_pairs), r), 0) << c.what;
    EXPECT_STREQ(r.revision, c.revision) << c.what;
    EXPECT_EQ(custom_of(r), c.custom) << c.what;
    // Every case, the older plug-in included, still reads $TDCREATE from the header.
    EXPECT_STREQ(r.created, "01/01/2000 00:00:00") << c.what;
  }
}

TEST(Properties, CorpusDrawingsWithRevisionAndCustomProperties) {
  const std::string corpus = std::string(VX_SHARED_DIR) + "/corpus/";
  // Without the corpus's README the test is skipped. A single missing drawing is passed over by
  // the continue below.
  if (!std::ifstream(corpus + "README.md")) GTEST_SKIP() << "no corpus at " << corpus;
  const Pairs client = {{"Client", "ACME Synthetic"}};
  const Pairs both = {{"Project", "Synth-Project-42"}, {"Client", "ACME Synthetic"}};
  struct Drawing {
    const char* path;
    const DxfVariant& variant;
    const char* revision;
    Pairs custom;
  };
  const Drawing drawings[] = {
      {"synth/ver_R2000_AC1015.dxf", kOvkDxf15, "7", client},
      {"synth/ver_R2000_AC1015_bin.dxf", kOvkDxf15B, "7", client},
      {"synth/cp_ANSI_932_R2000.dxf", kOvkDxf15, "7", client},
      {"synth-cp/cp_ANSI_1251_R2000_bin.dxf", kOvkDxf15B, "7", client},
      {"synth/ver_R2004_AC1018.dxf", kOvkDxf15, "7", both},
      {"synth/ver_R2018_AC1032_bin.dxf", kOvkDxf15B, "7", both},
      // Written by the CAD program: the summary record holds only unused "=" entries.
      {"acadsharp/sample_AC1015_ascii.dxf", kOvkDxf15, "", {}},
      {"libredwg/example_2000.dxfb", kOvkDxf15B, "", {}},
  };
  for (const Drawing& d : drawings) {
    const std::string path = corpus + d.path;
    if (!std::ifstream(path)) continue;
    PropertyRecord r;
    ExtractOptions o = make_options();
    SourceInfo info = make_info(OVK_LANG_WESTERN);
    ASSERT_EQ(get_property(d.variant, path.c_str(), &o, &r, &info), 0) << d.path;
    EXPECT_STREQ(r.revision, d.revision) << d.path;
    EXPECT_EQ(custom_of(r), d.custom) << d.path;
  }
}

}  // namespace
}  // namespace vx::dxf::test
