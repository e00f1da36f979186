# The selection, window list and reset of the editor state.
list(APPEND YARL_VIEWS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/EditorStateViews.cpp)
