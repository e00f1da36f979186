# Operations still to come; this fragment goes with them.
list(APPEND YARL_COMMANDS_SOURCES ${CMAKE_CURRENT_LIST_DIR}/PendingParamOps.cpp)
