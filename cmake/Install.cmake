# Installs both programs and both help texts side by side in one folder, as the
# build tree has them, so Help and Editors find their files in an install too;
# on freedesktop systems a desktop entry starts each program. The command-line
# tool goes on the PATH, unlike the windows, which keep to their own folder.
#
# Included at the end of the top-level CMakeLists, once every target exists.

include(GNUInstallDirs)
set(QUILLMOOR_INSTALL_PROGRAM_DIR "lib/quillmoor" CACHE STRING
    "Folder under the install prefix that holds both programs and their help texts")

install(TARGETS quillmoor-state RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The layout of quillmoor-state's JSON documents, which its export --help names.
install(FILES ${PROJECT_SOURCE_DIR}/document/SCHEMA.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quillmoor)
install(FILES ${PROJECT_SOURCE_DIR}/cli/completion/quillmoor-state
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# The copyright notice and the change log, in the forms and places Debian
# asks for (a machine-readable copyright file; a compressed changelog named
# for the package's own revision), in the package as in any install.
set(QUILLMOOR_DEBIAN_REVISION 1 CACHE STRING "The Debian revision of the package made from this version")
set(QUILLMOOR_PACKAGE_VERSION "${PROJECT_VERSION}-${QUILLMOOR_DEBIAN_REVISION}")
set(_quillmoor_doc_dir ${CMAKE_BINARY_DIR}/doc)
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${_quillmoor_doc_dir}/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${_quillmoor_doc_dir}/changelog.Debian @ONLY)
add_custom_command(OUTPUT ${_quillmoor_doc_dir}/changelog.Debian.gz
  COMMAND gzip -9 -n -f -k ${_quillmoor_doc_dir}/changelog.Debian
  DEPENDS ${_quillmoor_doc_dir}/changelog.Debian
  VERBATIM)
add_custom_target(package_documents ALL DEPENDS ${_quillmoor_doc_dir}/changelog.Debian.gz)
install(FILES ${_quillmoor_doc_dir}/copyright ${_quillmoor_doc_dir}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quillmoor)

if(NOT QUILLMOOR_BUILD_WINDOWS)
  return()
endif()

install(TARGETS quillmoor_main_editor quillmoor_item_editor RUNTIME DESTINATION ${QUILLMOOR_INSTALL_PROGRAM_DIR})
install(FILES ${QUILLMOOR_HELP_TEXTS} DESTINATION ${QUILLMOOR_INSTALL_PROGRAM_DIR})

# The desktop entries start the commands on the prefix's bin/ (quillmoor-main,
# quillmoor-item) by name, as the system's own entries do: a plain command is
# what every desktop's launcher and xdg-utils' generic one can read, where a
# quoted path with spaces is not.
if(UNIX AND NOT APPLE)
  foreach(_entry_name quillmoor-main-editor quillmoor-item-editor)
    install(FILES "${PROJECT_SOURCE_DIR}/shell/desktop/${_entry_name}.desktop.in"
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications RENAME ${_entry_name}.desktop)
  endforeach()
  # A double-click on a save state starts the main editor; the item editor is
  # its entry's action and in the desktop's "Open With".
  install(CODE "
    set(QUILLMOOR_MIMEAPPS \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/mimeapps.list\")
    set(QUILLMOOR_MIME_TYPE application/x-quillmoor-save-state)
    set(QUILLMOOR_DEFAULT_ENTRY quillmoor-main-editor.desktop)
    include(\"${PROJECT_SOURCE_DIR}/cmake/MimeDefault.cmake\")
  ")
endif()
