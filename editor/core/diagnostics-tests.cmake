yarl_test(diagnostics_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/DiagnosticsTest.cpp
  LIBS yarl_editor_core yarl_testsupport)
