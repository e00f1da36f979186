yarl_test(domain_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/DomainTest.cpp
  LIBS yarl_editor_core yarl_testsupport)
# The shipped domains are read from the build tree, by the editor and by ysfprolog.
add_dependencies(domain_tests c_domain cfacts_domain ysfprolog)
