# The structured and flat YSF readers.
list(APPEND YARL_VIEWS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/YsfLoad.cpp)
