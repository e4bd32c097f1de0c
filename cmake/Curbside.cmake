# Project-wide warnings and sanitizers, applied to every target we define.
add_library(curbside_options INTERFACE)
# Designated initialisers that leave fields at their defaults are the point.
target_compile_options(curbside_options INTERFACE -Wall -Wextra -Werror -Wno-missing-field-initializers)
target_include_directories(curbside_options INTERFACE ${PROJECT_SOURCE_DIR})
if(CURBSIDE_SANITIZE)
  target_compile_options(curbside_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(curbside_options INTERFACE -fsanitize=address,undefined)
endif()

# curbside_library(<target> SOURCES ... DEPS ...)
# Types register themselves from static initialisers beside each class, so a
# library is always linked whole: <target> is an interface over <target>_impl.
function(curbside_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name}_impl STATIC ${ARG_SOURCES})
  target_link_libraries(${name}_impl PUBLIC curbside_options ${ARG_DEPS})
  add_library(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}_impl>")
endfunction()

# curbside_test(<target> SOURCES ... DEPS ...): one GoogleTest binary under CTest.
function(curbside_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE curbside_options ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  include(GoogleTest)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "CURBSIDE_SOURCE_DIR=${PROJECT_SOURCE_DIR};SDL_AUDIODRIVER=dummy")
endfunction()

# curbside_bench(<target> SOURCES ... DEPS ...)
function(curbside_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE curbside_options ${ARG_DEPS} benchmark::benchmark)
endfunction()
