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

# The origin is written into the host page's markup and script, which compare it character for
# character with what the engine reports, so only the serialised form is accepted:
# https, "://", a host, a port only when it is not 443, and nothing after.
function(mirvolt_check_origin origin)
  set(host_re "([A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*")
  if(NOT origin MATCHES "^https://${host_re}(:[0-9]+)?$")
    message(FATAL_ERROR
      "MIRVOLT_DASHBOARD_ORIGIN must be a serialised https origin such as "
      "https://dashboard.example.com or https://dashboard.example.com:8443 "
      "(no path, no trailing slash); got \"${origin}\"")
  endif()
  if(origin MATCHES ":([0-9]+)$")
    set(port "${CMAKE_MATCH_1}")
    if(port STREQUAL "443" OR port MATCHES "^0" OR port GREATER 65535)
      message(FATAL_ERROR
        "MIRVOLT_DASHBOARD_ORIGIN: write the port only when it is not 443, without leading zeros, "
        "at most 65535; got \"${origin}\"")
    endif()
  endif()
  string(TOLOWER "${origin}" lowered)
  if(NOT lowered STREQUAL origin)
    message(FATAL_ERROR "MIRVOLT_DASHBOARD_ORIGIN: write the host in lower case; got \"${origin}\"")
  endif()
endfunction()

mirvolt_check_origin("${MIRVOLT_DASHBOARD_ORIGIN}")
message(STATUS "Mirvolt dashboard origin: ${MIRVOLT_DASHBOARD_ORIGIN}")
