yarl_test(regex_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/RegexMatchTest.cpp
  LIBS yarl_editor_core)
