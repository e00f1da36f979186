# The command table in a plain interpreter.
yarl_test(yarl_commands_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/YclCommandsTest.cpp
  LIBS yarl_editor_commands yarl_testsupport)
# The commands in the real editor under Xvfb.
yarl_test(yarl_commands_yarledit_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/YarleditCommandsTest.cpp
  LIBS yarl_editor_testsupport)
add_dependencies(yarl_commands_yarledit_tests yarledit ycl_library)
