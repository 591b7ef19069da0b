# mirvolt_warnings(target): the warning set every target of ours builds with.
# Warnings become errors with MIRVOLT_WARNINGS_AS_ERRORS (on in the CI preset), and only when
# Mirvolt is the top-level project, so a parent build is never broken by a newer compiler.
function(mirvolt_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
    -Woverloaded-virtual -Wimplicit-fallthrough)
  if(MIRVOLT_WARNINGS_AS_ERRORS AND PROJECT_IS_TOP_LEVEL)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
