# What an installed tree offers to programs that use the engine as a library, and the Debian
# package of the whole tree.
#
#   <prefix>/include/vellumex/vellumex.hpp, <prefix>/include/vellumex/common/*.h
#   <prefix>/lib/vellumex/libOvkcore.so.<version>, libOvkbase.so.<version>, the plug-ins
#   <prefix>/lib/pkgconfig/vellumex.pc                     pkg-config --cflags --libs vellumex
#   <prefix>/lib/cmake/Vellumex/VellumexConfig.cmake       find_package(Vellumex): Vellumex::Vellumex
include(CMakePackageConfigHelpers)

set(VX_CMAKE_INSTALL_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/Vellumex")
install(EXPORT VellumexTargets NAMESPACE Vellumex:: DESTINATION ${VX_CMAKE_INSTALL_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/VellumexConfig.cmake.in
  ${CMAKE_BINARY_DIR}/VellumexConfig.cmake INSTALL_DESTINATION ${VX_CMAKE_INSTALL_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/VellumexConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/VellumexConfig.cmake ${CMAKE_BINARY_DIR}/VellumexConfigVersion.cmake
  DESTINATION ${VX_CMAKE_INSTALL_DIR})

# Paths in the .pc file stay relative to its own place, so that the tree may be moved.
configure_file(${PROJECT_SOURCE_DIR}/cmake/vellumex.pc.in ${CMAKE_BINARY_DIR}/vellumex.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/vellumex.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

set(CPACK_PACKAGE_NAME "vellumex")
set(CPACK_PACKAGE_VENDOR "Vellumex")
set(CPACK_PACKAGE_CONTACT "Vellumex developers <vellumex@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Text and document properties of DWG and DXF drawings")
set(CPACK_PACKAGE_DESCRIPTION "Extracts every text of DWG (R2.x to 2018) and DXF drawings as plain text or JSON lines, for search indexers and archives: a console program, a window program and a C/C++ library.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "text")
# The dependencies of the packaged programs and libraries, found by dpkg-shlibdeps (libc, libstdc++,
# and Qt when the window program is part of the build).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${CMAKE_BINARY_DIR}/lib")
set(CPACK_GENERATOR "DEB")
include(CPack)
