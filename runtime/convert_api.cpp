// Charset conversion: not available yet.
#include <cstring>

#include "common/ovkbase.h"

extern "C" {
int OvkCharsetDefault(int, char* buffer, size_t size) {
  if (buffer == nullptr || size < 11) return -1;
  std::memcpy(buffer, "WINDOWS31J", 11);
  return 0;
}
int OvkCharsetCode(const char*) { return -1; }
int OvkTextPrepare(char* destination, const char* source, int length, int, int) {
  if (destination == nullptr || source == nullptr || length <= 0) return 0;
  std::memcpy(destination, source, static_cast<size_t>(length));
  return length;
}
int OvkConvOpen(OvkConverter*, const OvkTargetDesc*, const char*) { return -1; }
int OvkConvSource(OvkConverter*, const OvkSourceDesc*, const char*) { return -1; }
int OvkConvRun(OvkConverter*) { return -1; }
void OvkConvClose(OvkConverter*) {}
int OvkTextFit(const char*, int length, int room, const ExtractOptions*) { return length < room ? length : room; }
}
