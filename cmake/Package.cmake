# cpack -G DEB in the build folder: a Debian package of everything that
# cmake --install puts under /usr.
set(CPACK_PACKAGE_NAME corvasel)
set(CPACK_PACKAGE_VENDOR "the Corvasel authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn a folder tree into one static HTML page")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Installed as to /usr under DESTDIR, so that what depends on the prefix
# (the manual page's paths, zsh's folder) is chosen for /usr.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CORVASEL_PACKAGE_MAINTAINER "the Corvasel authors <corvasel@example.org>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CORVASEL_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's Traditional Chinese faces, the browser that opens the page's
# links, and Qt's own texts in Traditional Chinese.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, xdg-utils, qt6-translations-l10n")
# The summary above is the first line; this is the text below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Corvasel writes one HTML page that shows a folder and everything below it as
a collapsible tree, drawn by a small script that the page carries inline.
Every file in the tree is a link that opens in a new browser window. Use it
to publish or archive folders: a file server's index, a CD or project
archive, a handout of documents.
.
The page is written in Big5 next to the eight connector pictures it needs.
The Qt window previews it; the command corvasel convert runs the same
conversion without a display, for scripts and scheduled jobs.")

set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianPackageFiles.cmake)
# For that script:
set(CPACK_CORVASEL_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_CORVASEL_OBJCOPY ${CMAKE_OBJCOPY})
include(CPack)
