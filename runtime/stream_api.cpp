// The caller's output stream: a write callback and its context.
#include "common/ovkbase.h"

extern "C" int OvkStreamWrite(OvkOutStream* stream, int length, const void* buffer) {
  if (stream == nullptr || stream->write == nullptr || length < 0) return -1;
  if (length == 0) return 0;
  if (buffer == nullptr) return -1;
  return stream->write(stream->context, buffer, static_cast<size_t>(length)) == 0 ? 0 : -1;
}
