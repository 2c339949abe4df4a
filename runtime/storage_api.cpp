// Compound documents: not read yet.
#include "common/ovkbase.h"

extern "C" {
OvkStorage* OvkStgOpen(const char*) { return nullptr; }
void OvkStgClose(OvkStorage*) {}
OvkStream* OvkStmOpen(OvkStorage*, const char*) { return nullptr; }
void OvkStmClose(OvkStream*) {}
size_t OvkStmRead(OvkStream*, void*, size_t) { return 0; }
int OvkStmSeek(OvkStream*, int64_t, int) { return -1; }
int64_t OvkStmSize(OvkStream*) { return -1; }
}
