# Installation of the program with its desktop entry, icon and manual page,
# and the Debian package that `make package` builds from the same.
include(GNUInstallDirs)

set(window_install_folder ${CMAKE_CURRENT_LIST_DIR}/install)

install(TARGETS dazzle-beads RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${window_install_folder}/dazzle-beads.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${window_install_folder}/dazzle-beads.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Manual pages are installed compressed, as Debian keeps them.
set(manual_page_archive ${CMAKE_CURRENT_BINARY_DIR}/dazzle-beads.6.gz)
add_custom_command(OUTPUT ${manual_page_archive}
                   COMMAND gzip -9 -n -c ${window_install_folder}/dazzle-beads.6 > ${manual_page_archive}
                   DEPENDS ${window_install_folder}/dazzle-beads.6
                   COMMENT "Compressing the manual page")
add_custom_target(dazzle-beads-manual-page ALL DEPENDS ${manual_page_archive})
install(FILES ${manual_page_archive} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dazzle-beads)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen palette light show in the manner of a DOS screen saver")
set(CPACK_PACKAGE_DESCRIPTION
    "A welcome page in the VGA's text mode offers four 256-colour modes; random lights then fill the screen while the palette keeps changing through 262,144 colours. Runs in a full-screen window or in a terminal.")
set(CPACK_PACKAGE_CONTACT "Dazzle Beads developers <dazzle-beads@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1, libsdl2-2.0-0, libx11-6")
include(CPack)
