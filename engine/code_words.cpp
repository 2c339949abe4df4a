// The engine's entry points for the words of results and text items (common/result_words.h).
#include "common/ovkcore.h"
#include "common/result_words.h"

int OvkStatusOfCode(int code) { return vx::status_of_code(code); }
const char* OvkStatusWord(int status) { return vx::status_word(status); }
const char* OvkCodeWord(int code) { return vx::code_word(code); }
const char* OvkCodeMessage(int code) { return vx::code_message(code); }
const char* OvkItemKindWord(uint32_t kind) { return vx::item_kind_word(kind); }
const char* OvkItemHiddenWord(uint32_t reason) { return vx::hidden_word(reason); }
