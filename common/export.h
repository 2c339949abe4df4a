#pragma once
// Marks the few symbols that a shared library of this project makes visible; everything else is
// hidden by the build's default visibility.
#define OVK_EXPORT __attribute__((visibility("default")))
#ifdef __cplusplus
#define OVK_EXTERN_C extern "C"
#else
#define OVK_EXTERN_C
#endif
#define OVK_API OVK_EXTERN_C OVK_EXPORT
