# The editor's write paths under a full disk and failing writes, flushes and renames.
yarl_test(yarl_commands_write_failures_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/WriteFailuresTest.cpp
  LIBS yarl_editor_testsupport)
target_compile_definitions(yarl_commands_write_failures_tests PRIVATE
  YARL_FAULT_SHIM="$<TARGET_FILE:yarl_write_fault_shim>")
add_dependencies(yarl_commands_write_failures_tests yarledit ycl_library c_domain
  yarl_write_fault_shim)
