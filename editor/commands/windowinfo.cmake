# The window and information commands.
list(APPEND YARL_COMMANDS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/WindowOps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InfoOps.cpp)
