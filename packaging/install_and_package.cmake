# Installation of the program with its manual page and documentation, and the Debian package that
# `make package` builds from the same. Display backends install their own files beside these (the window
# its desktop entry and icon) and name the packages their libraries come from.
include(GNUInstallDirs)

set(packaging_folder ${CMAKE_CURRENT_LIST_DIR})
set(documentation_destination ${CMAKE_INSTALL_DATADIR}/doc/dazzle-beads)
# The package's own revision: the Debian version is 5.5.0-1, whose changelog is changelog.Debian.
set(debian_revision 1)

install(TARGETS dazzle-beads RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The changelog's newest entry names the version being packaged; a release bumps both together.
file(STRINGS ${packaging_folder}/changelog newest_changelog_entry LIMIT_COUNT 1)
if(NOT newest_changelog_entry MATCHES "^dazzle-beads \\(${PROJECT_VERSION}-${debian_revision}\\) ")
  message(FATAL_ERROR "packaging/changelog starts with '${newest_changelog_entry}'; "
                      "its newest entry must be for ${PROJECT_VERSION}-${debian_revision}")
endif()

# Debian keeps manual pages and changelogs compressed, without a time stamp in the archive.
set(manual_page_archive ${CMAKE_CURRENT_BINARY_DIR}/dazzle-beads.6.gz)
set(changelog_archive ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian.gz)
foreach(compressed IN ITEMS "dazzle-beads.6;${manual_page_archive}" "changelog;${changelog_archive}")
  list(GET compressed 0 source)
  list(GET compressed 1 archive)
  add_custom_command(OUTPUT ${archive}
                     COMMAND gzip -9 -n -c ${packaging_folder}/${source} > ${archive}
                     DEPENDS ${packaging_folder}/${source}
                     COMMENT "Compressing ${source}")
endforeach()
add_custom_target(dazzle-beads-documentation ALL DEPENDS ${manual_page_archive} ${changelog_archive})
install(FILES ${manual_page_archive} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${packaging_folder}/copyright ${changelog_archive} README.md DESTINATION ${documentation_destination})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dazzle-beads)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${debian_revision})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen palette light show in the manner of a DOS screen saver")
# Debian shows the description as it is written: lines of at most 80 characters.
set(CPACK_PACKAGE_DESCRIPTION
    "A welcome page in the VGA's text mode offers four 256-colour modes; random
lights then fill the screen while the palette keeps changing through 262,144
colours. Runs in a full-screen window or in a terminal, and as a screen saver
(dazzle-beads-saver) for xscreensaver and the MATE and Xfce screen savers;
dazzle-beads-capture writes pictures and videos of any hour of the show.")
set(CPACK_PACKAGE_CONTACT "Dazzle Beads developers <dazzle-beads@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# A program of /usr/bin, not of /usr/games, so not of the games section.
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)

# The dependencies are those of the binary this configuration built (with or without the window, with a
# sanitizer's run time): dpkg-shlibdeps reads them off it. Without it, the platform's C++ run time and the
# packages each backend named.
find_program(DAZZLE_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(DAZZLE_FILE_PROGRAM file)
if(DAZZLE_DPKG_SHLIBDEPS AND DAZZLE_FILE_PROGRAM)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  get_property(backend_packages GLOBAL PROPERTY DAZZLE_PACKAGE_DEPENDS)
  set(package_dependencies libc6 libstdc++6 libgcc-s1 ${backend_packages})
  list(JOIN package_dependencies ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
endif()
include(CPack)
