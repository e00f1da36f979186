# View files written and read back on recording surfaces, and damaged ones.
yarl_test(yarl_commands_viewfile_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ViewFileTest.cpp
  LIBS yarl_editor_commands yarl_testsupport)
target_include_directories(yarl_commands_viewfile_tests PRIVATE
  ${CMAKE_SOURCE_DIR}/editor/views/tests)
