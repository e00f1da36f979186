# The Tk surface, the store and the colour map, on an X server of each test's own.
yarl_test(surface_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/TKWindowTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/ColorMapTest.cpp
  LIBS yarl_editor_views yarl_editor_testsupport)
target_link_libraries(surface_tests PRIVATE ${X11_X11_LIB})
