# The window-opening operations.
list(APPEND YARL_COMMANDS_SOURCES ${CMAKE_CURRENT_LIST_DIR}/OperationOps.cpp)
