# Installation of dazzle-beads-saver: the program in bin/ and, for Debian's
# xscreensaver, in libexec/xscreensaver/ (a link to the one in bin/); its
# xscreensaver settings, its desktop entry for the desktops that list savers
# in applications/screensavers/, and its manual page.
include(GNUInstallDirs)

set(saver_install_folder ${CMAKE_CURRENT_LIST_DIR}/install)

install(TARGETS dazzle-beads-saver RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# xscreensaver runs its savers from here; the link is relative so that it holds in any prefix.
set(saver_link_folder ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver)
file(RELATIVE_PATH saver_link_target /${saver_link_folder} /${CMAKE_INSTALL_BINDIR}/dazzle-beads-saver)
set(saver_link ${CMAKE_CURRENT_BINARY_DIR}/libexec-link/dazzle-beads-saver)
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/libexec-link)
file(CREATE_LINK ${saver_link_target} ${saver_link} SYMBOLIC)
install(FILES ${saver_link} DESTINATION ${saver_link_folder})

install(FILES ${saver_install_folder}/dazzle-beads-saver.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
install(FILES ${saver_install_folder}/dazzle-beads-saver.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications/screensavers)

# Compressed, as Debian keeps manual pages.
set(saver_manual_page_archive ${CMAKE_CURRENT_BINARY_DIR}/dazzle-beads-saver.6.gz)
add_custom_command(OUTPUT ${saver_manual_page_archive}
                   COMMAND gzip -9 -n -c ${saver_install_folder}/dazzle-beads-saver.6 > ${saver_manual_page_archive}
                   DEPENDS ${saver_install_folder}/dazzle-beads-saver.6
                   COMMENT "Compressing the screen saver's manual page")
add_custom_target(dazzle-beads-saver-manual-page ALL DEPENDS ${saver_manual_page_archive})
install(FILES ${saver_manual_page_archive} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
