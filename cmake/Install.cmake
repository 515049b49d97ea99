# Installing like a Linux desktop program, and the Debian package made from the same rules.
#   bin/                          presenzo, presenzo-dbtool
#   share/presenzo/data/          what a new data folder starts with: HTML templates, report
#                                 templates, language files, the shared settings file
#   share/presenzo/help/          the help collection, when it was built
#   share/applications/           the menu entry
#   share/icons/hicolor/          the program's picture
#   share/metainfo/               the software-centre description
#   share/doc/presenzo/examples/  a monthly report by e-mail: a script, a systemd user timer
include(GNUInstallDirs)

install(TARGETS presenzo presenzo-dbtool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/presenzo/data)
install(DIRECTORY ${PROJECT_BINARY_DIR}/bin/help/ DESTINATION ${CMAKE_INSTALL_DATADIR}/presenzo/help OPTIONAL)
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/presenzo.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/presenzo.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/examples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/presenzo/examples
        USE_SOURCE_PERMISSIONS)
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/logo.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME presenzo.svg)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME presenzo)
set(CPACK_PACKAGE_VENDOR Quorvane)
set(CPACK_PACKAGE_CONTACT "Quorvane <support@quorvane.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "In/out board for a small office")
set(CPACK_PACKAGE_DESCRIPTION "Presenzo shows who is in or out of the office, when they will be back, and \
totals the hours worked from a time audit. Several workstations share one database file in a data folder.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Plugins and programs that the libraries' own dependencies do not name.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6svg6, qt6-qpa-plugins, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")
include(CPack)
