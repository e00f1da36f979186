yarl_test(state_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/EditorStateTest.cpp
  LIBS yarl_editor_core)
