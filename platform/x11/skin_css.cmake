# The skin as a GTK style sheet: portable text, no GTK, so the native tests
# check it without a display. The X11 backend links it.
add_library(tovrik_skin_css STATIC ${CMAKE_CURRENT_LIST_DIR}/skin_css.cpp)
target_include_directories(tovrik_skin_css PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(tovrik_skin_css PUBLIC tovrik_skin_format)
