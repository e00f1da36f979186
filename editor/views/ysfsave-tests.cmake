# The YSF writers, with round trips through the readers.
yarl_test(yarl_editor_ysfsave_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/YsfSaveTest.cpp
  LIBS yarl_editor_views yarl_testsupport)
