yarl_test(windows_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/YarlWindowTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/WindowFillsTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/WindowDisplayTest.cpp
  LIBS yarl_editor_views yarl_testsupport)
# Real windows of each kind on an X server of the test's own.
yarl_test(windows_tk_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/WindowTkTest.cpp
  LIBS yarl_editor_views yarl_editor_testsupport)
