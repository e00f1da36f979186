# yarl_program(name SOURCES... LIBS...): a thin main placed in <build>/bin and installed.
function(yarl_program name)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${P_SOURCES})
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${YARL_BIN_DIR})
  install(TARGETS ${name} RUNTIME DESTINATION bin)
endfunction()

# yarl_test(name SOURCES... LIBS... [TIMEOUT seconds]): a GoogleTest binary registered
# with CTest, each test given 300 seconds unless TIMEOUT says otherwise.
# The tests find the programs through YARL_BIN_DIR and the build's Yarl tree
# through YARL_DATA_DIR, the project's test data through YARL_SOURCE_DIR, and the
# outside data, when it is there, through YARL_SHARED_DIR (tests/support/SharedData.h).
function(yarl_test name)
  cmake_parse_arguments(P "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT P_TIMEOUT)
    set(P_TIMEOUT 300)
  endif()
  add_executable(${name} ${P_SOURCES})
  target_link_libraries(${name} PRIVATE ${P_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    YARL_BIN_DIR="${YARL_BIN_DIR}"
    YARL_DATA_DIR="${YARL_DATA_DIR}"
    YARL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    YARL_SHARED_DIR="${YARL_SHARED_DIR}")
  set(props TIMEOUT ${P_TIMEOUT})
  if(P_LABELS)
    list(APPEND props LABELS "${P_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${props})
endfunction()

# yarl_data(SOURCE_DIR DEST): copies a folder of data into <build>/Yarl/DEST at build
# time and installs it under <prefix>/Yarl/DEST.
function(yarl_data target src dest)
  add_custom_target(${target} ALL
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${src} ${YARL_DATA_DIR}/${dest})
  install(DIRECTORY ${src}/ DESTINATION Yarl/${dest})
endfunction()

# yarl_fuzzer(name SOURCES... LIBS...): a libFuzzer target; CTest replays its
# saved corpus in corpus/ beside the CMakeLists.txt that declares it. Every target's
# mutations draw numbers from the extremes (fuzz/support/ExtremeNumbers.cpp).
function(yarl_fuzzer name)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${P_SOURCES} ${PROJECT_SOURCE_DIR}/fuzz/support/ExtremeNumbers.cpp)
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_test(NAME ${name}_corpus
    COMMAND ${name} -runs=0 ${CMAKE_CURRENT_SOURCE_DIR}/corpus)
endfunction()

# yarl_fragment_library(target sources_var): a static library of the folder's groups.
# Every NAME.cmake in the folder appends its sources to ${sources_var}; every
# NAME-tests.cmake declares tests once the library exists. A macro, so that the
# fragments work in the folder's own scope.
macro(yarl_fragment_library target sources_var)
  set(${sources_var} "")
  file(GLOB _yarl_fragments CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cmake)
  list(FILTER _yarl_fragments EXCLUDE REGEX "-tests\\.cmake$")
  foreach(_yarl_fragment ${_yarl_fragments})
    include(${_yarl_fragment})
  endforeach()
  add_library(${target} STATIC ${${sources_var}})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB _yarl_fragments CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*-tests.cmake)
  foreach(_yarl_fragment ${_yarl_fragments})
    include(${_yarl_fragment})
  endforeach()
endmacro()
