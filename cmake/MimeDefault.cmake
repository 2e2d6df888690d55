# Run at install time (included from install(CODE)): makes the main editor the
# application a double-click on a save state starts, through the freedesktop
# defaults list in the prefix's applications folder. Both desktop entries name
# the file type, and without a default a desktop picks either.
#
# An existing list is kept: only the save-state line is added or replaced, so
# the choices others made for other types survive.
#
# In: QUILLMOOR_MIMEAPPS (the list's path), QUILLMOOR_MIME_TYPE,
#     QUILLMOOR_DEFAULT_ENTRY (the desktop entry's file name).

# The lists' own semicolons would split CMake lists: they travel as a token.
set(_semicolon "@QUILLMOOR_SEMICOLON@")
set(_line "${QUILLMOOR_MIME_TYPE}=${QUILLMOOR_DEFAULT_ENTRY}${_semicolon}")
set(_text "")
set(_placed FALSE)
if(EXISTS "${QUILLMOOR_MIMEAPPS}")
  file(READ "${QUILLMOOR_MIMEAPPS}" _old_text)
  string(REPLACE ";" "${_semicolon}" _old_text "${_old_text}")
  string(REGEX REPLACE "\n$" "" _old_text "${_old_text}")
  string(REPLACE "\n" ";" _existing "${_old_text}")
  set(_section "")
  foreach(_old IN LISTS _existing)
    if(_old MATCHES "^\\[(.*)\\]$")
      if(_section STREQUAL "Default Applications" AND NOT _placed)
        string(APPEND _text "${_line}\n")
        set(_placed TRUE)
      endif()
      set(_section "${CMAKE_MATCH_1}")
    elseif(_section STREQUAL "Default Applications" AND _old MATCHES "^${QUILLMOOR_MIME_TYPE}=")
      continue()
    endif()
    string(APPEND _text "${_old}\n")
  endforeach()
  if(_section STREQUAL "Default Applications" AND NOT _placed)
    string(APPEND _text "${_line}\n")
    set(_placed TRUE)
  endif()
endif()
if(NOT _placed)
  string(APPEND _text "[Default Applications]\n${_line}\n")
endif()
string(REPLACE "${_semicolon}" ";" _text "${_text}")
message(STATUS "Default for ${QUILLMOOR_MIME_TYPE}: ${QUILLMOOR_MIMEAPPS}")
file(WRITE "${QUILLMOOR_MIMEAPPS}" "${_text}")
