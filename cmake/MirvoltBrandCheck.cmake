# The configure-time checks of the branding options (cmake/MirvoltOptions.cmake). Each value
# ends up in a file name, a package field, a desktop entry, an XML text, a C++ string literal or
# the host page's markup, so a check accepts only what every one of them takes as it is; a
# refused value fails the configuration with one line that names the option and the value.
#
#   mirvolt_check_product_name(value)    MIRVOLT_PRODUCT_NAME
#   mirvolt_check_description(value)     MIRVOLT_DESCRIPTION (empty: the built-in texts)
#   mirvolt_check_identifier(value)      MIRVOLT_IDENTIFIER
#   mirvolt_check_package_name(value)    MIRVOLT_PACKAGE_NAME
#   mirvolt_check_version(value)         MIRVOLT_VERSION
#   mirvolt_check_icon(value)            MIRVOLT_ICON (empty: the bundled icon)
#   mirvolt_check_dashboard_path(value)  MIRVOLT_DASHBOARD_PATH
#
# Also a script: cmake -DMIRVOLT_CHECK=NAME -DMIRVOLT_CHECK_VALUE=VALUE -P this file runs
# mirvolt_check_NAME on VALUE and exits non-zero with the same line when it is refused.

# mirvolt_brand_fails(option value why...): the one line, "OPTION why; got "value"".
function(mirvolt_brand_fails option value)
  string(JOIN "" why ${ARGN})
  message(FATAL_ERROR "${option} ${why}; got \"${value}\"")
endfunction()

# A text shown to people: one line of printable characters without the ones markup or a C++
# literal would read as syntax.
function(_mirvolt_check_text option value)
  string(LENGTH "${value}" length)
  if(length GREATER 100)
    mirvolt_brand_fails(${option} "${value}" "must be at most 100 characters")
  endif()
  if(value MATCHES "[\"\\\\<>&;\n\r\t]" OR value MATCHES "^ " OR value MATCHES " $")
    mirvolt_brand_fails(${option} "${value}"
      "must be one line without \", \\, <, >, & or semicolon, and without space at either end")
  endif()
  string(ASCII 1 first)
  string(ASCII 31 last)
  string(ASCII 127 delete)
  if(value MATCHES "[${first}-${last}${delete}]")
    mirvolt_brand_fails(${option} "${value}" "must not contain control characters")
  endif()
endfunction()

function(mirvolt_check_product_name value)
  if(value STREQUAL "")
    mirvolt_brand_fails(MIRVOLT_PRODUCT_NAME "${value}" "must not be empty")
  endif()
  _mirvolt_check_text(MIRVOLT_PRODUCT_NAME "${value}")
  # It names the macOS bundle, Name.app.
  if(value MATCHES "/" OR value MATCHES "^\\.")
    mirvolt_brand_fails(MIRVOLT_PRODUCT_NAME "${value}"
      "names the macOS bundle: no / and no . at its start")
  endif()
endfunction()

function(mirvolt_check_description value)
  _mirvolt_check_text(MIRVOLT_DESCRIPTION "${value}")
endfunction()

# The rules of a D-Bus name (GTK's application id), a desktop entry's file name and a macOS
# bundle identifier at once: two or more dot-separated labels of letters, digits and hyphens,
# none starting with a digit or a hyphen, at most 255 characters.
function(mirvolt_check_identifier value)
  set(label "[A-Za-z][A-Za-z0-9-]*")
  string(LENGTH "${value}" length)
  if(NOT value MATCHES "^${label}(\\.${label})+$" OR length GREATER 255)
    mirvolt_brand_fails(MIRVOLT_IDENTIFIER "${value}"
      "must be a reverse-DNS name such as com.example.dashboard (two or more dot-separated "
      "labels of letters, digits and hyphens, each starting with a letter)")
  endif()
endfunction()

# Debian's rule for a package name, which is also the program's file name.
function(mirvolt_check_package_name value)
  if(NOT value MATCHES "^[a-z0-9][a-z0-9.+-]+$")
    mirvolt_brand_fails(MIRVOLT_PACKAGE_NAME "${value}"
      "must be a Debian package name: at least two characters of a-z, 0-9, +, - and ., "
      "starting with a letter or digit")
  endif()
endfunction()

# MAJOR.MINOR.PATCH: what the About panel parses, Debian orders and macOS takes as a bundle
# version alike.
function(mirvolt_check_version value)
  set(number "(0|[1-9][0-9]*)")
  if(NOT value MATCHES "^${number}\\.${number}\\.${number}$")
    mirvolt_brand_fails(MIRVOLT_VERSION "${value}"
      "must be MAJOR.MINOR.PATCH in decimal numbers without leading zeros, such as 2.1.0")
  endif()
endfunction()

# One square PNG of at least 512 pixels, read from its header: the signature, then the IHDR
# chunk with the width and height.
function(mirvolt_check_icon value)
  if(value STREQUAL "")
    return()
  endif()
  if(NOT IS_ABSOLUTE "${value}")
    mirvolt_brand_fails(MIRVOLT_ICON "${value}" "must be an absolute path")
  endif()
  if(NOT EXISTS "${value}" OR IS_DIRECTORY "${value}")
    mirvolt_brand_fails(MIRVOLT_ICON "${value}" "names no file")
  endif()
  file(READ "${value}" header LIMIT 24 HEX)
  string(REPEAT "[0-9a-f]" 8 word)
  if(NOT header MATCHES "^89504e470d0a1a0a0000000d49484452(${word})(${word})$")
    mirvolt_brand_fails(MIRVOLT_ICON "${value}" "must be a PNG image")
  endif()
  math(EXPR width "0x${CMAKE_MATCH_1}")
  math(EXPR height "0x${CMAKE_MATCH_2}")
  if(NOT width EQUAL height)
    mirvolt_brand_fails(MIRVOLT_ICON "${value}" "must be square (it is ${width}x${height})")
  endif()
  if(width LESS 512)
    mirvolt_brand_fails(MIRVOLT_ICON "${value}"
      "must be at least 512x512 pixels (it is ${width}x${height})")
  endif()
endfunction()

# A URL path the URL parser keeps as it is, so that the address the engine reports is the one
# the build wrote: "/" and segments of unreserved and sub-delimiter characters (no & or ', which
# the host page's markup would read) or %XX escapes; no query, no fragment, no empty, "." or
# ".." segment in any spelling.
function(mirvolt_check_dashboard_path value)
  set(char "([A-Za-z0-9._~!$()*+,=:@-]|%[0-9A-Fa-f][0-9A-Fa-f])")
  if(NOT value MATCHES "^(/${char}+)*/?$" OR value STREQUAL "")
    mirvolt_brand_fails(MIRVOLT_DASHBOARD_PATH "${value}"
      "must be a path such as / or /tree or /admin/ (no query, no fragment, no empty segment, "
      "only letters, digits, -._~!$()*+,=:@ and %XX)")
  endif()
  string(TOLOWER "${value}/" lowered)
  if(lowered MATCHES "/(\\.|%2e)(\\.|%2e)?/")
    mirvolt_brand_fails(MIRVOLT_DASHBOARD_PATH "${value}" "must have no . or .. segment")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE AND DEFINED MIRVOLT_CHECK)
  cmake_language(CALL mirvolt_check_${MIRVOLT_CHECK} "${MIRVOLT_CHECK_VALUE}")
endif()
