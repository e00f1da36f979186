yarl_test(avlset_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/AvlSetTest.cpp
  LIBS yarl_editor_core)
