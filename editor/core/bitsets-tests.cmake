yarl_test(bitsets_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/BitSetTest.cpp
  LIBS yarl_editor_core)
