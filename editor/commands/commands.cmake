# The command table and the process commands.
list(APPEND YARL_COMMANDS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/YclCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProcessCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TestCommands.cpp)
