# cpack -G DEB in the build folder: two Debian packages from one build, so
# that a server gets the command line without Qt, X11 or GL.
#   corvasel         the "cli" component: the command line, its manual page,
#                    shell completion, the documentation and the systemd
#                    example; it depends on the C and C++ runtime only
#   corvasel-window  the "window" component: the window program, its desktop
#                    entry, icons and AppStream metainfo; it depends on
#                    corvasel of the same version and on Qt
set(CPACK_PACKAGE_NAME corvasel)
set(CPACK_PACKAGE_VENDOR "the Corvasel authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Each package's description begins with its own summary: CPack puts the
# common summary before it unless that is its default, so it is the default.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Installed as to /usr under DESTDIR, so that what depends on the prefix
# (the manual page's paths, zsh's folder) is chosen for /usr.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEB_COMPONENT_INSTALL ON)
if(CORVASEL_BUILD_WINDOW)
    set(CPACK_COMPONENTS_ALL cli window)
else()
    set(CPACK_COMPONENTS_ALL cli)
endif()

set(CORVASEL_PACKAGE_MAINTAINER "the Corvasel authors <corvasel@example.org>"
    CACHE STRING "Maintainer field of the Debian packages")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CORVASEL_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# What both descriptions say after their first line.
set(corvasel_about "Corvasel writes one HTML page that shows a folder and everything below it as
a collapsible tree, drawn by a small script that the page carries inline.
Every file in the tree is a link that opens in a new browser window. Use it
to publish or archive folders: a file server's index, a CD or project
archive, a handout of documents.
.
The page is written in Big5 next to the eight connector pictures it needs.")

set(CPACK_DEBIAN_CLI_PACKAGE_NAME corvasel)
set(CPACK_DEBIAN_CLI_PACKAGE_SUGGESTS corvasel-window)
set(CPACK_DEBIAN_CLI_DESCRIPTION "turn a folder tree into one static HTML page
${corvasel_about}
.
This package holds the command corvasel convert, which runs the conversion
without a display, for scripts and scheduled jobs (a systemd timer example
is in its documentation). The window is in corvasel-window.")

set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME corvasel-window)
set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS "corvasel (= ${PROJECT_VERSION})")
# The window's Traditional Chinese faces, the browser that opens the page's
# links, and Qt's own texts in Traditional Chinese.
set(CPACK_DEBIAN_WINDOW_PACKAGE_RECOMMENDS "fonts-noto-cjk, xdg-utils, qt6-translations-l10n")
set(CPACK_DEBIAN_WINDOW_DESCRIPTION "Qt window of Corvasel, which turns a folder tree into an HTML page
${corvasel_about}
.
This package holds the Qt window, which previews the page, with its menu
entry; corvasel starts it.")

set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianPackageFiles.cmake)
# For that script:
set(CPACK_CORVASEL_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_CORVASEL_OBJCOPY ${CMAKE_OBJCOPY})
set(CPACK_CORVASEL_APP_ID ${CORVASEL_APP_ID})
include(CPack)
