# The windows: kinds and construction, geometry, fills, display, and the layouts.
list(APPEND YARL_VIEWS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/YarlWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowGeometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowFills.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowDisplay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Layouts.cpp)
