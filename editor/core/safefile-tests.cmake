# The safe writer over whatever stands at a path: links, pipes, devices, modes, owners,
# hard links, and files the user may not write.
yarl_test(yarl_editor_safefile_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/SafeFileTest.cpp
  LIBS yarl_editor_core yarl_testsupport)
