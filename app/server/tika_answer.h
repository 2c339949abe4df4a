#pragma once
// The answers of the service's drawing endpoints, made from what a worker gave for the drawing:
// the console program's JSON record, or how the worker was lost.
//   text      PUT /tika          the plain text
//   meta      PUT /meta          properties as a JSON object under Tika's key names
//   meta_key  PUT /meta/{key}    one of them
//   rmeta     PUT /rmeta/text    a JSON list of one object: the properties and X-TIKA:content
//   record    PUT /vellumex/json the record itself
// The HTTP status follows the drawing's status: 200 for ok and no_text, 415 unsupported, 422
// damaged, encrypted and limit, 500 when the drawing could not be read for another reason; the
// status word is in the header X-Vellumex-Status of every answer.
#include <string>

#include "app/server/worker_pool.h"

namespace vx::server {

enum class Endpoint { text, meta, meta_key, rmeta, record };

struct Answer {
  int http_status = 500;
  std::string status_word;   // "ok", ..., "limit", or "crashed" when the reader process was lost
  std::string content_type;
  std::string body;
};

// `key`: for Endpoint::meta_key; `json`: the client accepts application/json (meta_key only).
Answer MakeAnswer(Endpoint endpoint, const WorkerOutcome& outcome, const std::string& key = "", bool json = false);

// The HTTP status of a drawing status word.
int HttpStatusOf(const std::string& status_word);

}  // namespace vx::server
