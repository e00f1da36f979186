# Editing and selecting on small graphs in the editor of recording surfaces.
yarl_test(yarl_commands_editing_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ClipboardEditTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/SelectTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/CommandsEditTest.cpp
  LIBS yarl_editor_commands yarl_testsupport)
target_include_directories(yarl_commands_editing_tests PRIVATE
  ${CMAKE_SOURCE_DIR}/editor/views/tests)
