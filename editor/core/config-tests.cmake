yarl_test(config_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ConfigTest.cpp
  LIBS yarl_editor_core yarl_testsupport)
