# mirvolt_embed_page_scripts(target): the core's page-side scripts (src/core/page_scripts/js) compiled in
# as std::string_view constants in mirvolt::core::scripts (see src/core/page_scripts/scripts.hpp), each
# with the page protocol's names filled in first (@kFrameId@ and the like; MirvoltProtocol.cmake).
# The values only known at run time keep their __MIRVOLT_...__ placeholders.
include(MirvoltProtocol)

function(mirvolt_embed_page_scripts target)
  set(js ${PROJECT_SOURCE_DIR}/src/core/page_scripts/js)
  set(filled ${PROJECT_BINARY_DIR}/generated/page_scripts)
  set(out ${PROJECT_BINARY_DIR}/generated/page_scripts.cpp)
  mirvolt_read_protocol()
  file(GLOB scripts CONFIGURE_DEPENDS ${js}/*.js)
  set(args "")
  set(inputs "")
  foreach(script IN LISTS scripts)
    get_filename_component(file ${script} NAME)
    mirvolt_fill_protocol(${script} ${filled}/${file})
    list(APPEND inputs ${filled}/${file})
    get_filename_component(name ${script} NAME_WE)
    # bridge_relay.js -> kBridgeRelay, the constants' naming.
    string(MAKE_C_IDENTIFIER "${name}" name)
    string(REPLACE "_" ";" words "${name}")
    set(ident "k")
    foreach(word IN LISTS words)
      string(SUBSTRING "${word}" 0 1 first)
      string(SUBSTRING "${word}" 1 -1 rest)
      string(TOUPPER "${first}" first)
      string(APPEND ident "${first}${rest}")
    endforeach()
    list(APPEND args "${ident}=${filled}/${file}")
  endforeach()
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/generated
    COMMAND mirvolt-embed-text ${out} mirvolt::core::scripts ${args}
    DEPENDS mirvolt-embed-text ${inputs}
    COMMENT "Embedding the core's page-side scripts"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
