# The model consistency check finds each kind of fault it names.
yarl_test(yarl_editor_modelcheck_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ModelCheckTest.cpp
  LIBS yarl_editor_views yarl_testsupport)
