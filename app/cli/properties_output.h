#pragma once
// Document properties in one field set for DWG and DXF drawings, as "name: value" lines and as
// JSON: title, subject, author, keywords, comments, last saved by, revision, created, modified,
// editing time (dates in ISO 8601, the editing time as an ISO 8601 duration) and custom properties.
#include <string>
#include <utility>
#include <vector>

#include "common/contract.h"

namespace vx::cli {

struct DocumentProperties {
  std::vector<std::pair<const char*, std::string>> fields;  // in print order; dates "" when unknown
  std::vector<std::pair<std::string, std::string>> custom;
};

// The fields of a property record, whichever reader filled it (bounded by each field's size).
DocumentProperties UnifiedProperties(const PropertyRecord& record);

// The ISO 8601 form of a shown date: "02/21/2022 11:23:03" and "2022/02/21 11:23:03" (DXF) as
// "2022-02-21T11:23:03"; "2022-2-21 10:23:3" (DWG) as "2022-02-21T10:23:03". "" for anything else.
std::string IsoDate(const std::string& shown);
// "9 hours 39 minutes", "9 hours,39 minutes", "1 days 2 hours 3 minutes 4 seconds" as "PT9H39M",
// "P1DT2H3M4S"; "" for anything else.
std::string IsoDuration(const std::string& shown);

// "file: PATH" then one "name: value" line per field; line breaks inside values appear as \n.
std::string PropertyLines(const std::string& path, const PropertyRecord& record);
// The JSON object of the unified fields (dates null when unknown, custom properties an object).
std::string PropertiesJson(const PropertyRecord& record);
// A JSON string; invalid UTF-8 becomes U+FFFD.
std::string JsonString(const std::string& text);

}  // namespace vx::cli
