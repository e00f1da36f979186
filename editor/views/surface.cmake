list(APPEND YARL_VIEWS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/BaseWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowRange.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RecordingWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TKWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BckStore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/YarlColorMap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Cursors.cpp)

# The surface draws straight into X drawables and removes the canvas widget's own
# handler, which needs Tk's private headers.
find_package(X11 REQUIRED)
find_package(TCL REQUIRED)
if(NOT TARGET yarl_views_x11)
  add_library(yarl_views_x11 INTERFACE)
  get_filename_component(tk_include_dir ${TK_INCLUDE_PATH} REALPATH)
  target_include_directories(yarl_views_x11 SYSTEM INTERFACE
    ${tk_include_dir}/tk-private/generic ${tk_include_dir}/tk-private/unix
    ${tk_include_dir}/tcl-private/generic ${tk_include_dir}/tcl-private/unix)
  target_link_libraries(yarl_views_x11 INTERFACE ${X11_X11_LIB})
endif()
