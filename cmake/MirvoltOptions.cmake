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

# The product a dashboard team ships: its names, version, description and icon. Without these
# options the build is Mirvolt itself. The identifier names the desktop entry, the AppStream
# file, the icons, the single instance and the data and cache folders, so two builds with
# different identifiers and package names install and run side by side.
set(MIRVOLT_PRODUCT_NAME "Mirvolt" CACHE STRING
    "The product's name: window title, About, menus, desktop entry, bundle name")
set(MIRVOLT_PACKAGE_NAME "mirvolt" CACHE STRING
    "The Debian package's name, also the program's file name")
set(MIRVOLT_IDENTIFIER "co.mirvolt.app" CACHE STRING
    "The reverse-DNS application identifier (desktop entry, AppStream id, icons, bundle id)")
set(MIRVOLT_VERSION "${PROJECT_VERSION}" CACHE STRING "The product's version, MAJOR.MINOR.PATCH")
set(MIRVOLT_DESCRIPTION "" CACHE STRING
    "One line that says what the product is (empty: Mirvolt's own texts)")
set(MIRVOLT_ICON "" CACHE FILEPATH
    "A square PNG of at least 512 pixels, the product's icon (empty: the bundled icon)")
set(MIRVOLT_DASHBOARD_PATH "/" CACHE STRING
    "The path of the dashboard's address that the frame starts at (a path only)")

include(MirvoltBrandCheck)
mirvolt_check_product_name("${MIRVOLT_PRODUCT_NAME}")
mirvolt_check_package_name("${MIRVOLT_PACKAGE_NAME}")
mirvolt_check_identifier("${MIRVOLT_IDENTIFIER}")
mirvolt_check_version("${MIRVOLT_VERSION}")
mirvolt_check_description("${MIRVOLT_DESCRIPTION}")
mirvolt_check_icon("${MIRVOLT_ICON}")
mirvolt_check_dashboard_path("${MIRVOLT_DASHBOARD_PATH}")
# The name the packaging and the About panel give as the product's maker.
set(MIRVOLT_MAINTAINER "${MIRVOLT_PRODUCT_NAME} Team")
if(NOT MIRVOLT_PRODUCT_NAME STREQUAL "Mirvolt" OR NOT MIRVOLT_IDENTIFIER STREQUAL "co.mirvolt.app")
  message(STATUS "Mirvolt build of ${MIRVOLT_PRODUCT_NAME} ${MIRVOLT_VERSION} "
                 "(${MIRVOLT_IDENTIFIER}, package ${MIRVOLT_PACKAGE_NAME})")
endif()
# The one-line texts that MIRVOLT_DESCRIPTION replaces when it is set: the desktop entry's
# comment and the AppStream summary, the Debian package's summary, the application context's
# description.
if(MIRVOLT_DESCRIPTION STREQUAL "")
  set(MIRVOLT_SUMMARY "Your web dashboard in a window of its own")
  set(MIRVOLT_PACKAGE_SUMMARY "web dashboard in a desktop window")
  set(MIRVOLT_CONTEXT_DESCRIPTION "${MIRVOLT_PRODUCT_NAME} macOS Web Frame App")
else()
  set(MIRVOLT_SUMMARY "${MIRVOLT_DESCRIPTION}")
  set(MIRVOLT_PACKAGE_SUMMARY "${MIRVOLT_DESCRIPTION}")
  set(MIRVOLT_CONTEXT_DESCRIPTION "${MIRVOLT_DESCRIPTION}")
endif()
# The folder of the icon files the window, the desktop and the bundle take, under the names of
# icons/ (32x32.png, 128x128.png, 128x128@2x.png, icon.icns); a branded icon's are made at build
# time (cmake/MirvoltGenerated.cmake).
if(MIRVOLT_ICON)
  set(MIRVOLT_ICON_DIR ${PROJECT_BINARY_DIR}/generated/icons)
else()
  set(MIRVOLT_ICON_DIR ${PROJECT_SOURCE_DIR}/icons)
endif()
# The frame's address is the origin, the path, then the fragment; the root path is left out of
# the host page's markup, which names the origin alone.
if(MIRVOLT_DASHBOARD_PATH STREQUAL "/")
  set(MIRVOLT_FRAME_PATH "")
else()
  set(MIRVOLT_FRAME_PATH "${MIRVOLT_DASHBOARD_PATH}")
endif()
