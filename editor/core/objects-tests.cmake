yarl_test(objects_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/CharTypeTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/ArrayTest.cpp
  LIBS yarl_editor_core)
