# The command table in a plain interpreter.
yarl_test(yarl_commands_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/YclCommandsTest.cpp
  LIBS yarl_editor_commands yarl_testsupport)
# The commands in the real editor under Xvfb.
yarl_test(yarl_commands_yarledit_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/YarleditCommandsTest.cpp
  LIBS yarl_editor_testsupport)
add_dependencies(yarl_commands_yarledit_tests yarledit ycl_library)
# What the commands answer on real windows under Xvfb.
yarl_test(yarl_commands_answers_tk_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/CommandAnswersTkTest.cpp
  LIBS yarl_editor_commands yarl_editor_testsupport yarl_testsupport)
target_include_directories(yarl_commands_answers_tk_tests PRIVATE
  ${CMAKE_SOURCE_DIR}/editor/views/tests)
add_dependencies(yarl_commands_answers_tk_tests ycl_library)
