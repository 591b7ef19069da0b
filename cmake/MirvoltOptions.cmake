# Project options. Every option is prefixed MIRVOLT_ so that it reads as ours in a parent build.

set(MIRVOLT_SAMPLE_DASHBOARD_ORIGIN "https://localhost:8443")
set(MIRVOLT_DASHBOARD_ORIGIN "${MIRVOLT_SAMPLE_DASHBOARD_ORIGIN}" CACHE STRING
    "The https origin of the dashboard the host page frames (scheme://host[:port], no path, no trailing slash)")

option(MIRVOLT_BUILD_TESTS "Build the unit tests and the test helpers" ${PROJECT_IS_TOP_LEVEL})
option(MIRVOLT_BUILD_BENCH "Build the benchmarks" OFF)
option(MIRVOLT_BUILD_FUZZERS "Build the libFuzzer targets (needs clang)" OFF)
option(MIRVOLT_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
# Off in every build but the test command's (the ci preset). When on, the program honours
# MIRVOLT_TEST_MOCK_CAPTURE=1 in its environment and gives the web view the engine's mock
# cameras and microphones, so that the end-to-end tests see capture requests reach the shell.
option(MIRVOLT_TEST_HOOKS "Build the end-to-end tests' hooks into the program (never for users)" OFF)

include(MirvoltOriginCheck)
mirvolt_check_origin("${MIRVOLT_DASHBOARD_ORIGIN}")
message(STATUS "Mirvolt dashboard origin: ${MIRVOLT_DASHBOARD_ORIGIN}")
