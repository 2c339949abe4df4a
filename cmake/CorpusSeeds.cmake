# Real drawings as fuzz seeds. Hand-made seeds reach little of a reader; the drawings of the shared
# corpus (beside the repository, read in place, never copied) reach the paths real files take.
#
# vx_corpus_drawings(<out-var> <kind>...) lists the corpus drawings of the given kinds, told apart by
# their first bytes, not by their names:
#   dxf-ascii    ASCII DXF
#   dxf-binary   binary DXF (the 22-byte sentinel)
#   dwg          every DWG version
#   dwg-r14      DWG R13 and R14 ("AC1012", "AC1014")
#   dwg-2000     DWG 2000 to 2004 ("AC1015", "AC1018")
#   dwg-2007     DWG 2007 and 2010 ("AC1021", "AC1024")
#   dwg-2013     DWG 2013 and 2018 ("AC1027", "AC1032")
#   dwg-old      DWG before R13 ("AC1009" and older)
# Inputs kept from earlier fuzzing (the shared fuzz-findings folder) join their kind too, so every
# build replays them. The list is empty when neither folder is there.
set(VX_CORPUS_DIR "${PROJECT_SOURCE_DIR}/../shared/corpus" CACHE PATH "Shared drawing corpus used as test and fuzz seeds")
set(VX_FINDINGS_DIR "${PROJECT_SOURCE_DIR}/../shared/fuzz-findings" CACHE PATH "Shared fuzz findings replayed as seeds")

function(vx_corpus_drawings out_var)
  set(found "")
  set(candidates "")
  foreach(dir IN ITEMS "${VX_CORPUS_DIR}" "${VX_FINDINGS_DIR}")
    if(IS_DIRECTORY "${dir}")
      file(GLOB_RECURSE in_dir LIST_DIRECTORIES false "${dir}/*")
      list(SORT in_dir)
      list(APPEND candidates ${in_dir})
    endif()
  endforeach()
  foreach(path IN LISTS candidates)
    file(READ "${path}" head LIMIT 22)
    if(head MATCHES "^AutoCAD Binary DXF")
      set(kind dxf-binary)
    elseif(head MATCHES "^AC10(12|14)")
      set(kind dwg-r14)
    elseif(head MATCHES "^AC10(15|18)")
      set(kind dwg-2000)
    elseif(head MATCHES "^AC10(21|24)")
      set(kind dwg-2007)
    elseif(head MATCHES "^AC10(27|32)")
      set(kind dwg-2013)
    elseif(head MATCHES "^(AC[12]\\.|AC100[0-9]|MC0)")
      set(kind dwg-old)
    elseif(path MATCHES "\\.[dD][xX][fF]$")
      set(kind dxf-ascii)
    else()
      continue()
    endif()
    if(kind IN_LIST ARGN OR (kind MATCHES "^dwg-" AND "dwg" IN_LIST ARGN))
      list(APPEND found "${path}")
    endif()
  endforeach()
  set(${out_var} "${found}" PARENT_SCOPE)
endfunction()
