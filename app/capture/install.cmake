# Installation of dazzle-beads-capture: the program in bin/ and its manual page.
include(GNUInstallDirs)

install(TARGETS dazzle-beads-capture RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Compressed, as Debian keeps manual pages.
set(capture_manual_page ${CMAKE_CURRENT_LIST_DIR}/install/dazzle-beads-capture.1)
set(capture_manual_page_archive ${CMAKE_CURRENT_BINARY_DIR}/dazzle-beads-capture.1.gz)
add_custom_command(OUTPUT ${capture_manual_page_archive}
                   COMMAND gzip -9 -n -c ${capture_manual_page} > ${capture_manual_page_archive}
                   DEPENDS ${capture_manual_page}
                   COMMENT "Compressing the capture's manual page")
add_custom_target(dazzle-beads-capture-manual-page ALL DEPENDS ${capture_manual_page_archive})
install(FILES ${capture_manual_page_archive} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The package's dependencies when dpkg-shlibdeps cannot work them out (packaging/install_and_package.cmake).
set_property(GLOBAL APPEND PROPERTY DAZZLE_PACKAGE_DEPENDS libavformat59 libavcodec59 libswscale6 libavutil57)
