# `cpack -G DEB` in the build folder makes a Debian package of everything
# `cmake --install` puts in place, under /usr: both editors and their help
# texts, quillmoor-state, the commands, their manual pages, the desktop
# entries, the file type, the icon, the AppStream metadata, the bash
# completion, the copyright file and the changelog. lintian reports nothing
# on it (tests/install/check-package.sh). The package's library dependencies are computed by dpkg-shlibdeps
# from the programs themselves. It has no maintainer scripts: the desktop
# entry, MIME and icon caches are refreshed by the triggers that dpkg runs for
# those folders.
#
# Included at the end of the top-level CMakeLists, after every install rule.

set(CPACK_PACKAGE_NAME quillmoor)
set(CPACK_PACKAGE_VENDOR "Quillmoor")
set(CPACK_PACKAGE_CONTACT "Quillmoor developers <${QUILLMOOR_EMAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Save state editors for the SNES role-playing game Quillmoor")
set(CPACK_PACKAGE_DESCRIPTION
  "Two desktop programs edit the party's characters and the party's inventory
in an emulator save state of the SNES role-playing game Quillmoor, in place;
quillmoor-state shows, exports, imports and edits the same values from a
terminal.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Not a native package: its revision matches the top entry of the changelog.
set(CPACK_DEBIAN_PACKAGE_RELEASE ${QUILLMOOR_DEBIAN_REVISION})
# The DEB generator stages with DESTDIR, so the install prefix is /usr itself
# and the desktop entries name the programs at their paths under /usr.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Editors of files, not a game.
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${QUILLMOOR_WEBSITE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libqt6gui6 only recommends its display plugins; without one (an install with
# --no-install-recommends) no window can open.
if(QUILLMOOR_BUILD_WINDOWS)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
endif()
# Help opens the help text, and About its addresses, through the desktop's
# default handlers.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")

# lintian's own place for a package's overrides, each with its reason.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME quillmoor)

include(CPack)
