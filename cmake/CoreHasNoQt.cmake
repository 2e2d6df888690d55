# The core library must build and run without any window toolkit.
get_target_property(_core_links quillmoor_core LINK_LIBRARIES)
if(_core_links)
  foreach(_lib IN LISTS _core_links)
    if(_lib MATCHES "Qt")
      message(FATAL_ERROR "quillmoor_core must not depend on Qt (links ${_lib})")
    endif()
  endforeach()
endif()
