cmake_minimum_required(VERSION 3.25)
# How the build reads the page protocol's header and fills its names into the page files
# (cmake/MirvoltProtocol.cmake), one case a row: each case is a header and a page file, and
# either the filled file and protocol.json it must give or the failure it must be.
#   cmake -P this file                runs every case
#   (with -DMIRVOLT_FILL_CASE_DIR=D)  one case's fill, in a child, from D/protocol.hpp and D/page.in
if(MIRVOLT_FILL_CASE_DIR)
  set(MIRVOLT_PROTOCOL_HEADER ${MIRVOLT_FILL_CASE_DIR}/protocol.hpp)
  include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/MirvoltProtocol.cmake)
  mirvolt_read_protocol()
  mirvolt_fill_protocol(${MIRVOLT_FILL_CASE_DIR}/page.in ${MIRVOLT_FILL_CASE_DIR}/page.out)
  mirvolt_write_protocol_json(${MIRVOLT_FILL_CASE_DIR}/protocol.json)
  return()
endif()

set(line "inline constexpr std::string_view")
# A header of the form protocol.hpp has, with the given definitions.
function(header out)
  string(JOIN "\n" body ${ARGN})
  set(${out} "// the names\n//   ${line} kName = \"value\";\nnamespace p {\n\n${body}\n\n}\n" PARENT_SCOPE)
endfunction()

header(two "${line} kFrameId = \"mirvolt-frame\";"
           "${line} kLongLine =\n    \"a long value, broken after its = sign\";")
header(commented "// ${line} kFrameId = \"mirvolt-frame\";")
header(escaped "${line} kQuoted = \"say \\\"hi\\\"\";")
# A ";" cannot pass through a function's arguments, which are a list.
header(semicolon "${line} kListy = \"aSEMICOLONb\";")
string(REPLACE "SEMICOLON" ";" semicolon "${semicolon}")
header(newline "${line} kTwoLines = \"a\nb\";")

# [name] [header] [page file] [filled page file, or FAIL] [protocol.json, for a filled one]
set(json_two "{\n  \"kFrameId\": \"mirvolt-frame\",\n  \"kLongLine\": \"a long value, broken after its = sign\"\n}\n")
set(cases
  "two names, one broken over two lines|two|id=@kFrameId@ line='@kLongLine@'@kFrameId@|id=mirvolt-frame line='a long value, broken after its = sign'mirvolt-frame|${json_two}"
  "a page with no placeholder|two|plain @ text, user@host, @media|plain @ text, user@host, @media|${json_two}"
  "a placeholder that names no constant|two|@kFrameID@|FAIL|"
  "a constant in a comment is none|commented|@kFrameId@|FAIL|"
  "a value with an escaped quote is refused|escaped|x|FAIL|"
  "a value with a semicolon is refused|semicolon|x|FAIL|"
  "a value over two lines is refused|newline|x|FAIL|")

set(dir ${CMAKE_CURRENT_BINARY_DIR}/protocol-fill-cases)
set(failures "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 which)
  list(GET fields 2 page)
  list(GET fields 3 expected)
  list(LENGTH fields count)
  set(expected_json "")
  if(count GREATER 4)
    list(GET fields 4 expected_json)
  endif()
  file(REMOVE_RECURSE ${dir})
  file(WRITE ${dir}/protocol.hpp "${${which}}")
  file(WRITE ${dir}/page.in "${page}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DMIRVOLT_FILL_CASE_DIR=${dir} -P ${CMAKE_CURRENT_LIST_FILE}
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
  if(expected STREQUAL "FAIL")
    if(status EQUAL 0)
      string(APPEND failures "  ${name}: filled, should have failed\n")
    endif()
  elseif(NOT status EQUAL 0)
    string(APPEND failures "  ${name}: failed: ${err}\n")
  else()
    file(READ ${dir}/page.out filled)
    file(READ ${dir}/protocol.json json)
    if(NOT filled STREQUAL "${expected}\n")
      string(APPEND failures "  ${name}: filled \"${filled}\", expected \"${expected}\"\n")
    endif()
    if(NOT json STREQUAL expected_json)
      string(APPEND failures "  ${name}: protocol.json \"${json}\", expected \"${expected_json}\"\n")
    endif()
  endif()
endforeach()
file(REMOVE_RECURSE ${dir})
if(failures)
  message(FATAL_ERROR "page protocol fill:\n${failures}")
endif()
