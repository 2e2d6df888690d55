# Makes the installed editors at home on a freedesktop desktop: the icon in
# the hicolor theme, the save-state file type, and a command without spaces
# for each program on the prefix's bin/. The desktop entries, which start
# those commands, are installed by cmake/Install.cmake.
#
# Included at the end of the top-level CMakeLists, after cmake/Install.cmake.

if(NOT QUILLMOOR_BUILD_WINDOWS OR NOT UNIX OR APPLE)
  return()
endif()

include(GNUInstallDirs)
set(_quillmoor_desktop_dir ${CMAKE_SOURCE_DIR}/shell/desktop)

install(FILES ${_quillmoor_desktop_dir}/icons/quillmoor.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(_size IN ITEMS 16 32 48 64 128 256)
  install(FILES ${_quillmoor_desktop_dir}/icons/quillmoor-${_size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps
          RENAME quillmoor.png)
endforeach()

# The packages folder only: update-mime-database (or the package manager's
# trigger) builds the database from it. Made from the formats' table (see
# shell/desktop/CMakeLists.txt).
install(FILES ${QUILLMOOR_MIME_DATABASE} DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)

# What software centres list: one component for both editors, its
# screenshots on the web site. Its id is the reversed host name of the site.
string(REGEX REPLACE "^[a-z]+://([^/:]+).*$" "\\1" _quillmoor_host "${QUILLMOOR_WEBSITE}")
string(REPLACE "." ";" _quillmoor_host_parts "${_quillmoor_host}")
list(REVERSE _quillmoor_host_parts)
list(JOIN _quillmoor_host_parts "." _quillmoor_reversed_host)
set(QUILLMOOR_APPSTREAM_ID "${_quillmoor_reversed_host}.editors")
set(_quillmoor_metainfo ${CMAKE_BINARY_DIR}/desktop/${QUILLMOOR_APPSTREAM_ID}.metainfo.xml)
configure_file(${PROJECT_SOURCE_DIR}/packaging/quillmoor.metainfo.xml.in ${_quillmoor_metainfo} @ONLY)
install(FILES ${_quillmoor_metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The commands are relative links, so the installed tree can be moved or
# packaged as a whole. A program started through its link still finds the
# other program and its help text: it takes its folder from its own resolved
# file, not from the link.
cmake_path(ABSOLUTE_PATH CMAKE_INSTALL_BINDIR BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}"
           OUTPUT_VARIABLE _quillmoor_bin_dir)
cmake_path(ABSOLUTE_PATH QUILLMOOR_INSTALL_PROGRAM_DIR BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}"
           OUTPUT_VARIABLE _quillmoor_program_dir)
file(RELATIVE_PATH _quillmoor_bin_to_programs "${_quillmoor_bin_dir}" "${_quillmoor_program_dir}")

set(_quillmoor_commands quillmoor-main quillmoor-item)
set(_quillmoor_command_targets "Quillmoor Save State Editor - Main" "Quillmoor Save State Editor - Item")
foreach(_command _program IN ZIP_LISTS _quillmoor_commands _quillmoor_command_targets)
  set(_link ${CMAKE_BINARY_DIR}/commands/${_command})
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/commands)
  file(CREATE_LINK "${_quillmoor_bin_to_programs}/${_program}${CMAKE_EXECUTABLE_SUFFIX}" ${_link} SYMBOLIC)
  install(FILES ${_link} DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()
