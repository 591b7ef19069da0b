cmake_minimum_required(VERSION 3.25)
# The configure-time checks of the branding options, one value a row:
#   - each accepted value passes the check, run as a script (cmake -P cmake/MirvoltBrandCheck.cmake);
#   - each refused value makes a real configuration of the project fail with exactly one error,
#     whose message (unwrapped) is the row's line: the option, why, and the value.
# cmake -DWORK_DIR=DIR -P this file; DIR is the scratch build folder of the refused runs.
set(root ${CMAKE_CURRENT_LIST_DIR}/../..)
set(check ${root}/cmake/MirvoltBrandCheck.cmake)
set(icons ${CMAKE_CURRENT_LIST_DIR}/icons)

# check|value
set(accepted
  "product_name|Mirvolt"
  "product_name|Example Ops"
  "product_name|Zoë's Console (beta) 2"
  "description|"
  "description|Operations dashboard for the example team"
  "identifier|co.mirvolt.app"
  "identifier|com.example.ops"
  "identifier|com.example-corp.Ops2"
  "package_name|mirvolt"
  "package_name|example-ops"
  "package_name|ops2.0+corp"
  "version|1.0.0"
  "version|0.10.200"
  "icon|"
  "icon|${root}/tests/package/brand-icon.png"
  "dashboard_path|/"
  "dashboard_path|/tree"
  "dashboard_path|/admin/"
  "dashboard_path|/a/b-c_d.e~f/%7Eg/@h:i"
  "dashboard_path|/.well-known/x"
  "dashboard_path|/..x")

# option[:TYPE]|value|the error line after "OPTION " (up to "; got"). A relative FILEPATH given
# on the command line is made absolute by CMake, so the relative icon row sets it as a STRING.
set(refused
  "MIRVOLT_PRODUCT_NAME||must not be empty"
  "MIRVOLT_PRODUCT_NAME|Ops <Beta>|must be one line without \", \\, <, >, & or semicolon, and without space at either end"
  "MIRVOLT_PRODUCT_NAME|Ops & Co|must be one line without \", \\, <, >, & or semicolon, and without space at either end"
  "MIRVOLT_PRODUCT_NAME|Say \"hi\"|must be one line without \", \\, <, >, & or semicolon, and without space at either end"
  "MIRVOLT_PRODUCT_NAME| Ops|must be one line without \", \\, <, >, & or semicolon, and without space at either end"
  "MIRVOLT_PRODUCT_NAME|Ops/Dev|names the macOS bundle: no / and no . at its start"
  "MIRVOLT_PRODUCT_NAME|.Ops|names the macOS bundle: no / and no . at its start"
  "MIRVOLT_DESCRIPTION|back\\slash|must be one line without \", \\, <, >, & or semicolon, and without space at either end"
  "MIRVOLT_IDENTIFIER|mirvolt|must be a reverse-DNS name such as com.example.dashboard (two or more dot-separated labels of letters, digits and hyphens, each starting with a letter)"
  "MIRVOLT_IDENTIFIER|com.example.|must be a reverse-DNS name such as com.example.dashboard (two or more dot-separated labels of letters, digits and hyphens, each starting with a letter)"
  "MIRVOLT_IDENTIFIER|com..example|must be a reverse-DNS name such as com.example.dashboard (two or more dot-separated labels of letters, digits and hyphens, each starting with a letter)"
  "MIRVOLT_IDENTIFIER|com.2example|must be a reverse-DNS name such as com.example.dashboard (two or more dot-separated labels of letters, digits and hyphens, each starting with a letter)"
  "MIRVOLT_IDENTIFIER|com.example_ops|must be a reverse-DNS name such as com.example.dashboard (two or more dot-separated labels of letters, digits and hyphens, each starting with a letter)"
  "MIRVOLT_IDENTIFIER|com.example/ops|must be a reverse-DNS name such as com.example.dashboard (two or more dot-separated labels of letters, digits and hyphens, each starting with a letter)"
  "MIRVOLT_PACKAGE_NAME|Example-Ops|must be a Debian package name: at least two characters of a-z, 0-9, +, - and ., starting with a letter or digit"
  "MIRVOLT_PACKAGE_NAME|Xops|must be a Debian package name: at least two characters of a-z, 0-9, +, - and ., starting with a letter or digit"
  "MIRVOLT_PACKAGE_NAME|x|must be a Debian package name: at least two characters of a-z, 0-9, +, - and ., starting with a letter or digit"
  "MIRVOLT_PACKAGE_NAME|-ops|must be a Debian package name: at least two characters of a-z, 0-9, +, - and ., starting with a letter or digit"
  "MIRVOLT_PACKAGE_NAME|example_ops|must be a Debian package name: at least two characters of a-z, 0-9, +, - and ., starting with a letter or digit"
  "MIRVOLT_PACKAGE_NAME|../ops|must be a Debian package name: at least two characters of a-z, 0-9, +, - and ., starting with a letter or digit"
  "MIRVOLT_VERSION|1.0|must be MAJOR.MINOR.PATCH in decimal numbers without leading zeros, such as 2.1.0"
  "MIRVOLT_VERSION|1.02.0|must be MAJOR.MINOR.PATCH in decimal numbers without leading zeros, such as 2.1.0"
  "MIRVOLT_VERSION|1.0.0-beta|must be MAJOR.MINOR.PATCH in decimal numbers without leading zeros, such as 2.1.0"
  "MIRVOLT_ICON|${icons}/text-named-png.png|must be a PNG image"
  "MIRVOLT_ICON|${icons}/wide-600x512.png|must be square (it is 600x512)"
  "MIRVOLT_ICON|${icons}/small-256.png|must be at least 512x512 pixels (it is 256x256)"
  "MIRVOLT_ICON|${icons}/absent.png|names no file"
  "MIRVOLT_ICON|${icons}|names no file"
  "MIRVOLT_ICON:STRING|icons/brand.png|must be an absolute path"
  "MIRVOLT_DASHBOARD_PATH|tree|must be a path such as / or /tree or /admin/ (no query, no fragment, no empty segment, only letters, digits, -._~!$()*+,=:@ and %XX)"
  "MIRVOLT_DASHBOARD_PATH|/tree?x=1|must be a path such as / or /tree or /admin/ (no query, no fragment, no empty segment, only letters, digits, -._~!$()*+,=:@ and %XX)"
  "MIRVOLT_DASHBOARD_PATH|/tree#top|must be a path such as / or /tree or /admin/ (no query, no fragment, no empty segment, only letters, digits, -._~!$()*+,=:@ and %XX)"
  "MIRVOLT_DASHBOARD_PATH|//evil.example|must be a path such as / or /tree or /admin/ (no query, no fragment, no empty segment, only letters, digits, -._~!$()*+,=:@ and %XX)"
  "MIRVOLT_DASHBOARD_PATH|/a b|must be a path such as / or /tree or /admin/ (no query, no fragment, no empty segment, only letters, digits, -._~!$()*+,=:@ and %XX)"
  "MIRVOLT_DASHBOARD_PATH|/a\"b|must be a path such as / or /tree or /admin/ (no query, no fragment, no empty segment, only letters, digits, -._~!$()*+,=:@ and %XX)"
  "MIRVOLT_DASHBOARD_PATH|/a&b|must be a path such as / or /tree or /admin/ (no query, no fragment, no empty segment, only letters, digits, -._~!$()*+,=:@ and %XX)"
  "MIRVOLT_DASHBOARD_PATH|/%zz|must be a path such as / or /tree or /admin/ (no query, no fragment, no empty segment, only letters, digits, -._~!$()*+,=:@ and %XX)"
  "MIRVOLT_DASHBOARD_PATH|/a/../b|must have no . or .. segment"
  "MIRVOLT_DASHBOARD_PATH|/..|must have no . or .. segment"
  "MIRVOLT_DASHBOARD_PATH|/./tree|must have no . or .. segment"
  "MIRVOLT_DASHBOARD_PATH|/a/%2E%2e/b|must have no . or .. segment"
  "MIRVOLT_DASHBOARD_PATH|/%2e/|must have no . or .. segment")

# The values of a build without branding options; a refused row replaces one of them.
set(defaults
  MIRVOLT_PRODUCT_NAME=Mirvolt MIRVOLT_PACKAGE_NAME=mirvolt MIRVOLT_IDENTIFIER=co.mirvolt.app
  MIRVOLT_VERSION=1.0.0 MIRVOLT_DESCRIPTION= MIRVOLT_ICON= MIRVOLT_DASHBOARD_PATH=/)

set(failures "")
foreach(row IN LISTS accepted)
  string(FIND "${row}" "|" bar)
  string(SUBSTRING "${row}" 0 ${bar} name)
  math(EXPR bar "${bar} + 1")
  string(SUBSTRING "${row}" ${bar} -1 value)
  execute_process(COMMAND ${CMAKE_COMMAND} -DMIRVOLT_CHECK=${name} "-DMIRVOLT_CHECK_VALUE=${value}"
                          -P ${check}
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    string(APPEND failures "  ${name} refused \"${value}\": ${err}\n")
  endif()
endforeach()

foreach(row IN LISTS refused)
  string(REGEX MATCH "^([A-Z_]+)(:[A-Z]+)?\\|([^|]*)\\|(.*)$" parsed "${row}")
  set(option "${CMAKE_MATCH_1}")
  set(type "${CMAKE_MATCH_2}")
  set(value "${CMAKE_MATCH_3}")
  set(expected "${option} ${CMAKE_MATCH_4}; got \"${value}\"")
  set(args "")
  foreach(setting IN LISTS defaults)
    if(NOT setting MATCHES "^${option}=")
      list(APPEND args "-D${setting}")
    endif()
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${root} -B ${WORK_DIR} -DMIRVOLT_BUILD_TESTS=OFF
                          ${args} "-D${option}${type}=${value}"
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
  # The message is the indented block after "(message):", which CMake wraps at 80 columns.
  string(REGEX MATCHALL "CMake Error" errors "${err}")
  list(LENGTH errors count)
  string(REGEX MATCH "\\(message\\):\n(.*)\nCall Stack" block "${err}")
  string(REGEX REPLACE "[ \n]+" " " line "${CMAKE_MATCH_1}")
  string(STRIP "${line}" line)
  string(REGEX REPLACE "  +" " " expected_spaced "${expected}")
  if(status EQUAL 0)
    string(APPEND failures "  ${option} accepted \"${value}\"\n")
  elseif(NOT count EQUAL 1 OR NOT line STREQUAL expected_spaced)
    string(APPEND failures "  ${option}=\"${value}\": ${count} errors; expected the line\n"
                           "    ${expected}\n  got\n${err}\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "branding option checks:\n${failures}")
endif()
