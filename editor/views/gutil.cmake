# The graph utilities that reach the windows.
list(APPEND YARL_VIEWS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/GutilViews.cpp)
