# Project-wide warnings and sanitizers, applied to every target we define.
add_library(curbside_options INTERFACE)
# Designated initialisers that leave fields at their defaults are the point.
# g++ 12 at -O2/-O3 raises false -Wrestrict reports inside libstdc++'s string
# code (a known compiler fault), so that one check is off.
target_compile_options(curbside_options INTERFACE -Wall -Wextra -Werror -Wno-missing-field-initializers
  $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
target_include_directories(curbside_options INTERFACE ${PROJECT_SOURCE_DIR})
if(CURBSIDE_SANITIZE)
  target_compile_options(curbside_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(curbside_options INTERFACE -fsanitize=address,undefined)
endif()
# g++'s variable-location tracking is a third of an optimised debug compile
# (more with the sanitizers); its only gain is nicer locals in a debugger at
# -O1, while stack traces and sanitizer reports stay as they are.
target_compile_options(curbside_options INTERFACE
  $<$<AND:$<CXX_COMPILER_ID:GNU>,$<CONFIG:Debug>>:-fno-var-tracking-assignments>)

# curbside_unoptimised_in_debug(<target> ...): the sanitizer build compiles
# these targets without optimisation. Test bodies and the content generators
# are large, straight-line code that runs briefly: optimising them costs about
# half their compile time and saves the test run next to nothing, while the
# engine and game code they exercise keeps the preset's -O1.
function(curbside_unoptimised_in_debug)
  foreach(target IN LISTS ARGN)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-O0>)
  endforeach()
endfunction()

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
  curbside_unoptimised_in_debug(${name})
  include(GoogleTest)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    DISCOVERY_MODE PRE_TEST)
  # The environment is set by a script run after discovery: a list given to
  # gtest_discover_tests' PROPERTIES is split, and only its first entry would
  # reach the tests. CURBSIDE_DATA_DIR gives tests a preference store in
  # memory unless they choose a folder, so they never share the player's.
  set(env_script ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
  file(WRITE ${env_script}
    "if(${name}_TESTS)\n"
    "  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT\n"
    "    \"CURBSIDE_SOURCE_DIR=${PROJECT_SOURCE_DIR};SDL_AUDIODRIVER=dummy;CURBSIDE_DATA_DIR=:memory:\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${env_script})
endfunction()

# curbside_bench(<target> SOURCES ... DEPS ...)
function(curbside_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE curbside_options ${ARG_DEPS} benchmark::benchmark)
endfunction()
