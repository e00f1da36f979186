yarl_test(views_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ViewsTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/RecordingWindowTest.cpp
  LIBS yarl_editor_views)
