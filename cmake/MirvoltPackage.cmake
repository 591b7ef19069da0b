# The Debian package, made by CPack from the install rules (cmake/MirvoltInstall.cmake):
#   cpack -G DEB        in a configured and built tree; scripts/package does all three steps.
# The runtime dependencies come from dpkg-shlibdeps (Debian package dpkg-dev) over the
# installed binary, so they name exactly the libraries it links, at the versions it was built
# against: libgtk-3-0, libwebkit2gtk-4.1-0, libjavascriptcoregtk-4.1-0, libglib2.0-0,
# libbrotli1, libstdc++6, libc6 and the like. WebKit's network layer brings glib-networking,
# which https needs.
if(APPLE)
  return()
endif()

set(CPACK_GENERATOR DEB)
# The names, version and summary follow the branding options (cmake/MirvoltOptions.cmake).
set(CPACK_PACKAGE_NAME ${MIRVOLT_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${MIRVOLT_VERSION})
set(CPACK_PACKAGE_VENDOR "${MIRVOLT_MAINTAINER}")
set(CPACK_PACKAGE_CONTACT "${MIRVOLT_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${MIRVOLT_PACKAGE_SUMMARY}")
# The long description, in lines short enough for package tools to show as they are.
if(MIRVOLT_PRODUCT_NAME STREQUAL "Mirvolt")
  string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Mirvolt shows a web dashboard in a native desktop window with an"
    "application menu, and keeps the window's page in step with the desktop's"
    "light or dark appearance, or with the dashboard's own theme once the"
    "dashboard reports one. The dashboard's address is fixed when Mirvolt is"
    "built. mirvolt-check tells a dashboard's authors what to change for it"
    "to work inside Mirvolt.")
else()
  string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "${MIRVOLT_PRODUCT_NAME} shows ${MIRVOLT_DASHBOARD_ORIGIN} in a native"
    "desktop window with an application menu, and keeps the window's page in"
    "step with the desktop's light or dark appearance, or with the dashboard's"
    "own theme once the dashboard reports one. ${MIRVOLT_PACKAGE_NAME}-check"
    "tells the dashboard's authors what to change for it to work inside"
    "${MIRVOLT_PRODUCT_NAME}.")
endif()
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${MIRVOLT_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# mirvolt_1.0.0_amd64.deb
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Control files and directories with the modes Debian's policy asks for, whatever the umask.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

include(CPack)
