#pragma once
// Words for result codes (C++ only): the status each code means (OVK_STATUS_*), a short stable word
// and an English sentence. The one table behind the engine's OvkStatusOfCode, OvkCodeWord and
// OvkCodeMessage, and behind the programs, which may run on a stand-in engine.
#include <cstdint>

#include "common/ovkcore.h"

namespace vx {

struct CodeWords {
  int code;
  int status;
  const char* word;
  const char* message;
};

inline constexpr CodeWords kCodeWords[] = {
    {0, OVK_STATUS_OK, "ok", "converted"},
    {-1, OVK_STATUS_UNSUPPORTED, "unsupported_version", "a drawing version this reader does not read"},
    {11, OVK_STATUS_IO_ERROR, "system_error", "a system call failed"},
    {12, OVK_STATUS_DAMAGED, "no_memory", "not enough memory to read the drawing"},
    {13, OVK_STATUS_IO_ERROR, "stopped", "stopped by the user"},
    {21, OVK_STATUS_NOT_FOUND, "file_not_found", "the file does not exist"},
    {22, OVK_STATUS_IO_ERROR, "cant_open", "the file cannot be opened"},
    {23, OVK_STATUS_IO_ERROR, "cant_create", "the output cannot be created"},
    {24, OVK_STATUS_IO_ERROR, "cant_write", "the output cannot be written"},
    {25, OVK_STATUS_IO_ERROR, "cant_read", "the file cannot be read"},
    {1001, OVK_STATUS_UNSUPPORTED, "reader_missing", "the reader of this format is not installed"},
    {1002, OVK_STATUS_UNSUPPORTED, "reader_incomplete", "the reader of this format lacks a function"},
    {2001, OVK_STATUS_UNSUPPORTED, "not_a_drawing", "not a drawing of a kind this program reads"},
    {2002, OVK_STATUS_UNSUPPORTED, "version_not_supported", "a drawing version this program does not read"},
    {2003, OVK_STATUS_LIMIT, "time_limit", "the drawing was not read within the time limit"},
    {2005, OVK_STATUS_UNSUPPORTED, "not_a_file", "not a regular file (a folder, device, pipe or socket)"},
    {2006, OVK_STATUS_LIMIT, "memory_limit", "the drawing needs more memory than the memory limit"},
    {3000, OVK_STATUS_DAMAGED, "other_error", "the drawing could not be read"},
    {3001, OVK_STATUS_ENCRYPTED, "encrypted", "the drawing is protected by a password"},
    {3002, OVK_STATUS_DAMAGED, "invalid_drawing", "the drawing is damaged"},
    {3003, OVK_STATUS_NO_TEXT, "no_text", "the drawing holds no text"},
    {3005, OVK_STATUS_DAMAGED, "size_limit", "the text is longer than the size limit"},
    {3006, OVK_STATUS_DAMAGED, "loop_limit", "the drawing's structure loops or is too large"},
    {4000, OVK_STATUS_DAMAGED, "embedded_unknown", "an embedded object of an unknown kind"},
    {4001, OVK_STATUS_DAMAGED, "embedded_not_supported", "an embedded object that cannot be read"},
    {4003, OVK_STATUS_DAMAGED, "embedded_damaged", "an embedded object is damaged"},
    {4005, OVK_STATUS_DAMAGED, "embedded_refused", "the drawing holds embedded objects, which were refused"},
};

inline const CodeWords* find_code_words(int code) {
  for (const CodeWords& row : kCodeWords)
    if (row.code == code) return &row;
  return nullptr;
}

inline constexpr const char* kStatusWords[] = {"ok",      "no_text",  "unsupported", "encrypted",
                                               "damaged", "io_error", "not_found", "limit"};

inline constexpr const char* kKindWords[OVK_ITEM_KIND_COUNT] = {"other",     "text",       "mtext",       "attribute",
                                                         "attdef",    "dimension",  "tolerance",   "table_cell",
                                                         "multileader", "xref_path", "embedded"};

inline constexpr const char* kHiddenWords[OVK_HIDDEN_REASON_COUNT] = {"", "frozen_layer", "invisible_attribute",
                                                                  "definition_in_block"};

// OVK_STATUS_* of a code; codes without a row: damaged.
inline int status_of_code(int code) {
  const CodeWords* row = find_code_words(code);
  return row != nullptr ? row->status : OVK_STATUS_DAMAGED;
}
inline const char* status_word(int status) {
  if (status < 0 || status >= static_cast<int>(sizeof kStatusWords / sizeof kStatusWords[0])) return "damaged";
  return kStatusWords[status];
}
inline const char* code_word(int code) {
  const CodeWords* row = find_code_words(code);
  return row != nullptr ? row->word : "unknown";
}
inline const char* code_message(int code) {
  const CodeWords* row = find_code_words(code);
  return row != nullptr ? row->message : "the drawing could not be read";
}
// A damaged drawing, or one stopped at a limit, of which some text was read: the text is partial
// (never passed off as whole).
inline bool is_partial(int code, bool has_text) {
  const int status = status_of_code(code);
  return has_text && (status == OVK_STATUS_DAMAGED || status == OVK_STATUS_LIMIT);
}

inline const char* item_kind_word(uint32_t kind) { return kind < OVK_ITEM_KIND_COUNT ? kKindWords[kind] : "other"; }
// The word of why a text is hidden (OVK_HIDDEN_*): "frozen_layer", "invisible_attribute",
// "definition_in_block"; "" for a text that is shown, "other" for a reason this build does not know.
inline const char* hidden_word(uint32_t reason) { return reason < OVK_HIDDEN_REASON_COUNT ? kHiddenWords[reason] : "other"; }

}  // namespace vx
