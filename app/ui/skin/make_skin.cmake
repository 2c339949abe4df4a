# Writes the skin files of one language: the layout templates with that language's captions.
#   cmake -DLANG_FILE=<lang/xx.cmake> -DSRC=<template folder> -DOUT=<output folder> -P make_skin.cmake
include(${LANG_FILE})
file(MAKE_DIRECTORY ${OUT})
foreach(f "foliomain+list.xml" ExpSet.xml FileInfo.xml LanguageChoose.xml about_wnd.xml sys_menu.xml
        list_menu1.xml theme.qss)
  configure_file(${SRC}/${f} ${OUT}/${f} @ONLY)
endforeach()
