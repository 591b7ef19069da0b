# mirvolt_check_origin(origin): the configure-time check of MIRVOLT_DASHBOARD_ORIGIN.
#
# The origin is written into the host page's markup and script, which compare it character for
# character with what the engine reports, so only a value equal to its own parsed and serialised
# form is accepted: https, "://", a lower-case host, a port only when it is not 443, nothing
# after. A host whose last label is a number is an IPv4 address to the URL parser, which rewrites
# every other spelling ("127.1", "0x7f.0.0.1", "2130706433", "127.000.0.1") and refuses a name
# such as "dash.1"; only dotted decimal is taken.
#
# Also a script: cmake -DMIRVOLT_CHECK_ORIGIN=VALUE -P cmake/MirvoltOriginCheck.cmake exits
# non-zero with the same message when VALUE would be refused.

function(mirvolt_origin_fails origin)
  message(FATAL_ERROR
    "MIRVOLT_DASHBOARD_ORIGIN must be a serialised https origin such as "
    "https://dashboard.example.com or https://dashboard.example.com:8443 "
    "(no path, no trailing slash): ${ARGN}; got \"${origin}\"")
endfunction()

function(mirvolt_check_origin origin)
  set(label_re "[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?")
  if(NOT origin MATCHES "^https://(${label_re}(\\.${label_re})*)(:[0-9]+)?$")
    mirvolt_origin_fails("${origin}" "not of the form https://host[:port]")
  endif()
  set(host "${CMAKE_MATCH_1}")
  string(TOLOWER "${origin}" lowered)
  if(NOT lowered STREQUAL origin)
    mirvolt_origin_fails("${origin}" "write the host in lower case")
  endif()
  if(origin MATCHES ":([0-9]+)$")
    set(port "${CMAKE_MATCH_1}")
    if(port STREQUAL "443" OR port MATCHES "^0" OR port GREATER 65535)
      mirvolt_origin_fails("${origin}"
        "write the port only when it is not 443, without leading zeros, at most 65535")
    endif()
  endif()
  # The last label decides whether the parser reads the host as an IPv4 address.
  string(REGEX REPLACE "^.*\\." "" last "${host}")
  if(last MATCHES "^([0-9]+|0x[0-9a-f]*)$")
    set(octet "(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9][0-9]|[0-9])")
    if(NOT host MATCHES "^${octet}\\.${octet}\\.${octet}\\.${octet}$")
      mirvolt_origin_fails("${origin}"
        "a host ending in a number is an IPv4 address, written as four decimal numbers 0-255 "
        "without leading zeros")
    endif()
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE AND DEFINED MIRVOLT_CHECK_ORIGIN)
  mirvolt_check_origin("${MIRVOLT_CHECK_ORIGIN}")
endif()
