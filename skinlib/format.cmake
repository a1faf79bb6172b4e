# Skin file reader and the 33 skins, compiled from skinlib/themes/*.theme.
# Included by resources/CMakeLists.txt: the skins are embedded there, and the
# custom commands must live in the directory of the target that uses them.

add_library(tovrik_skin_format STATIC ${CMAKE_CURRENT_LIST_DIR}/skin_format.cpp)
target_include_directories(tovrik_skin_format PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_compile_options(tovrik_skin_format PRIVATE -ffunction-sections -fdata-sections)
target_link_libraries(tovrik_skin_format PUBLIC tovrik_base)

find_package(Python3 REQUIRED COMPONENTS Interpreter)
file(GLOB TOVRIK_THEMES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/themes/*.theme)
list(SORT TOVRIK_THEMES)
list(LENGTH TOVRIK_THEMES theme_count)
if(NOT theme_count EQUAL 33)
  message(FATAL_ERROR "skinlib/themes holds ${theme_count} themes; the program offers 33")
endif()

set(TOVRIK_SKIN_FILES "")
set(compiler ${CMAKE_CURRENT_LIST_DIR}/tools/compile_theme.py)
foreach(theme IN LISTS TOVRIK_THEMES)
  get_filename_component(stem ${theme} NAME_WE)
  set(she ${CMAKE_BINARY_DIR}/skins/${stem}.she)
  add_custom_command(
    OUTPUT ${she}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/skins
    COMMAND ${Python3_EXECUTABLE} ${compiler} ${theme} ${she}
    DEPENDS ${theme} ${compiler}
    VERBATIM)
  list(APPEND TOVRIK_SKIN_FILES ${she})
endforeach()
