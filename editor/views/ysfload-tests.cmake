# The YSF readers, the graph utilities, the selection and reset, on recording surfaces.
yarl_test(yarl_editor_ysfload_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/YsfLoadTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/SelectionTest.cpp
  LIBS yarl_editor_views yarl_testsupport)
