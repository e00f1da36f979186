# The structured and flat YSF writers.
list(APPEND YARL_VIEWS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/YsfSave.cpp)
