# mirvolt_add_generated_data(target): the build-time data of the application context.
#
# 1. web/ is copied to the front-end output folder (build/dist), with the dashboard origin
#    written into the host page's markup and script from the one cache variable
#    (@MIRVOLT_DASHBOARD_ORIGIN@ in the sources).
# 2. mirvolt-embed-assets compresses the output files into the asset table's source.
# 3. mirvolt-icon-pixels decodes icons/32x32.png into the window icon's pixels.
set(MIRVOLT_WEB_DIR ${PROJECT_SOURCE_DIR}/web)
set(MIRVOLT_DIST_DIR ${PROJECT_BINARY_DIR}/dist)
# Table order: the host page, then its one script.
set(MIRVOLT_ASSET_KEYS /index.html /assets/index-DSoL-_z9.js)

# mirvolt_write_dist(dir origin): the page files written to dir for that dashboard origin.
function(mirvolt_write_dist dir origin)
  set(MIRVOLT_DASHBOARD_ORIGIN ${origin})
  foreach(key IN LISTS MIRVOLT_ASSET_KEYS)
    configure_file(${MIRVOLT_WEB_DIR}${key} ${dir}${key} @ONLY NEWLINE_STYLE UNIX)
  endforeach()
endfunction()

function(mirvolt_add_generated_data target)
  set(gen ${PROJECT_BINARY_DIR}/generated)
  mirvolt_write_dist(${MIRVOLT_DIST_DIR} ${MIRVOLT_DASHBOARD_ORIGIN})
  set(dist_files "")
  foreach(key IN LISTS MIRVOLT_ASSET_KEYS)
    list(APPEND dist_files ${MIRVOLT_DIST_DIR}${key})
  endforeach()

  add_custom_command(
    OUTPUT ${gen}/assets.cpp
    COMMAND ${CMAKE_COMMAND} -E make_directory ${gen}
    COMMAND mirvolt-embed-assets ${gen}/assets.cpp ${MIRVOLT_DIST_DIR} ${MIRVOLT_ASSET_KEYS}
    DEPENDS mirvolt-embed-assets ${dist_files}
    COMMENT "Compressing the page files into the asset table"
    VERBATIM)
  add_custom_command(
    OUTPUT ${gen}/window_icon.cpp
    COMMAND ${CMAKE_COMMAND} -E make_directory ${gen}
    COMMAND mirvolt-icon-pixels ${PROJECT_SOURCE_DIR}/icons/32x32.png ${gen}/window_icon.cpp
    DEPENDS mirvolt-icon-pixels ${PROJECT_SOURCE_DIR}/icons/32x32.png
    COMMENT "Decoding the window icon"
    VERBATIM)
  target_sources(${target} PRIVATE ${gen}/assets.cpp ${gen}/window_icon.cpp)
endfunction()
