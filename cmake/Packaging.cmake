# What an installed tree offers to programs that use the engine as a library, and the Debian
# packages of the tree.
#
#   <prefix>/include/vellumex/vellumex.hpp, <prefix>/include/vellumex/common/*.h
#   <prefix>/lib/vellumex/libOvkcore.so.<version>, libOvkbase.so.<version>, the plug-ins
#   <prefix>/lib/pkgconfig/vellumex.pc                     pkg-config --cflags --libs vellumex
#   <prefix>/lib/cmake/Vellumex/VellumexConfig.cmake       find_package(Vellumex): Vellumex::Vellumex
include(CMakePackageConfigHelpers)

set(VX_CMAKE_INSTALL_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/Vellumex")
install(EXPORT VellumexTargets NAMESPACE Vellumex:: DESTINATION ${VX_CMAKE_INSTALL_DIR} COMPONENT dev)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/VellumexConfig.cmake.in
  ${CMAKE_BINARY_DIR}/VellumexConfig.cmake INSTALL_DESTINATION ${VX_CMAKE_INSTALL_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/VellumexConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/VellumexConfig.cmake ${CMAKE_BINARY_DIR}/VellumexConfigVersion.cmake
  DESTINATION ${VX_CMAKE_INSTALL_DIR} COMPONENT dev)

# Paths in the .pc file stay relative to its own place, so that the tree may be moved.
configure_file(${PROJECT_SOURCE_DIR}/cmake/vellumex.pc.in ${CMAKE_BINARY_DIR}/vellumex.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/vellumex.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)

# `cpack -G DEB` makes one package per install component, each with its programs and libraries
# stripped and their debug symbols in a package of their own (NAME-dbgsym_*.ddeb):
#   vellumex-cli      the console program, the engine, the runtime and the plug-ins (no Qt)
#   libvellumex-dev   headers, pkg-config file and CMake package for programs that use the engine
#   vellumex-gui      the window program (Qt 6), when it is built
#   vellumex-server   the HTTP service and its systemd unit, when it is built
#   python3-vellumex  the Python package for Debian's python3, when it is built
set(CPACK_PACKAGE_NAME "vellumex")
set(CPACK_PACKAGE_VENDOR "Vellumex")
set(CPACK_PACKAGE_CONTACT "Vellumex developers <vellumex@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Text and document properties of DWG and DXF drawings")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_GENERATOR "DEB")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "text")
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
# The dependencies on libc, libstdc++ and (window program) Qt, found by dpkg-shlibdeps; those
# between the packages come from the components' dependencies.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${CMAKE_BINARY_DIR}/lib")
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

set(CPACK_COMPONENTS_ALL cli dev)
set(CPACK_DEBIAN_CLI_PACKAGE_NAME "vellumex-cli")
set(CPACK_COMPONENT_CLI_DESCRIPTION "Text and document properties of DWG and DXF drawings, console program
 Extracts every text of DWG (R2.x to 2018) and DXF drawings as plain text or JSON lines, for
 search indexers and archives: vellumex-cli, the engine and its format plug-ins.")
set(CPACK_DEBIAN_DEV_PACKAGE_NAME "libvellumex-dev")
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION "libdevel")
set(CPACK_COMPONENT_DEV_DEPENDS cli)
set(CPACK_COMPONENT_DEV_DESCRIPTION "Text of DWG and DXF drawings, development files
 The C and C++ headers of the Vellumex engine, its pkg-config file and CMake package.")
if(TARGET vellumex)
  list(APPEND CPACK_COMPONENTS_ALL gui)
  set(CPACK_DEBIAN_GUI_PACKAGE_NAME "vellumex-gui")
  set(CPACK_DEBIAN_GUI_PACKAGE_SECTION "graphics")
  set(CPACK_COMPONENT_GUI_DEPENDS cli)
  set(CPACK_COMPONENT_GUI_DESCRIPTION "Text of DWG and DXF drawings, window program
 vellumex, the window program (Qt 6) that converts lists of drawings into text files.")
endif()
if(TARGET vellumex-server)
  list(APPEND CPACK_COMPONENTS_ALL server)
  set(CPACK_DEBIAN_SERVER_PACKAGE_NAME "vellumex-server")
  set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION "net")
  set(CPACK_COMPONENT_SERVER_DEPENDS cli)
  set(CPACK_COMPONENT_SERVER_DESCRIPTION "Text of DWG and DXF drawings, Tika-compatible HTTP service
 vellumex-server answers PUT /tika, /meta, /rmeta/text and /vellumex/json with the text and
 properties of the drawing in the body, reading each in a pool of worker processes; with the
 systemd unit vellumex-server.service (127.0.0.1:9998).")
endif()
if(TARGET _vellumex)
  list(APPEND CPACK_COMPONENTS_ALL python)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME "python3-vellumex")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION "python")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "python3 (>= 3.9)")
  set(CPACK_COMPONENT_PYTHON_DEPENDS cli)
  set(CPACK_COMPONENT_PYTHON_DESCRIPTION "Text of DWG and DXF drawings, Python package
 The Python package vellumex (with vellumex.dask, which needs python3-dask) over the engine of
 vellumex-cli.")
endif()
include(CPack)
