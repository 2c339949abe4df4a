#pragma once
// The runtime library (libOvkbase): files, temporary names, memory, compound documents, charset
// conversion, text fitting, logging and the caller's output stream. Every plug-in reaches the
// platform only through these operations. Handles are opaque; null (or 0) means failure.
#include <stddef.h>
#include <stdint.h>

#include "contract.h"
#include "export.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct OvkFile OvkFile;        // a file opened by OvkFileOpen
typedef struct OvkStorage OvkStorage;  // an OLE compound document (root storage)
typedef struct OvkStream OvkStream;    // a stream of a compound document's root storage
typedef int32_t OvkLog;                // a log handle; 0 = no log (fits EmbedContext.log_handle)

enum { OVK_PATH_MAX = 260 };  // size of the path buffers of the temporary-name and log-name calls

// ---- files (64-bit offsets) ----
// mode: "rb", "wb", "wb+" (as fopen). Returns null on failure; a directory never opens.
OVK_EXPORT OvkFile* OvkFileOpen(const char* path, const char* mode);
OVK_EXPORT int OvkFileClose(OvkFile* file);  // 0 on success
OVK_EXPORT size_t OvkFileRead(void* buffer, size_t item_size, size_t count, OvkFile* file);
// Reads up to count bytes at an absolute offset in one positioned read, without moving the file's
// position; returns the number of bytes read (short at the end of the file or on an error).
OVK_EXPORT size_t OvkFileReadAt(OvkFile* file, int64_t offset, void* buffer, size_t count);
OVK_EXPORT size_t OvkFileWrite(const void* buffer, size_t item_size, size_t count, OvkFile* file);
OVK_EXPORT int OvkFileSeek(OvkFile* file, int64_t offset, int origin);  // origin 0 start, 1 current, 2 end; 0 on success
OVK_EXPORT int64_t OvkFileTell(OvkFile* file);
OVK_EXPORT int64_t OvkFileSize(OvkFile* file);  // -1 on failure

// ---- an open file lent to a plug-in ----
// The engine opens a drawing once: it detects the format from the file's first bytes and lends the
// open descriptor, with those bytes and the file's length, to the plug-in it calls on the same
// thread. While the loan lasts, the first OvkFileOpen(path, "rb") of the same path on this thread
// duplicates the lent descriptor instead of opening the path again, and answers reads within
// `head` and OvkFileSize from what the engine read. Loans nest (a drawing embedded in the one being
// read is lent in turn); OvkFileLendEnd takes back the loan OvkFileLendBegin gave, the latest
// first. The descriptor and `head` stay the lender's and must stay valid until the loan ends; a
// handle opened on the loan keeps its own copies. Begin returns null (and lends nothing) when out
// of memory or given no descriptor.
typedef struct OvkFileLoan OvkFileLoan;
OVK_EXPORT OvkFileLoan* OvkFileLendBegin(const char* path, int fd, const void* head, size_t head_size,
                                         int64_t size);
OVK_EXPORT void OvkFileLendEnd(OvkFileLoan* loan);

// ---- limits of one drawing ----
// A drawing's reading stops, cooperatively, once it has run longer than its time limit or its readers
// hold more memory than its memory limit: the readers check the limits in their loops and count the
// large blocks they keep (file and section buffers, texts and their copies). The engine begins the
// limits of each request it serves (OvkLimitBegin) and ends them when it returns; a drawing embedded
// in the one being read shares the outer drawing's limits. Limits are kept per thread.
typedef struct OvkLimits {
  uint32_t timeout_ms;    // 0: no time limit
  uint32_t reserved;      // 0
  uint64_t memory_bytes;  // 0: no memory limit
} OvkLimits;
// Starts a drawing's limits on this thread: the clock runs from now. Calls nest; only the outermost
// one counts. Null or zero fields: no limit of that kind.
OVK_EXPORT void OvkLimitBegin(const OvkLimits* limits);
// Ends the limits of the matching OvkLimitBegin; returns 0 when the drawing stayed within them, else
// OVK_ERR_TIME_LIMIT or OVK_ERR_MEMORY_LIMIT (the first limit reached).
OVK_EXPORT int OvkLimitEnd(void);
// For readers: 0 while the drawing is within its limits (and always outside a drawing's limits),
// else the code of the limit reached; once reached it stays reached until OvkLimitEnd.
OVK_EXPORT int OvkLimitCheck(void);
// For readers: counts `bytes` more held for the drawing, then answers as OvkLimitCheck.
OVK_EXPORT int OvkLimitCharge(uint64_t bytes);

// New temporary file, created exclusively (owner-only) in the system temporary folder; its path
// is written to buffer (OVK_PATH_MAX bytes). 0 on success. The caller opens it "wb+" and deletes it.
OVK_EXPORT int OvkTempName(char* buffer);
// As OvkTempName, but in the folder of the given path.
OVK_EXPORT int OvkTempNameNear(const char* path, char* buffer);
OVK_EXPORT int OvkFileDelete(const char* path);  // 0 on success

// ---- memory ----
OVK_EXPORT void* OvkMemAlloc(size_t size);
OVK_EXPORT void* OvkMemCalloc(size_t count, size_t size);
OVK_EXPORT void* OvkMemRealloc(void* block, size_t size);
OVK_EXPORT void OvkMemFree(void* block);

// ---- compound documents (OLE2 / CFB) ----
OVK_EXPORT OvkStorage* OvkStgOpen(const char* path);
// The same over a document held in memory: its `size` bytes are copied, so the caller may free
// them at once. Null when the document is broken or larger than a compound document may be here.
OVK_EXPORT OvkStorage* OvkStgOpenMemory(const void* data, size_t size);
OVK_EXPORT void OvkStgClose(OvkStorage* storage);
// A stream of the root storage by name (e.g. "Contents"); null when there is none.
OVK_EXPORT OvkStream* OvkStmOpen(OvkStorage* storage, const char* name);
OVK_EXPORT void OvkStmClose(OvkStream* stream);
OVK_EXPORT size_t OvkStmRead(OvkStream* stream, void* buffer, size_t count);  // bytes read
OVK_EXPORT int OvkStmSeek(OvkStream* stream, int64_t offset, int origin);     // 0 on success
OVK_EXPORT int64_t OvkStmSize(OvkStream* stream);                            // stream length

// ---- logging: nothing is created or written unless flags has OVK_FLAG_LOG ----
// Log path from a source or output path and a word ("dxf", "dwg"): "<path>.<word>.log". 0 on success.
OVK_EXPORT int OvkLogName(const char* path, const char* word, char* buffer);
OVK_EXPORT OvkLog OvkLogOpen(uint32_t flags, const char* log_path);
// Writes text; when it holds one %i, that is replaced by value.
OVK_EXPORT void OvkLogWrite(uint32_t flags, OvkLog log, const char* text, int value);
OVK_EXPORT void OvkLogClose(uint32_t flags, OvkLog log);

// ---- charset conversion ----
// Charset to assume for drawing text of no known language. Selector 2: UTF-16 in host byte order
// (one code unit staged as a 16-bit value); any other selector: the Japanese ANSI code page
// ("WINDOWS31J"). Writes a NUL-terminated name into buffer of the given size; 0 on success.
OVK_EXPORT int OvkCharsetDefault(int selector, char* buffer, size_t size);
// Small code for a charset name, handed to OvkTextPrepare; -1 for an unknown name.
OVK_EXPORT int OvkCharsetCode(const char* name);
// Copies length bytes of drawing text into destination (room for length bytes) ready for
// conversion; returns the number of bytes placed (an incomplete character at the end is dropped).
OVK_EXPORT int OvkTextPrepare(char* destination, const char* source, int length, int charset_code, int multibyte);

// Target description (288 bytes).
typedef struct OvkTargetDesc {
  uint32_t byte_order;       // 1 big-endian, 0 little-endian
  uint32_t start_of_output;  // 1 on a call's first conversion: a byte-order mark where the form has one
  uint32_t one_a;            // 1
  uint16_t replacement[2];   // '?' for "ISO-8859-1" targets, else 0 (the runtime then uses '?')
  uint8_t zero;
  uint8_t reserved[259];
  uint32_t one_b;            // 1
  uint32_t encoding_form;    // 1..5 from the option flags
  uint32_t reserved2;
} OvkTargetDesc;

// Source description.
typedef struct OvkSourceDesc {
  uint32_t multibyte;  // 1 for double-byte code pages
  uint32_t zero;
  uint32_t one;        // 1
  char charset[33];
  uint8_t reserved[3];
} OvkSourceDesc;

// Converter record. The caller sets input, input_length, output, output_capacity; OvkConvRun sets
// output_length. `impl` belongs to the runtime: OvkConvRun releases it on success, OvkConvClose
// after a failed step. Characters the target cannot hold and bytes that are not valid source text
// become the replacement character; a stateful target ends every run in its initial shift state;
// output that does not fit in output_capacity fails the run. 16- and 32-bit source forms
// ("UTF-16", "ISO-10646-UCS-2", ...) are read little-endian, as drawings store them.
typedef struct OvkConverter {
  const char* input;
  int32_t input_position;
  int32_t input_length;
  char* output;
  int32_t output_length;
  int32_t output_capacity;
  void* impl;
} OvkConverter;

OVK_EXPORT int OvkConvOpen(OvkConverter* converter, const OvkTargetDesc* target, const char* target_charset);
OVK_EXPORT int OvkConvSource(OvkConverter* converter, const OvkSourceDesc* source, const char* source_charset);
OVK_EXPORT int OvkConvRun(OvkConverter* converter);
// Runs the converter like OvkConvRun but keeps it, so that one converter serves every unit of a
// call: the record's `impl` stays until OvkConvClose, a failed run included. `start_of_output`
// takes the place of the target description's for this run (1: a byte-order mark where the form
// has one). A kept converter is used on one thread at a time.
OVK_EXPORT int OvkConvRunKeep(OvkConverter* converter, int start_of_output);
// OvkConvRun over `pieces` consecutive pieces of the input, each converted as a unit of its own
// (no character joins two pieces, a stateful target ends each piece in its initial shift state):
// the output is that of one OvkConvRun per piece, one after the other, with one converter. Piece i
// ends at input offset piece_ends[i] (increasing, the last one input_length); output_ends[i]
// receives the output offset where its output ends (a byte-order mark, when asked for, belongs to
// the first piece). 0, or -1 as OvkConvRun.
OVK_EXPORT int OvkConvRunPieces(OvkConverter* converter, const int32_t* piece_ends, int32_t pieces,
                                int32_t* output_ends);
OVK_EXPORT void OvkConvClose(OvkConverter* converter);

// Bytes of converted text (in the options' target charset) that fit in `room` bytes without
// cutting a character in half.
OVK_EXPORT int OvkTextFit(const char* text, int length, int room, const ExtractOptions* options);

// ---- the caller's output stream (Ovksys) ----
// A stream is a write callback and its context, so that a caller can collect text in memory or
// send it anywhere. The callback returns 0 on success.
typedef struct OvkOutStream {
  int (*write)(void* context, const void* data, size_t length);
  void* context;
} OvkOutStream;
// Returns -1 on failure, else 0.
OVK_EXPORT int OvkStreamWrite(OvkOutStream* stream, int length, const void* buffer);

#ifdef __cplusplus
}  // extern "C"
static_assert(sizeof(OvkTargetDesc) == 288);
static_assert(offsetof(OvkTargetDesc, replacement) == 12);
static_assert(offsetof(OvkTargetDesc, one_b) == 276);
static_assert(offsetof(OvkTargetDesc, encoding_form) == 280);
static_assert(offsetof(OvkSourceDesc, charset) == 12);
#endif
