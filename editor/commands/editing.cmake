# Clipboard editing, the selection algorithms and the selection, movement, node and edit
# operations.
list(APPEND YARL_COMMANDS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ClipboardEdit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SelectAlgorithms.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SelectCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NodeEditOps.cpp)
