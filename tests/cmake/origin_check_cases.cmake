cmake_minimum_required(VERSION 3.25)
# The configure-time dashboard origin check, one value a row: cmake -P this file runs the check
# as a script on each and fails when a value is taken that should be refused, or the reverse.
set(check ${CMAKE_CURRENT_LIST_DIR}/../../cmake/MirvoltOriginCheck.cmake)

set(accepted
  "https://dashboard.example.com"
  "https://dashboard.test:48443"
  "https://localhost:8443"
  "https://127.0.0.1:8443"
  "https://255.255.255.255"
  "https://0.0.0.0:1"
  "https://10.1.20.200"
  "https://249.99.199.9"      # a part in the 240s, and the two- and three-digit forms
  "https://xn--bcher-kva.example"
  "https://a-b.c1"            # a last label with a letter is a name
  "https://1.2.3.example"
  "https://dash:65535")
set(refused
  "http://dashboard.example.com"      # not https
  "https://dashboard.example.com/"    # trailing slash
  "https://dashboard.example.com/app" # path
  "https://Dashboard.example.com"     # the parser lowers it
  "https://dashboard.example.com:443" # the default port is not written
  "https://dashboard.example.com:08443"
  "https://dashboard.example.com:65536"
  "https://dash..example"
  "https://-dash.example"
  "https://dash.example."
  "https://user@dash.example"
  "https://127.1"                      # IPv4 shorthand: 127.0.0.1
  "https://0x7f.0.0.1"                 # hexadecimal part
  "https://2130706433:8443"            # one 32-bit number
  "https://127.000.0.1"                # leading zeros
  "https://0177.0.0.1"                 # octal
  "https://256.0.0.1"                  # out of range
  "https://1.2.3.4.5"
  "https://dash.1"                     # ends in a number but no address: no valid host
  "https://dash.0x1f"
  "https://1.2.3.0x4"
  "https://dash.0x"                    # "0x" alone is the number 0 to the parser
  "https://dash:"                      # a colon with no port
  "https://dash:0"
  "https://"
  "")

set(failures "")
foreach(kind accepted refused)
  foreach(value IN LISTS ${kind})
    execute_process(COMMAND ${CMAKE_COMMAND} "-DMIRVOLT_CHECK_ORIGIN=${value}" -P ${check}
                    RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
    if(kind STREQUAL "accepted" AND NOT status EQUAL 0)
      string(APPEND failures "  refused \"${value}\": ${err}\n")
    elseif(kind STREQUAL "refused" AND status EQUAL 0)
      string(APPEND failures "  accepted \"${value}\"\n")
    endif()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "dashboard origin check:\n${failures}")
endif()
