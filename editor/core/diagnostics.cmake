list(APPEND YARL_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CommandScope.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Diagnostics.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Mem.cpp)

# The core evaluates script text and starts Tk, so it links Tcl/Tk 8.6. The library
# exists only after every fragment is read, hence the deferred call.
find_package(TCL REQUIRED)
find_package(X11 REQUIRED)
if(NOT TARGET yarl_tcltk)
  add_library(yarl_tcltk INTERFACE)
  target_include_directories(yarl_tcltk INTERFACE ${TCL_INCLUDE_PATH} ${TK_INCLUDE_PATH})
  target_link_libraries(yarl_tcltk INTERFACE ${TK_LIBRARY} ${TCL_LIBRARY} ${X11_X11_LIB})
endif()
cmake_language(DEFER CALL target_link_libraries yarl_editor_core PUBLIC yarl_tcltk)
