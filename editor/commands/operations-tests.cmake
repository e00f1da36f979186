# The window-opening operations in a Tcl interpreter on recording surfaces.
yarl_test(yarl_commands_operations_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/OperationsTest.cpp
  LIBS yarl_editor_commands yarl_testsupport)
target_include_directories(yarl_commands_operations_tests PRIVATE
  ${CMAKE_SOURCE_DIR}/editor/views/tests)
