# Root, the base window, the active and clipboard windows, and the start-up steps.
list(APPEND YARL_VIEWS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/EditorRoot.cpp)
