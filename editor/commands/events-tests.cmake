# Gestures through EventOp on recording surfaces.
yarl_test(yarl_commands_events_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/CanvasEventsTest.cpp
  LIBS yarl_editor_commands yarl_testsupport)
target_include_directories(yarl_commands_events_tests PRIVATE
  ${CMAKE_SOURCE_DIR}/editor/views/tests)
# Gestures on a real canvas under Xvfb, through the script library's bindings.
yarl_test(yarl_commands_gestures_tk_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/GesturesTkTest.cpp
  LIBS yarl_editor_commands yarl_editor_testsupport yarl_testsupport)
target_include_directories(yarl_commands_gestures_tk_tests PRIVATE
  ${CMAKE_SOURCE_DIR}/editor/views/tests)
add_dependencies(yarl_commands_gestures_tk_tests yarledit ycl_library)
# Postings with the script library's real dialogs, gestures and fonts in the real editor.
yarl_test(yarl_commands_posting_tk_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/PostingTkTest.cpp
  LIBS yarl_editor_testsupport yarl_testsupport)
add_dependencies(yarl_commands_posting_tk_tests yarledit ycl_library)
# Commands asked while a posting of the script library's real dialogs waits for its answer.
yarl_test(yarl_commands_answer_wait_tk_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/AnswerWaitTkTest.cpp
  LIBS yarl_editor_testsupport yarl_testsupport)
add_dependencies(yarl_commands_answer_wait_tk_tests yarledit ycl_library)
# Font changes and scrolling on the largest canvases in the real editor under Xvfb.
yarl_test(yarl_commands_canvas_tk_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/CanvasTkTest.cpp
  LIBS yarl_editor_testsupport yarl_testsupport)
add_dependencies(yarl_commands_canvas_tk_tests yarledit ycl_library c_domain)
# Commands asked from idle callbacks, timers and hooks while a command is inside the event loop.
yarl_test(yarl_commands_held_span_tk_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/HeldSpanTkTest.cpp
  LIBS yarl_editor_testsupport yarl_testsupport)
add_dependencies(yarl_commands_held_span_tk_tests yarledit ycl_library c_domain)
