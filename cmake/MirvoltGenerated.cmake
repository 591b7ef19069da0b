# mirvolt_add_generated_data(target): the build-time data of the application context.
#
# 1. The files of web/ are copied to the front-end output folder (build/dist) under the paths
#    the host page serves them at, with the dashboard origin written into the host page's markup
#    and script from the one cache variable (@MIRVOLT_DASHBOARD_ORIGIN@ in the sources) and the
#    page protocol's names from their definition (@kFrameId@ and the like; MirvoltProtocol.cmake),
#    and beside them protocol.json, those names for the tests.
# 2. mirvolt-embed-assets compresses the output files into the asset table's source.
# 3. mirvolt-icon-pixels decodes the 32 px icon into the window icon's pixels: icons/32x32.png,
#    or in a build with MIRVOLT_ICON the one mirvolt-icon-set makes from it (the target
#    mirvolt-icons, which writes every size and format of icons/ into generated/icons).
include(MirvoltProtocol)
set(MIRVOLT_WEB_DIR ${PROJECT_SOURCE_DIR}/web)
set(MIRVOLT_DIST_DIR ${PROJECT_BINARY_DIR}/dist)
# The served paths, in table order (the host page, then its one script), and beside them the
# files of web/ they are made from. The script is hand-written; its served path only looks like
# bundler output, and stays as it is, since the host page and its tests name it.
set(MIRVOLT_ASSET_KEYS /index.html /assets/index-DSoL-_z9.js)
set(MIRVOLT_ASSET_FILES index.html theme.js)

# mirvolt_write_dist(dir origin): the page files written to dir for that dashboard origin.
function(mirvolt_write_dist dir origin)
  set(MIRVOLT_DASHBOARD_ORIGIN ${origin})
  mirvolt_read_protocol()
  foreach(key file IN ZIP_LISTS MIRVOLT_ASSET_KEYS MIRVOLT_ASSET_FILES)
    mirvolt_fill_protocol(${MIRVOLT_WEB_DIR}/${file} ${dir}${key})
  endforeach()
  mirvolt_write_protocol_json(${dir}/protocol.json)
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
  if(MIRVOLT_ICON)
    set(icon_files "")
    foreach(file IN ITEMS 32x32.png 128x128.png 128x128@2x.png icon.icns)
      list(APPEND icon_files ${MIRVOLT_ICON_DIR}/${file})
    endforeach()
    add_custom_command(
      OUTPUT ${icon_files}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${MIRVOLT_ICON_DIR}
      COMMAND mirvolt-icon-set ${MIRVOLT_ICON} ${MIRVOLT_ICON_DIR}
      DEPENDS mirvolt-icon-set ${MIRVOLT_ICON}
      COMMENT "Making the icon files from ${MIRVOLT_ICON}"
      VERBATIM)
    # Built with everything, as the install rules name the files.
    add_custom_target(mirvolt-icons ALL DEPENDS ${icon_files})
  endif()
  add_custom_command(
    OUTPUT ${gen}/window_icon.cpp
    COMMAND ${CMAKE_COMMAND} -E make_directory ${gen}
    COMMAND mirvolt-icon-pixels ${MIRVOLT_ICON_DIR}/32x32.png ${gen}/window_icon.cpp
    DEPENDS mirvolt-icon-pixels ${MIRVOLT_ICON_DIR}/32x32.png
    COMMENT "Decoding the window icon"
    VERBATIM)
  target_sources(${target} PRIVATE ${gen}/assets.cpp ${gen}/window_icon.cpp)
endfunction()
