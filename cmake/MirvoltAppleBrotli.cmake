# The brotli decoder for Mirvolt.app, so that the bundle needs no library of a package manager
# at run time. Sets MIRVOLT_BROTLI_DECODER to what the core links against:
#   - the static archives (libbrotlidec.a and libbrotlicommon.a, or the *-static.a names older
#     brotli releases install) when the brotli found by pkg-config has them: nothing of brotli
#     is loaded at run time;
#   - otherwise the dynamic libraries, which mirvolt_bundle_libraries() (below) copies into
#     Contents/Frameworks with install names under @rpath after the link.
# The build tools keep linking brotli as pkg-config gives it; they only run at build time.
find_library(MIRVOLT_BROTLIDEC_STATIC NAMES libbrotlidec.a libbrotlidec-static.a
             HINTS ${BROTLI_LIBRARY_DIRS} NO_DEFAULT_PATH)
find_library(MIRVOLT_BROTLICOMMON_STATIC NAMES libbrotlicommon.a libbrotlicommon-static.a
             HINTS ${BROTLI_LIBRARY_DIRS} NO_DEFAULT_PATH)
if(MIRVOLT_BROTLIDEC_STATIC AND MIRVOLT_BROTLICOMMON_STATIC)
  # The decoder needs the common part, so it comes first.
  set(MIRVOLT_BROTLI_DECODER ${MIRVOLT_BROTLIDEC_STATIC} ${MIRVOLT_BROTLICOMMON_STATIC})
  message(STATUS "brotli for Mirvolt.app: static (${MIRVOLT_BROTLIDEC_STATIC})")
else()
  pkg_check_modules(BROTLIDEC REQUIRED IMPORTED_TARGET libbrotlidec)
  set(MIRVOLT_BROTLI_DECODER PkgConfig::BROTLIDEC)
  message(STATUS "brotli for Mirvolt.app: dynamic, copied into the bundle")
endif()

# mirvolt_bundle_libraries(target): after each link of the bundle's executable, copies every
# library it loads from outside the system (/usr/lib, /System/Library) into
# Contents/Frameworks, gives each the install name @rpath/NAME and points the executable's
# references there, and signs the bundle again ad hoc (changing load commands breaks the
# linker's signature, which arm64 macOS requires). The executable finds them through the
# rpath @executable_path/../Frameworks.
function(mirvolt_bundle_libraries target)
  set_target_properties(${target} PROPERTIES
    BUILD_WITH_INSTALL_RPATH TRUE
    INSTALL_RPATH "@executable_path/../Frameworks")
  # Room in the load commands for the longer names written after the link.
  target_link_options(${target} PRIVATE -Wl,-headerpad_max_install_names)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND}
            -DEXECUTABLE=$<TARGET_FILE:${target}>
            -DBUNDLE=$<TARGET_BUNDLE_DIR:${target}>
            "-DSEARCH_DIRS=${BROTLI_LIBRARY_DIRS}"
            -P ${PROJECT_SOURCE_DIR}/cmake/MirvoltBundleLibraries.cmake
    COMMENT "Copying the libraries Mirvolt.app loads into its Frameworks folder"
    VERBATIM)
endfunction()
