#pragma once
// The records, flags and codes that cross the plug-in boundary. Plain C layout: the byte offsets are
// part of the contract between the engine, the plug-ins and the batch program, and are checked below.
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Options of one request (532 bytes), owned by the caller and only read by plug-ins.
typedef struct ExtractOptions {
  char target_charset[256];  // output charset name, e.g. "UTF-8", "ISO-8859-1", "WINDOWS31J"
  char language[256];        // "English", "Japanese", "Simplified Chinese", ... (engine only)
  uint32_t byte_order;       // 1 big-endian, 0 little-endian (multi-byte output encodings)
  uint32_t flags;            // OVK_FLAG_*
  uint8_t placement;         // bit 0: temporary files beside the given file
  uint8_t reserved1[3];
  uint32_t size_limit;       // honoured with OVK_FLAG_SIZE_LIMIT
  uint16_t separator;        // honoured with OVK_FLAG_SEPARATOR
  uint8_t reserved2[2];
} ExtractOptions;

enum {
  OVK_FLAG_FORM1 = 0x00000008,
  OVK_FLAG_FORM2 = 0x00000010,
  OVK_FLAG_FORM3 = 0x00000020,
  OVK_FLAG_FORM4 = 0x00000040,
  OVK_FLAG_FORM5 = 0x00000080,
  OVK_FLAG_EMBED_EXTRACT = 0x00001000,   // extract embedded OLE objects through the engine
  OVK_FLAG_EMBED_REFUSE = 0x00002000,    // without EMBED_EXTRACT: a drawing with an OLE object fails
  OVK_FLAG_EMBED_CONTINUE = 0x00004000,  // embedded level: write into the caller's output, keep its count
  OVK_FLAG_EMBED_IGNORE_FAIL = 0x00008000,
  OVK_FLAG_LOG = 0x00010000,
  OVK_FLAG_LOOP_GUARD = 0x00020000,
  // Also the texts the drawing hides (frozen layers, invisible attributes, attribute definitions in
  // placed blocks), in reading order where the drawing would place them; their items say why.
  OVK_FLAG_INCLUDE_HIDDEN = 0x00040000,
  OVK_FLAG_SIZE_LIMIT = 0x00400000,
  OVK_FLAG_SEPARATOR = 0x02000000,
};
enum { OVK_PLACEMENT_NEAR = 0x01 };
enum { OVK_LOOP_GUARD_ROUNDS = 0x1ffff };

// Per-request record built by the engine; plug-ins read only `utf8_mark` and `language_code`.
typedef struct SourceInfo {
  uint16_t utf8_mark;      // 0x4655 ('U','F'): the drawing's strings are UTF-8
  uint16_t reserved1;
  uint16_t language_code;  // OVK_LANG_*
  uint16_t reserved2;
} SourceInfo;

enum { OVK_UTF8_MARK = 0x4655 };
enum {
  OVK_LANG_WESTERN = 1000,
  OVK_LANG_JAPANESE = 2000,
  OVK_LANG_SIMPLIFIED_CHINESE = 3000,
  OVK_LANG_TRADITIONAL_CHINESE = 4000,
  OVK_LANG_KOREAN = 5000,
};

// One embedding level (328 bytes). The log handle is a 32-bit runtime log handle (see ovkbase.h).
typedef struct EmbedContext {
  char path[316];      // output text file path, empty in stream requests
  int32_t level;       // embedding level
  int32_t written;     // bytes written so far to this output
  int32_t log_handle;  // log of the calling plug-in, 0 for none
} EmbedContext;

// Error report handed to the error callback (264 bytes).
typedef struct OleErr {
  int32_t level;
  char engine[256];  // "dwg2007", "dwg2004", "dwg", ...
  int32_t code;
} OleErr;

// Nonzero: the reported failure stands; 0: ignore it. May be null.
typedef int (*ErrCallback)(OleErr* err);

// Document properties (26964 bytes). Texts are NUL-terminated, in the target charset.
typedef struct PropertyRecord {
  char title[1028];          // 0
  char author[1028];         // 1028
  char keywords[1028];       // 2056
  char subject[1028];        // 3084
  char comments[1028];       // 4112
  char manager[1028];        // 5140, also "last saved by" of DWG summary information
  char company[1028];        // 6168
  char category[1028];       // 7196
  char created[256];         // 8224, creation date
  char text_8480[1028];      // 8480
  char last_saved_by[1028];  // 9508 (DXF)
  char text_10536[256];      // 10536
  char text_10792[256];      // 10792
  char editing_time[256];    // 11048, total editing time
  char text_11304[1028];     // 11304
  char revision[1028];       // 12332, revision number
  uint8_t field_13360[32];   // 13360
  char texts_13392[4][256];  // 13392
  char text_14416[1028];     // 14416
  char texts_15444[42][256]; // 15444; [1] the modification date, [2..33] the custom properties,
                             // [34] the update date (DXF)
  char text_26196[256];      // 26196
  char text_26452[256];      // 26452
  char text_26708[256];      // 26708
} PropertyRecord;

enum {
  OVK_PROP_MODIFIED_INDEX = 1,  // texts_15444[1], byte 15700
  // Custom properties, in file order: name in texts_15444[FIRST + 2k], value in the slot after it,
  // each at most 255 bytes and NUL-terminated. The list ends at the first empty name; a drawing
  // with more pairs than the slots hold keeps its first OVK_PROP_CUSTOM_SLOTS / 2 (16).
  OVK_PROP_CUSTOM_FIRST_INDEX = 2,   // texts_15444[2], byte 15956
  OVK_PROP_CUSTOM_SLOTS = 32,        // texts_15444[2..33]
  OVK_PROP_UPDATED_INDEX = 34,  // texts_15444[34], byte 24148
};

// Format detection result (296 bytes): name at 0, protection flag at 288.
typedef struct FormatInfo {
  char name[288];
  int32_t is_protected;
  int32_t reserved;
} FormatInfo;

// Error codes returned by every entry point. The values are part of the contract: never renumber.
enum {
  OVK_OK = 0,
  OVK_ERR_UNSUPPORTED_VERSION = -1,  // DWG: a version string the plug-in does not read
  OVK_ERR_NO_MEMORY = 12,
  OVK_ERR_FILE_NOT_FOUND = 21,       // the source does not exist
  OVK_ERR_CANT_OPEN = 22,
  OVK_ERR_CANT_CREATE = 23,
  OVK_ERR_CANT_WRITE = 24,
  OVK_ERR_CANT_READ = 25,
  OVK_ERR_PLUGIN_MISSING = 1001,      // engine: the plug-in library cannot be loaded
  OVK_ERR_ENTRY_MISSING = 1002,       // engine: the plug-in lacks the entry point
  OVK_ERR_TIME_LIMIT = 2003,          // the drawing was not read within its time limit (OvkLimits)
  OVK_ERR_MEMORY_LIMIT = 2006,        // the drawing needs more memory than its limit (OvkLimits)
  OVK_ERR_OTHER = 3000,
  OVK_ERR_ENCRYPTED = 3001,           // engine: the drawing is protected by a password
  OVK_ERR_INVALID_DRAWING = 3002,
  OVK_ERR_NO_TEXT = 3003,
  OVK_ERR_LENGTH_OVER = 3005,
  OVK_ERR_MAX_LOOP = 3006,
  OVK_ERR_OLE_UNKNOWN = 4000,         // engine: an embedded document of a kind it does not read
  OVK_ERR_OLE_NOT_SUPPORTED = 4001,
  OVK_ERR_OLE_INVALID_FILE = 4003,
  OVK_ERR_OLE_NO_TEXT = 4004,         // engine: an embedded document no plug-in reads, passed over
  OVK_ERR_OLE_OUT_OF_LIMIT = 4005,
};

#ifdef __cplusplus
}  // extern "C"

static_assert(sizeof(ExtractOptions) == 532);
static_assert(offsetof(ExtractOptions, language) == 256);
static_assert(offsetof(ExtractOptions, byte_order) == 512);
static_assert(offsetof(ExtractOptions, flags) == 516);
static_assert(offsetof(ExtractOptions, placement) == 520);
static_assert(offsetof(ExtractOptions, size_limit) == 524);
static_assert(offsetof(ExtractOptions, separator) == 528);
static_assert(offsetof(SourceInfo, utf8_mark) == 0);
static_assert(offsetof(SourceInfo, language_code) == 4);
static_assert(sizeof(EmbedContext) == 328);
static_assert(offsetof(EmbedContext, level) == 316);
static_assert(offsetof(EmbedContext, written) == 320);
static_assert(offsetof(EmbedContext, log_handle) == 324);
static_assert(sizeof(OleErr) == 264);
static_assert(offsetof(OleErr, engine) == 4);
static_assert(offsetof(OleErr, code) == 260);
static_assert(sizeof(PropertyRecord) == 26964);
static_assert(offsetof(PropertyRecord, author) == 1028);
static_assert(offsetof(PropertyRecord, keywords) == 2056);
static_assert(offsetof(PropertyRecord, subject) == 3084);
static_assert(offsetof(PropertyRecord, comments) == 4112);
static_assert(offsetof(PropertyRecord, manager) == 5140);
static_assert(offsetof(PropertyRecord, category) == 7196);
static_assert(offsetof(PropertyRecord, created) == 8224);
static_assert(offsetof(PropertyRecord, text_8480) == 8480);
static_assert(offsetof(PropertyRecord, last_saved_by) == 9508);
static_assert(offsetof(PropertyRecord, text_10536) == 10536);
static_assert(offsetof(PropertyRecord, editing_time) == 11048);
static_assert(offsetof(PropertyRecord, text_11304) == 11304);
static_assert(offsetof(PropertyRecord, revision) == 12332);
static_assert(offsetof(PropertyRecord, field_13360) == 13360);
static_assert(offsetof(PropertyRecord, texts_13392) == 13392);
static_assert(offsetof(PropertyRecord, text_14416) == 14416);
static_assert(offsetof(PropertyRecord, texts_15444) == 15444);
static_assert(offsetof(PropertyRecord, texts_15444) + 256 * OVK_PROP_MODIFIED_INDEX == 15700);
static_assert(offsetof(PropertyRecord, texts_15444) + 256 * OVK_PROP_UPDATED_INDEX == 24148);
static_assert(offsetof(PropertyRecord, texts_15444) + 256 * OVK_PROP_CUSTOM_FIRST_INDEX == 15956);
static_assert(OVK_PROP_CUSTOM_FIRST_INDEX + OVK_PROP_CUSTOM_SLOTS <= OVK_PROP_UPDATED_INDEX);
static_assert(offsetof(PropertyRecord, text_26196) == 26196);
static_assert(offsetof(PropertyRecord, text_26708) == 26708);
static_assert(sizeof(FormatInfo) == 296);
static_assert(offsetof(FormatInfo, is_protected) == 288);
#endif
