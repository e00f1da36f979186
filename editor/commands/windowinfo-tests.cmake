# The window and information commands in a Tcl interpreter on recording surfaces.
yarl_test(yarl_commands_windowinfo_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/WindowInfoTest.cpp
  LIBS yarl_editor_commands yarl_testsupport)
target_include_directories(yarl_commands_windowinfo_tests PRIVATE
  ${CMAKE_SOURCE_DIR}/editor/views/tests)
# Window geometry through the real editor under Xvfb.
yarl_test(yarl_commands_window_tk_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/WindowTkTest.cpp
  LIBS yarl_editor_testsupport)
add_dependencies(yarl_commands_window_tk_tests yarledit ycl_library c_domain)
