# Helpers that every folder uses to declare its tests, fuzz targets and benchmarks.

# tamsel_add_gtest(name SOURCES files... LIBS libs... [LABELS labels...])
# A GoogleTest program whose tests CTest lists one by one. The label "threads"
# marks programs whose code runs threads of its own: scripts/test builds them
# (the target tamsel_threaded_tests) and runs them under ThreadSanitizer.
function(tamsel_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} tamsel_test_support GTest::gmock GTest::gtest_main)
  # The test programs' own code is mostly GoogleTest's expanded assertions:
  # optimising it nearly doubles its compile time, under the sanitizers too, and
  # speeds up nothing the tests measure. The code under test keeps the tree's
  # optimisation.
  target_compile_options(${name} PRIVATE -O0)
  # Listing a program's tests can take seconds on a loaded machine; the
  # default limit of five would fail the whole program's run.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                       PROPERTIES ENVIRONMENT "TAMSEL_SOURCE_DIR=${PROJECT_SOURCE_DIR}" LABELS "${ARG_LABELS}")
  if("threads" IN_LIST ARG_LABELS)
    add_dependencies(tamsel_threaded_tests ${name})
  endif()
  # The whole program once more, its tests in an order shuffled by a fixed
  # seed, so that a test that passes only after another one shows.
  # The kill tests run a writer a thousand times and depend on no other test's
  # order, so they run once, not again here.
  if(TAMSEL_SHUFFLED_TESTS)
    add_test(NAME ${name}_shuffled COMMAND ${name} --gtest_shuffle --gtest_random_seed=${TAMSEL_SHUFFLE_SEED}
                                           --gtest_filter=-*KillTest.*)
    set_tests_properties(${name}_shuffled PROPERTIES ENVIRONMENT "TAMSEL_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
                                                     LABELS shuffled)
  endif()
endfunction()

option(TAMSEL_SHUFFLED_TESTS "Also run each GoogleTest program whole with its tests shuffled" OFF)
set(TAMSEL_SHUFFLE_SEED 11 CACHE STRING "The seed of the shuffled runs")

# tamsel_add_fuzzer(name SOURCES files... LIBS libs... MAX_LEN bytes MEMORY_MB mb [SEEDS dir] [OPTIONS flags...])
# A libFuzzer target. Built with clang and the sanitizers it is a real fuzzer that
# CTest runs for a short, bounded time, on inputs up to MAX_LEN bytes (the size
# its format needs to reach its limits) and under a memory limit of MEMORY_MB
# (for one allocation, and for the whole process beside the sanitizer's
# quarantine); otherwise it is linked to a
# replay driver that CTest runs over the seed inputs and a set of generated ones.
# OPTIONS are further flags for the fuzzer.
function(tamsel_add_fuzzer name)
  cmake_parse_arguments(ARG "" "SEEDS;MAX_LEN;MEMORY_MB" "SOURCES;LIBS;OPTIONS" ${ARGN})
  if(NOT ARG_MAX_LEN OR NOT ARG_MEMORY_MB)
    message(FATAL_ERROR "fuzz target ${name} needs MAX_LEN and MEMORY_MB")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set(seed_args "")
  if(ARG_SEEDS)
    set(seed_args ${ARG_SEEDS})
  endif()
  if(TAMSEL_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}.corpus)
    file(MAKE_DIRECTORY ${corpus})
    # AddressSanitizer keeps up to 256 MB of freed blocks in quarantine, which
    # stay resident with their redzones: the store's fuzzer, 60 MB with a small
    # quarantine, peaked at 400 MB with the default one. The whole process's
    # limit allows for it; one allocation keeps the target's own limit.
    math(EXPR rss_limit "${ARG_MEMORY_MB} + 384")
    add_test(NAME ${name}
             COMMAND ${name} -max_total_time=${TAMSEL_FUZZ_SECONDS} -timeout=20 -max_len=${ARG_MAX_LEN}
                     -rss_limit_mb=${rss_limit} -malloc_limit_mb=${ARG_MEMORY_MB} ${ARG_OPTIONS} -print_final_stats=1
                     ${corpus}
                     ${seed_args})
  else()
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/fuzz_replay_main.cpp)
    add_test(NAME ${name} COMMAND ${name} ${seed_args})
  endif()
endfunction()

set(TAMSEL_FUZZ_SECONDS 10 CACHE STRING "Seconds each fuzz target runs under CTest")

# tamsel_add_benchmark(name SOURCES files... LIBS libs...)
# A Google Benchmark program; built with the tests, run by hand.
function(tamsel_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark_main)
endfunction()
