# What `cmake --install` puts on a Linux desktop, under the GNU install directories:
#
#   bin/mirvolt, bin/mirvolt-check                          (src/CMakeLists.txt)
#   share/applications/co.mirvolt.app.desktop               the desktop entry
#   share/metainfo/co.mirvolt.app.metainfo.xml              the AppStream description
#   share/icons/hicolor/{32x32,128x128,256x256}/apps/co.mirvolt.app.png
#   share/doc/mirvolt/copyright                             the licence
#   share/doc/mirvolt/dashboards.md, mirvolt-theme.js       the dashboard authors' guide and script
#
# A branded build puts its package name (MIRVOLT_PACKAGE_NAME) in place of "mirvolt" and its
# identifier (MIRVOLT_IDENTIFIER) in place of co.mirvolt.app, so that no file of one brand has
# the path of another's.
#
# Entry, metainfo and icon are named after the application identifier; the window takes the
# same name as its class and icon name (src/platform/gtk/main_window.cpp), which is how the
# desktop ties the running window to its entry and icon.
if(APPLE)
  return()
endif()

# The identifier and product name of the application context (src/core/product.hpp.in).
# The package check compares the entry's StartupWMClass with the running window's class.
set(MIRVOLT_APP_ID ${MIRVOLT_IDENTIFIER})
set(MIRVOLT_EXECUTABLE ${MIRVOLT_PACKAGE_NAME})
set(MIRVOLT_LICENSE MIT)
# The day version 1.0.0 was released; a fixed date keeps the installed files reproducible. A
# branded build's release is the day it is configured (the date in UTC).
if(MIRVOLT_VERSION STREQUAL "1.0.0" AND MIRVOLT_IDENTIFIER STREQUAL "co.mirvolt.app")
  set(MIRVOLT_RELEASE_DATE 2026-12-18)
else()
  string(TIMESTAMP MIRVOLT_RELEASE_DATE "%Y-%m-%d" UTC)
endif()
set(MIRVOLT_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${MIRVOLT_PACKAGE_NAME})

set(_mirvolt_packaging ${PROJECT_SOURCE_DIR}/packaging/linux)
set(_mirvolt_out ${PROJECT_BINARY_DIR}/packaging)
configure_file(${_mirvolt_packaging}/co.mirvolt.app.desktop.in
               ${_mirvolt_out}/${MIRVOLT_APP_ID}.desktop @ONLY NEWLINE_STYLE UNIX)
configure_file(${_mirvolt_packaging}/co.mirvolt.app.metainfo.xml.in
               ${_mirvolt_out}/${MIRVOLT_APP_ID}.metainfo.xml @ONLY NEWLINE_STYLE UNIX)

install(FILES ${_mirvolt_out}/${MIRVOLT_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_mirvolt_out}/${MIRVOLT_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The hicolor sizes are the bundle's PNGs, or those made from MIRVOLT_ICON
# (cmake/MirvoltGenerated.cmake); the 256 px one is the 128 px icon's @2x form.
foreach(icon IN ITEMS "32x32:32x32.png" "128x128:128x128.png" "256x256:128x128@2x.png")
  string(REPLACE ":" ";" icon "${icon}")
  list(GET icon 0 size)
  list(GET icon 1 file)
  install(FILES ${MIRVOLT_ICON_DIR}/${file}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps
          RENAME ${MIRVOLT_APP_ID}.png)
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${MIRVOLT_DOC_DIR} RENAME copyright)
install(FILES ${PROJECT_SOURCE_DIR}/docs/dashboards.md ${PROJECT_SOURCE_DIR}/samples/dashboard/mirvolt-theme.js
        DESTINATION ${MIRVOLT_DOC_DIR})
