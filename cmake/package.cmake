# The Debian package of the native program: /usr/bin/tovrik and a menu
# entry, with its library dependencies found by dpkg-shlibdeps.
#   cmake --build --preset native --target tovrik && (cd build/native && cpack -G DEB)
# Included last by the top CMakeLists.txt of the native build, once the
# program's target exists.
if(NOT TARGET tovrik)
  return()
endif()

install(TARGETS tovrik RUNTIME DESTINATION bin)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/tovrik.desktop DESTINATION share/applications)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tovrik)
set(CPACK_PACKAGE_VERSION 1.0.0)
set(CPACK_PACKAGE_CONTACT "tovrik developers <tovrik@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Screen recorder that saves animated GIFs")
set(CPACK_PACKAGE_DESCRIPTION
    "Records the whole screen or a dragged rectangle into an animated GIF, started and stopped with F2 from any window.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/packages)
include(CPack)
