yarl_test(lists_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ListTest.cpp
  LIBS yarl_editor_core)
