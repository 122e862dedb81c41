# What `cmake --install` puts where, and the Debian package that CPack makes
# of it (`cpack -G DEB` in the build directory).
include(GNUInstallDirs)

install(TARGETS bkadmin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Manual pages are installed compressed, without a time stamp in the
# archive, so that two builds of one source give the same package.
find_program(GZIP gzip REQUIRED)
set(man_page ${PROJECT_BINARY_DIR}/bkadmin.1.gz)
add_custom_command(OUTPUT ${man_page}
                   COMMAND ${GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/docs/bkadmin.1 > ${man_page}
                   DEPENDS ${PROJECT_SOURCE_DIR}/docs/bkadmin.1
                   VERBATIM)
add_custom_target(man_page ALL DEPENDS ${man_page})
install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES data/tarnweln.hlp DESTINATION ${CMAKE_INSTALL_DATADIR}/bkadmin)
install(FILES data/sample/README data/sample/styles.twx data/sample/sample.lib
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bkadmin/sample)
install(FILES data/completion/bkadmin DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
# What Debian wants beside every package: the licence, machine-readable,
# and the package's changelog, compressed without a time stamp.
set(changelog ${PROJECT_BINARY_DIR}/changelog.Debian.gz)
add_custom_command(OUTPUT ${changelog}
                   COMMAND ${GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > ${changelog}
                   DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
                   VERBATIM)
add_custom_target(changelog ALL DEPENDS ${changelog})
install(FILES packaging/copyright ${changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME bkadmin)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME bkadmin)
set(CPACK_PACKAGE_VENDOR "TARNWELL")
# A project address on a domain kept for documentation (RFC 2606).
set(CPACK_PACKAGE_CONTACT "bkadmin maintainers <bkadmin@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "administration utility of the TARNWELL data-conversion product")
set(CPACK_PACKAGE_DESCRIPTION
    "bkadmin keeps the files that the workstations of a TARNWELL installation
share over a network drive: the user file, read and written in place under
byte-range locks, the styles file and the conversion spec libraries.
.
Administrators use it in a terminal, through a full-screen mode of two-line
menus, or from scripts, through jobs that create the user file, change a
password, list the users and the styles, log a user out and check the
installation's files.")
set(CPACK_DEBIAN_PACKAGE_RELEASE ${BKADMIN_DEBIAN_REVISION})  # the changelog's
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The package is the dynamic build (the package preset): it takes its
# dependencies from the libraries it links. A static program needs none; the
# terminal descriptions it reads come with ncurses-base.
if(NOT BKADMIN_STATIC)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
