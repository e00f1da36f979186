list(APPEND YARL_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/Fscan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/YarlDomain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/YarlDomainFiles.cpp)

# The shipped C domain, under the name the configuration gives by default ("c") and
# the one the tuple tools look for by default ("cfacts"): one set of files for both.
yarl_data(c_domain ${PROJECT_SOURCE_DIR}/samples/domain/c domain/c)
yarl_data(cfacts_domain ${PROJECT_SOURCE_DIR}/samples/domain/c domain/cfacts)
