/*
 * Turns what a worker gave for a drawing into the HTTP answer of one endpoint. MakeAnswer sends
 * every outcome other than answered, and any record without a string status, to LostWorker, which
 * reports the loss as plain text or JSON. Otherwise the record is parsed without its top-level
 * items, and HttpStatusOf maps its status word to the HTTP status. The endpoint then picks the
 * body: the raw record, its text, or the metadata that MetadataOf builds from kTikaKeys, the
 * custom properties and the vellumex fields. Dump writes each JSON body on one line ending in a
 * newline.
 */
#include "app/server/tika_answer.h"

#include <nlohmann/json.hpp>

namespace vx::server {
namespace {

using Json = nlohmann::ordered_json;

// JSON text of a value; bytes that are not UTF-8 become U+FFFD instead of an exception.
std::string Dump(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n"; }

// The record's property names and Tika's names for them.
constexpr std::pair<const char*, const char*> kTikaKeys[] = {
    {"title", "dc:title"},
    {"author", "dc:creator"},
    {"subject", "dc:subject"},
    {"keywords", "meta:keyword"},
    {"comments", "w:comments"},
    {"last_saved_by", "meta:last-author"},
    {"revision", "cp:revision"},
    {"created", "dcterms:created"},
    {"modified", "dcterms:modified"},
    {"editing_time", "meta:editing-time"},
};

// Any format string containing DXF gives image/vnd.dxf and every other string gives image/vnd.dwg;
// a missing or non-string format gives the generic octet stream.
std::string ContentTypeOf(const Json& record) {
  const auto format = record.find("format");
  if (format == record.end() || !format->is_string()) return "application/octet-stream";
  const std::string name = format->get<std::string>();
  return name.find("DXF") != std::string::npos ? "image/vnd.dxf" : "image/vnd.dwg";
}

// Copies only a non-empty string, so empty properties and numbers or objects under that name never
// reach the metadata.
void PutString(Json& to, const char* key, const Json& from, const char* field) {
  const auto value = from.find(field);
  if (value != from.end() && value->is_string() && !value->get<std::string>().empty()) to[key] = *value;
}

// The record as Tika's metadata: Content-Type, the properties that have a value, custom
// properties as custom:NAME, what the drawing is as vellumex:*, and for a drawing that was not read
// the reason as X-TIKA:EXCEPTION:container_exception.
Json MetadataOf(const Json& record) {
  Json meta = Json::object();
  meta["Content-Type"] = ContentTypeOf(record);
  meta["X-TIKA:Parsed-By"] = Json::array({"vellumex-server"});
  const auto properties = record.find("properties");
  if (properties != record.end() && properties->is_object()) {
    // A property that is missing from the record leaves its Tika key out of the metadata entirely.
    for (const auto& [field, key] : kTikaKeys) PutString(meta, key, *properties, field);
    const auto custom = properties->find("custom");
    if (custom != properties->end() && custom->is_object())
      for (const auto& [name, value] : custom->items())
        if (value.is_string()) meta["custom:" + name] = value;
  }
  PutString(meta, "vellumex:status", record, "status");
  PutString(meta, "vellumex:format", record, "format");
  PutString(meta, "vellumex:version", record, "version");
  PutString(meta, "vellumex:codepage", record, "codepage");
  const std::string status = record.value("status", "");
  // Status words other than ok and no_text carry the record's message, or the status word itself
  // when the record has no message.
  if (status != "ok" && status != "no_text") meta["X-TIKA:EXCEPTION:container_exception"] = record.value("message", status);
  return meta;
}

// Only a hung worker is reported as limit, with the status HttpStatusOf gives that word (422);
// crashed stays crashed and every other kind becomes io_error, both with 500.
Answer LostWorker(Endpoint endpoint, const WorkerOutcome& outcome) {
  Answer answer;
  const bool hung = outcome.kind == WorkerOutcome::Kind::hung;
  answer.status_word = hung ? "limit" : outcome.kind == WorkerOutcome::Kind::crashed ? "crashed" : "io_error";
  answer.http_status = hung ? HttpStatusOf("limit") : 500;
  std::string message = outcome.detail.empty() ? "the drawing could not be read" : outcome.detail;
  // The text and meta_key endpoints answer as plain text of the form "word: message"; the other
  // endpoints answer with a JSON object holding status and message.
  if (endpoint == Endpoint::text || endpoint == Endpoint::meta_key) {
    answer.content_type = "text/plain; charset=UTF-8";
    answer.body = answer.status_word + ": " + message + "\n";
  } else {
    answer.content_type = "application/json";
    answer.body = Dump(Json{{"status", answer.status_word}, {"message", message}});
  }
  return answer;
}

}  // namespace

// Any word not listed here, crashed and io_error included, falls to 500.
int HttpStatusOf(const std::string& status_word) {
  if (status_word == "ok" || status_word == "no_text") return 200;
  if (status_word == "unsupported") return 415;
  if (status_word == "damaged" || status_word == "encrypted" || status_word == "limit") return 422;
  return 500;
}

Answer MakeAnswer(Endpoint endpoint, const WorkerOutcome& outcome, const std::string& key, bool json) {
  if (outcome.kind != WorkerOutcome::Kind::answered) return LostWorker(endpoint, outcome);
  // The answers need no items: they are left out while parsing, which keeps a drawing of many
  // texts from costing its record several times over in memory.
  const Json::parser_callback_t without_items = [](int depth, Json::parse_event_t event, Json& parsed) {
    // Returning false drops the key together with its value. Depth 1 limits this to the record's
    // own items, so an items key nested deeper is kept.
    return !(event == Json::parse_event_t::key && depth == 1 && parsed == "items");
  };
  // With exceptions off, malformed text gives a discarded value, which is not an object and so is
  // caught by the check below.
  Json record = Json::parse(outcome.record, without_items, false);
  if (!record.is_object() || !record.contains("status") || !record["status"].is_string()) {
    WorkerOutcome broken;
    broken.kind = WorkerOutcome::Kind::failed;
    broken.detail = "the reader gave no record of the drawing";
    return LostWorker(endpoint, broken);
  }
  Answer answer;
  answer.status_word = record["status"].get<std::string>();
  answer.http_status = HttpStatusOf(answer.status_word);
  // Only ok and no_text map to 200, so read_whole holds for exactly those two words.
  const bool read_whole = answer.http_status == 200;
  switch (endpoint) {
    case Endpoint::record:
      answer.content_type = "application/json";
      // The worker's bytes go out unchanged, items included, because the parsed copy lacks them.
      answer.body = outcome.record;
      break;
    case Endpoint::text:
      answer.content_type = "text/plain; charset=UTF-8";
      // The text of a drawing that was not read whole is not given as its text.
      answer.body = read_whole ? record.value("text", "") : answer.status_word + ": " + record.value("message", "") + "\n";
      break;
    case Endpoint::meta:
      answer.content_type = "application/json";
      answer.body = Dump(MetadataOf(record));
      break;
    case Endpoint::rmeta: {
      Json meta = MetadataOf(record);
      // The content is empty for a drawing not read whole, while its metadata still carries the
      // exception key.
      meta["X-TIKA:content"] = read_whole ? record.value("text", "") : "";
      answer.content_type = "application/json";
      answer.body = Dump(Json::array({meta}));
      break;
    }
    case Endpoint::meta_key: {
      const Json meta = MetadataOf(record);
      const auto value = meta.find(key);
      if (value == meta.end()) {
        // A missing key is 404 only for a drawing read whole; otherwise the drawing's own status
        // (415, 422 or 500) stays.
        if (read_whole) answer.http_status = 404;
        answer.content_type = "text/plain; charset=UTF-8";
        answer.body = "the drawing has no " + key + "\n";
      } else if (json) {
        answer.content_type = "application/json";
        answer.body = Dump(Json{{key, *value}});
      } else {
        answer.content_type = "text/plain; charset=UTF-8";
        // Strings go out bare with a newline; other values, such as the X-TIKA:Parsed-By array, go
        // out as JSON.
        answer.body = value->is_string() ? value->get<std::string>() + "\n" : Dump(*value);
      }
      break;
    }
  }
  return answer;
}

}  // namespace vx::server
