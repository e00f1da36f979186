# The canvas events and gestures, and the rebuild of every window they may ask for.
list(APPEND YARL_COMMANDS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CanvasEvents.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowRebuild.cpp)
