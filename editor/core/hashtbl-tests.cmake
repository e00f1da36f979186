yarl_test(hashtbl_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/HashTblTest.cpp
  LIBS yarl_editor_core)
