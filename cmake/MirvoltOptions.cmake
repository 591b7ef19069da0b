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
# What a dashboard may ask of the window beyond its frame, both off by default: a second window
# for a new-window request on the dashboard's own origin (a notebook that opens each notebook in
# a window of its own), and saving a download the user's click asked for (a flow editor's
# export). Without them those requests are dropped with a notice. docs/dashboards.md says when
# a dashboard wants them; mirvolt-check says when its page has such links.
option(MIRVOLT_DASHBOARD_WINDOWS "Open the dashboard's new-window requests to its own origin in windows of their own" OFF)
option(MIRVOLT_DOWNLOADS "Save the downloads the user's click asks for, through the system's save dialog" OFF)
option(MIRVOLT_TEST_HOOKS "Build the end-to-end tests' hooks into the program (never for users)" OFF)

include(MirvoltOriginCheck)
mirvolt_check_origin("${MIRVOLT_DASHBOARD_ORIGIN}")
message(STATUS "Mirvolt dashboard origin: ${MIRVOLT_DASHBOARD_ORIGIN}")
