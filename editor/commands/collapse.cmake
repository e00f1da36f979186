# Collapse and expand, and the recomputation of composite arcs.
list(APPEND YARL_COMMANDS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/Collapse.cpp)
