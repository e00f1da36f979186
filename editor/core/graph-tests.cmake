yarl_test(graph_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/GraphTest.cpp
  LIBS yarl_editor_core)
