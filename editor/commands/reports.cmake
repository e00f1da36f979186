# The report file, exact interfaces, graph quality, and the parameter, statistics and
# drawing commands.
list(APPEND YARL_COMMANDS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ReportFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExactInterfaces.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GraphQuality.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ParamCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StatisticsCommands.cpp)
