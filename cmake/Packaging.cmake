# What `cmake --install` puts where, and the Debian package that CPack makes
# of it (`cpack -G DEB` in the build directory).
include(GNUInstallDirs)
# Directories as Debian wants them (0755), whatever the umask of whoever
# installs or packages: one run under umask 007 would otherwise leave the
# help file readable by root alone.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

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
install(FILES data/sample/styles.twx data/sample/sample.lib DESTINATION ${CMAKE_INSTALL_DATADIR}/bkadmin/sample)
# What the sample holds is documentation, where Debian keeps it.
install(FILES data/sample/README DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME README.sample)
install(FILES data/completion/bkadmin DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
# What Debian wants beside every package: the licence, machine-readable,
# and the package's changelog, compressed without a time stamp.
set(changelog ${PROJECT_BINARY_DIR}/changelog.Debian.gz)
add_custom_command(OUTPUT ${changelog}
                   COMMAND ${GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > ${changelog}
                   DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
                   VERBATIM)
add_custom_target(changelog ALL DEPENDS ${changelog})
# The licence goes everywhere; what only Debian reads goes into the
# package alone, not into a `cmake --install` prefix.
install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
# One package of everything: the files of every install() and Debian's own.
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};bkadmin;ALL;/" "${PROJECT_BINARY_DIR};bkadmin;debian;/")
# The package's time stamps are the changelog's, as Debian's tools make
# them: two builds of the same sources, by the README's commands in any
# folder, are the same bytes.
string(REGEX MATCH "\n -- [^\n]*>  ([^\n]*)" bkadmin_changelog_trailer "${bkadmin_changelog}")
execute_process(COMMAND date -u -d "${CMAKE_MATCH_1}" +%s OUTPUT_VARIABLE bkadmin_source_date
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE bkadmin_date_failed)
if(bkadmin_date_failed OR NOT bkadmin_source_date MATCHES "^[0-9]+$")
  message(FATAL_ERROR "packaging/changelog: no date in its first entry's trailer")
endif()
file(WRITE ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake "set(ENV{SOURCE_DATE_EPOCH} ${bkadmin_source_date})\n")
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake)
# CPack makes the parents of what is installed (/usr, /usr/share ...) with
# the umask it runs under: set right before the archive is made.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/PackageModes.cmake)
# The package, as the README makes it: cpack under umask 022, so that even
# the archive's own members are the same bytes whoever builds it.
add_custom_target(deb
                  COMMAND sh -c "umask 022 && exec \"$0\" -G DEB --config \"$1\" -B \"$2\""
                          ${CMAKE_CPACK_COMMAND} ${PROJECT_BINARY_DIR}/CPackConfig.cmake ${PROJECT_BINARY_DIR}
                  DEPENDS bkadmin man_page changelog
                  VERBATIM)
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
menus, or from scripts, through jobs that create the user file (-creat),
change, set or reset a password (-chpwd, -setpwd, -resetsuper), list the
users, the styles and a library (-ulist, -stlist, -liblist, also as JSON
Lines), add, delete and log out users one at a time or in batches
(-useradd, -userdel, -logout), and check and mend the installation's files
(-verify, -repair).")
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
