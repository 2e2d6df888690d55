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

if(NOT QUILLMOOR_BUILD_WINDOWS)
  return()
endif()

install(TARGETS quillmoor_main_editor quillmoor_item_editor RUNTIME DESTINATION ${QUILLMOOR_INSTALL_PROGRAM_DIR})
install(FILES ${QUILLMOOR_HELP_TEXTS} DESTINATION ${QUILLMOOR_INSTALL_PROGRAM_DIR})

# The desktop entries name the programs by full path, which is known only when
# installing (cmake --install --prefix may differ from the configured prefix).
if(UNIX AND NOT APPLE)
  set(_program_targets quillmoor_main_editor quillmoor_item_editor)
  set(_entry_names quillmoor-main-editor quillmoor-item-editor)
  foreach(_target _entry_name IN ZIP_LISTS _program_targets _entry_names)
    get_target_property(_program ${_target} OUTPUT_NAME)
    set(_template "${PROJECT_SOURCE_DIR}/shell/desktop/${_entry_name}.desktop.in")
    set(_entry "${PROJECT_BINARY_DIR}/desktop/${_entry_name}.desktop")
    install(CODE "
      set(QUILLMOOR_PROGRAM_PATH \"\${CMAKE_INSTALL_PREFIX}/${QUILLMOOR_INSTALL_PROGRAM_DIR}/${_program}${CMAKE_EXECUTABLE_SUFFIX}\")
      configure_file(\"${_template}\" \"${_entry}\" @ONLY)
      file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\" TYPE FILE FILES \"${_entry}\")
    ")
  endforeach()
endif()
