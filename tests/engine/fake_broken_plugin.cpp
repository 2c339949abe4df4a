// A library under a plug-in's name that exports none of the entry points.
#include "common/export.h"

OVK_API int NotAnEntryPoint() { return 0; }
