# Desktop integration and the Debian package.
#   cmake --install build/<preset> --prefix /usr     (or DESTDIR=... for a staging tree)
#   scripts/package [preset]                         builds orvane_<version>_<arch>.deb
# The base URL and the extra certificate authority of the build folder are compiled into the
# executable, so what gets installed never reads anything from the source or build tree.
include(GNUInstallDirs)

set(ORVANE_APP_ID app.orvane.Orvane)
# Only the executable is installed: packaging need not build the tests and tools first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS orvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/${ORVANE_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/${ORVANE_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/assets/sources/logo.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${ORVANE_APP_ID}.svg)
# The El Messiri files, when scripts/setup fetched them, are compiled in; their licence travels
# with the program.
if(EXISTS ${PROJECT_SOURCE_DIR}/assets/fonts/LICENSE-el-messiri.txt)
    install(FILES ${PROJECT_SOURCE_DIR}/assets/fonts/LICENSE-el-messiri.txt
            DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

if(ORVANE_EXTRA_CA_FILE)
    message(STATUS "Orvane: this build trusts the extra certificate authority "
                   "${ORVANE_EXTRA_CA_FILE} and talks to ${ORVANE_API_BASE_URL}; a package made "
                   "from it carries both")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvane)
set(CPACK_PACKAGE_VENDOR Orvane)
set(CPACK_PACKAGE_CONTACT "Orvane developers <dev@orvane.app>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop client of the school's online learning service")
set(CPACK_PACKAGE_INSTALL_DIRECTORY orvane)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://orvane.app/)
# Linked libraries (Qt 6, QCoro, QtKeychain, Boost.JSON, GIO) come from dpkg-shlibdeps; the
# rest is loaded at run time and has to be named: Qt's TLS backend opens libssl, video plays
# through GStreamer's plugins, Arabic text falls back to Noto Naskh, and the token is kept by a
# Secret Service through libsecret, which QtKeychain opens at run time; the toolkit's own texts
# (context menus) come from Qt's translations.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libsecret-1-0, libssl3, ca-certificates, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-plugins-bad, gstreamer1.0-libav, fonts-noto-core, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring | libkf5wallet-bin, qt6-wayland")
include(CPack)
