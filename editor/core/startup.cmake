list(APPEND YARL_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/Startup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Signal.cpp)
# Every program, the editor too, starts through the common start.
cmake_language(DEFER CALL target_link_libraries yarl_editor_core PUBLIC yarl_common)
