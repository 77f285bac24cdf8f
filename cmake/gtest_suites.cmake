# How a GoogleTest executable joins CTest: each test under its own name, labelled with its kind (unit,
# e2e-terminal, e2e-window, ...). A parameterised suite names its cases with the last argument of
# INSTANTIATE_TEST_SUITE_P; NO_PRETTY_VALUES keeps GoogleTest's "# GetParam() = ..." out of the test names.
include(GoogleTest)

# dazzle_add_gtest_suite(<target> LABEL <kind> [PREFIX <name prefix>] [END_TO_END])
# END_TO_END: the tests drive the real program and its screen; each counts as two processors, so that a
# loaded run stays within its timeouts.
function(dazzle_add_gtest_suite target)
  cmake_parse_arguments(PARSE_ARGV 1 suite "END_TO_END" "LABEL;PREFIX" "")
  if(NOT suite_LABEL)
    message(FATAL_ERROR "dazzle_add_gtest_suite(${target}): name the kind of its tests with LABEL")
  endif()
  set(properties LABELS ${suite_LABEL})
  if(suite_END_TO_END)
    list(APPEND properties PROCESSORS 2 TIMEOUT 120)
  endif()
  set(prefix_arguments)
  if(suite_PREFIX)
    set(prefix_arguments TEST_PREFIX ${suite_PREFIX})
  endif()
  target_link_libraries(${target} PRIVATE dazzle_source_tree GTest::gtest_main)
  gtest_discover_tests(${target} ${prefix_arguments} NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()
