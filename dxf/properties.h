#pragma once
// Document properties of a DXF drawing: dates and editing time from the header variables, and in
// 2000-era drawings the summary texts, revision number and custom properties of the header and of
// the first XRECORD.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "common/contract.h"
#include "common/property_slots.h"
#include "dxf/collection.h"
#include "dxf/pair.h"
#include "dxf/text_channel.h"
#include "dxf/variant.h"

namespace vx::dxf {

// "%02i/%02i/%04i %02i:%02i:%02i" (language 1000) or "%04i/%02i/%02i ..." from a day number;
// empty for day numbers before the base date.
std::string format_date(double julian_day, uint16_t language);
std::string format_editing_time(double days, bool in_hours);

class PropertyWalker final : public PairSink {
 public:
  PropertyWalker(const DxfVariant& variant, uint16_t language, TextChannel& channel, PropertyRecord& record)
      : v_(variant),
        language_(language),
        channel_(channel),
        record_(record),
        utf8_target_(is_utf8_charset(channel.target_charset(), std::strlen(channel.target_charset()))) {}

  bool recognises(int code) const override;
  int on_pair(const Pair& pair) override;
  bool finished() const override { return end_of_file_ || !keep_reading_; }
  void physical_end() override { end_of_file_ = true; }

 private:
  enum class Mark : uint8_t {
    none, created, created_universal, updated, updated_universal, editing, title, author, keywords, subject, comments,
    custom_tag, custom_value
  };

  // A date the header may give twice: in the local time of the machine that saved the drawing and
  // in universal time.
  struct DateVariables {
    std::optional<double> local;
    std::optional<double> universal;
  };

  // Converts a text value (its first 255 bytes, "^M" and "^J" as line breaks in the 2000-era
  // readers) to the target charset into `out`. 0 or 3000.
  int convert_value(std::string_view value, std::string& out);
  int store_text(std::string_view value, char* field, size_t size);
  // "$CUSTOMPROPERTY" after its "$CUSTOMPROPERTYTAG", and the "name=value" texts of the XRECORD.
  int add_custom(std::string_view name, std::string_view value);
  void store_ascii(const std::string& text, char* field, size_t size);
  void store_date(const DateVariables& date, char* field, size_t size);

  const DxfVariant& v_;
  uint16_t language_;
  TextChannel& channel_;
  PropertyRecord& record_;
  Section section_ = Section::none;
  bool section_opened_ = false;
  bool end_of_file_ = false;
  bool keep_reading_ = true;
  Mark mark_ = Mark::none;
  bool is_xrecord_ = false;
  bool xrecord_confirmed_ = false;
  bool utf8_target_;
  DateVariables created_;
  DateVariables updated_;
  std::string custom_tag_;  // the raw name of the "$CUSTOMPROPERTY" to come
  std::string converted_;
  std::string converted_name_;
};

}  // namespace vx::dxf
