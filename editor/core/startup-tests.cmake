yarl_test(startup_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/StartupTest.cpp
  LIBS yarl_editor_core)
