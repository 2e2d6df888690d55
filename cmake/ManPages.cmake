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
  set(_examples ${PROJECT_SOURCE_DIR}/cmake/man/${command}.h2m)
  add_custom_command(OUTPUT ${_page}
    COMMAND bash ${PROJECT_SOURCE_DIR}/cmake/man-page.sh ${QUILLMOOR_HELP2MAN} $<TARGET_FILE:${target}>
            ${command} ${PROJECT_VERSION} ${summary} ${_page} ${_examples} ${ARGN}
    DEPENDS ${target} ${PROJECT_SOURCE_DIR}/cmake/man-page.sh ${_examples}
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

# Each page as man shows it in an 80-column terminal: no line wider, and an
# EXAMPLES section.
if(QUILLMOOR_BUILD_TESTS)
  add_test(NAME man_pages_within_80_columns
    COMMAND bash ${PROJECT_SOURCE_DIR}/cmake/check-man-pages.sh ${_quillmoor_man_pages})
  set_tests_properties(man_pages_within_80_columns PROPERTIES SKIP_RETURN_CODE 77)
endif()
install(FILES ${_quillmoor_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
