#pragma once
// The paged containers of the 2004-format and 2007 drawings live in dwg/container/. The build tells
// this layer which of them are present (VX_DWG_HAVE_R2004, VX_DWG_HAVE_R2007); a missing one makes its
// versions end cleanly with 3002 instead of breaking the build.
#include "dwg/section_images.h"
#include "dwg/source.h"

#if defined(VX_DWG_HAVE_R2004)
#include "dwg/container/r2004_container.h"
#endif
#if defined(VX_DWG_HAVE_R2007)
#include "dwg/container/r2007_container.h"
#endif

namespace vx::dwg {

// Decodes the sections of a 2004-format drawing ("AC1018", "AC1024") into images; 0 or an error code.
inline int load_r2004_sections(Source& source, SectionImages& images) {
#if defined(VX_DWG_HAVE_R2004)
  return LoadR2004Sections(source, images);
#else
  (void)source;
  (void)images;
  return 3002;
#endif
}

// Decodes the sections of a 2007 drawing ("AC1021") into images; 0 or an error code.
inline int load_r2007_sections(Source& source, SectionImages& images, bool first_match) {
#if defined(VX_DWG_HAVE_R2007)
  return LoadR2007Sections(source, images, first_match ? NameSearch::kFirstMatch : NameSearch::kSkipQuoted);
#else
  (void)source;
  (void)images;
  (void)first_match;
  return 3002;
#endif
}

}  // namespace vx::dwg
