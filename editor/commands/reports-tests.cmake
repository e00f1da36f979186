# Reports, exact interfaces, graph quality and the parameter, statistics and drawing
# commands, in a plain interpreter over recording surfaces.
yarl_test(yarl_commands_reports_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ReportsTest.cpp
  LIBS yarl_editor_commands yarl_testsupport)
target_include_directories(yarl_commands_reports_tests PRIVATE
  ${CMAKE_SOURCE_DIR}/editor/views/tests)
# The script library's face and a whole editing session, in the real editor under Xvfb.
yarl_test(yarl_commands_session_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/SessionTest.cpp
  LIBS yarl_editor_testsupport)
add_dependencies(yarl_commands_session_tests yarledit ycl_library c_domain)
