# View files and the view command.
list(APPEND YARL_COMMANDS_SOURCES ${CMAKE_CURRENT_LIST_DIR}/ViewFile.cpp)
