# The manual pages of quillmoor-state, quillmoor-main and quillmoor-item,
# written at build time from the programs' own --help by help2man, so that a
# page cannot fall behind its program. Without help2man the build goes on
# without them (scripts/install-dependencies.sh installs it).
#
# Included at the end of the top-level CMakeLists, once every program exists.

find_program(QUILLMOOR_HELP2MAN help2man)
if(NOT QUILLMOOR_HELP2MAN)
  message(STATUS "help2man not found: no manual pages are built or installed")
  return()
endif()

include(GNUInstallDirs)
set(_quillmoor_man_pages)

# quillmoor_man_page(COMMAND TARGET SUMMARY [SUBCOMMAND...])
function(quillmoor_man_page command target summary)
  set(_page ${CMAKE_BINARY_DIR}/man/${command}.1.gz)
  add_custom_command(OUTPUT ${_page}
    COMMAND bash ${PROJECT_SOURCE_DIR}/cmake/man-page.sh ${QUILLMOOR_HELP2MAN} $<TARGET_FILE:${target}>
            ${command} ${PROJECT_VERSION} ${summary} ${_page} ${ARGN}
    DEPENDS ${target} ${PROJECT_SOURCE_DIR}/cmake/man-page.sh
    COMMENT "Manual page of ${command}"
    VERBATIM)
  set(_quillmoor_man_pages ${_quillmoor_man_pages} ${_page} PARENT_SCOPE)
endfunction()

quillmoor_man_page(quillmoor-state quillmoor-state
  "show, edit and compare the party and inventory of Quillmoor save states"
  show export import copy set diff items check backups restore)
if(QUILLMOOR_BUILD_WINDOWS)
  quillmoor_man_page(quillmoor-main quillmoor_main_editor
    "edit the party's characters in a Quillmoor save state")
  quillmoor_man_page(quillmoor-item quillmoor_item_editor
    "edit the party's inventory in a Quillmoor save state")
endif()

add_custom_target(man_pages ALL DEPENDS ${_quillmoor_man_pages})
install(FILES ${_quillmoor_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
