# The model's consistency check that tests, fuzzers and the random sessions share.
list(APPEND YARL_VIEWS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ModelCheck.cpp)
