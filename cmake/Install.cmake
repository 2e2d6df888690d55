# Installs both programs and both help texts side by side in one folder, as the
# build tree has them, so Help and Editors find their files in an install too;
# on freedesktop systems a desktop entry starts each program.
#
# Included at the end of the top-level CMakeLists, once every program target
# exists.

include(GNUInstallDirs)
set(QUILLMOOR_INSTALL_PROGRAM_DIR "lib/quillmoor" CACHE STRING
    "Folder under the install prefix that holds both programs and their help texts")

if(NOT QUILLMOOR_BUILD_WINDOWS)
  return()
endif()

# The programs are the executables of apps/ whose file is named for them,
# whatever their targets are called.
set(_quillmoor_dirs apps/main apps/item)
set(_quillmoor_programs "Quillmoor Save State Editor - Main" "Quillmoor Save State Editor - Item")
foreach(_dir _program IN ZIP_LISTS _quillmoor_dirs _quillmoor_programs)
  if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${_dir}/CMakeLists.txt)
    continue()
  endif()
  set(_found FALSE)
  get_property(_targets DIRECTORY ${CMAKE_SOURCE_DIR}/${_dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(_target IN LISTS _targets)
    get_target_property(_type ${_target} TYPE)
    get_target_property(_name ${_target} OUTPUT_NAME)
    if(NOT _name)
      set(_name ${_target})
    endif()
    if(_type STREQUAL "EXECUTABLE" AND _name STREQUAL _program)
      install(TARGETS ${_target} RUNTIME DESTINATION ${QUILLMOOR_INSTALL_PROGRAM_DIR})
      set(_found TRUE)
    endif()
  endforeach()
  if(NOT _found)
    message(WARNING "${_dir} has no program named \"${_program}\" to install")
  endif()
endforeach()

install(FILES ${QUILLMOOR_HELP_TEXTS} DESTINATION ${QUILLMOOR_INSTALL_PROGRAM_DIR})

# The desktop entries name the programs by full path, which is known only when
# installing (cmake --install --prefix may differ from the configured prefix).
if(UNIX AND NOT APPLE)
  foreach(_program IN ITEMS main item)
    if(_program STREQUAL "main")
      set(_name "Quillmoor Save State Editor - Main")
    else()
      set(_name "Quillmoor Save State Editor - Item")
    endif()
    set(_template "${CMAKE_SOURCE_DIR}/shell/desktop/quillmoor-${_program}-editor.desktop.in")
    set(_entry "${CMAKE_BINARY_DIR}/desktop/quillmoor-${_program}-editor.desktop")
    install(CODE "
      set(QUILLMOOR_PROGRAM_PATH \"\${CMAKE_INSTALL_PREFIX}/${QUILLMOOR_INSTALL_PROGRAM_DIR}/${_name}${CMAKE_EXECUTABLE_SUFFIX}\")
      configure_file(\"${_template}\" \"${_entry}\" @ONLY)
      file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\" TYPE FILE FILES \"${_entry}\")
    ")
  endforeach()
endif()
