# yarledit started under Xvfb with and without "-ysf": the base window's title and pixels.
yarl_test(yarl_editor_startup_ysf_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/StartupYsfTest.cpp
  LIBS yarl_editor_testsupport)
add_dependencies(yarl_editor_startup_ysf_tests yarledit ycl_library c_domain)
