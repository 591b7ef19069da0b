# The page protocol's names, read from their one definition, src/core/page_scripts/protocol.hpp
# (a constant `inline constexpr std::string_view kName = "value";` per name).
#
# mirvolt_read_protocol(): sets one variable per constant (kFrameId = mirvolt-frame, ...) and
#   MIRVOLT_PROTOCOL_NAMES, the list of them, in the caller's scope; the build configures again
#   when the header changes.
# mirvolt_fill_protocol(in out): copies `in` to `out` with every @name@ replaced by its value
#   (configure_file @ONLY, so the caller's other variables are filled as well); a placeholder
#   that names no variable fails the configuration, rather than leaving an empty string.
# mirvolt_write_protocol_json(out): the names and values as one JSON object, for the tests.
if(NOT MIRVOLT_PROTOCOL_HEADER)  # another header only in tests/cmake/protocol_fill_cases.cmake
  set(MIRVOLT_PROTOCOL_HEADER ${PROJECT_SOURCE_DIR}/src/core/page_scripts/protocol.hpp)
endif()

macro(mirvolt_read_protocol)
  if(NOT CMAKE_SCRIPT_MODE_FILE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${MIRVOLT_PROTOCOL_HEADER})
  endif()
  file(READ ${MIRVOLT_PROTOCOL_HEADER} _mirvolt_protocol_text)
  # clang-format may break a long definition after its "=". The closing ";" stays out of the
  # match, which would split the list.
  string(REGEX MATCHALL
         "\ninline constexpr std::string_view k[A-Za-z0-9]+ =[ \n]+\"[^\";\\\\\n]*\""
         _mirvolt_protocol_lines "${_mirvolt_protocol_text}")
  set(MIRVOLT_PROTOCOL_NAMES "")
  foreach(_line IN LISTS _mirvolt_protocol_lines)
    string(REGEX REPLACE "^.* (k[A-Za-z0-9]+) =[ \n]+\"([^\"]*)\"$" "\\1" _name "${_line}")
    string(REGEX REPLACE "^.* (k[A-Za-z0-9]+) =[ \n]+\"([^\"]*)\"$" "\\2" _value "${_line}")
    set(${_name} "${_value}")
    list(APPEND MIRVOLT_PROTOCOL_NAMES ${_name})
  endforeach()
  string(REGEX MATCHALL "\ninline constexpr std::string_view" _mirvolt_protocol_all
         "${_mirvolt_protocol_text}")
  list(LENGTH _mirvolt_protocol_all _all)
  list(LENGTH MIRVOLT_PROTOCOL_NAMES _read)
  if(NOT _all EQUAL _read)
    message(FATAL_ERROR "${MIRVOLT_PROTOCOL_HEADER}: ${_read} of ${_all} string constants read; "
                        "write each as kName = \"value\", the value on one line without quote, "
                        "backslash or semicolon")
  endif()
endmacro()

function(mirvolt_fill_protocol in out)
  file(READ ${in} text)
  string(REGEX MATCHALL "@[A-Za-z_][A-Za-z0-9_]*@" used "${text}")
  foreach(placeholder IN LISTS used)
    string(REGEX REPLACE "^@(.*)@$" "\\1" name "${placeholder}")
    if(NOT DEFINED ${name})
      message(FATAL_ERROR "${in}: ${placeholder} names nothing (see ${MIRVOLT_PROTOCOL_HEADER})")
    endif()
  endforeach()
  configure_file(${in} ${out} @ONLY NEWLINE_STYLE UNIX)
endfunction()

function(mirvolt_write_protocol_json out)
  set(json "{")
  set(sep "")
  foreach(name IN LISTS MIRVOLT_PROTOCOL_NAMES)
    string(APPEND json "${sep}\n  \"${name}\": \"${${name}}\"")
    set(sep ",")
  endforeach()
  string(APPEND json "\n}\n")
  file(CONFIGURE OUTPUT ${out} CONTENT "${json}" @ONLY)
endfunction()
