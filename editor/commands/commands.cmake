# The command table, the process commands, and the operations still to come.
list(APPEND YARL_COMMANDS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/YclCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProcessCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PendingOps.cpp)
