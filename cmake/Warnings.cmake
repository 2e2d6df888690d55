function(quillmoor_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
endfunction()

# quillmoor_library(name SOURCES ...): a static library `quillmoor_<name>`,
# known to the others as `quillmoor::<name>`, whose headers are included by
# their path from the source root ("items/InventoryRecord.h").
function(quillmoor_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
  add_library(quillmoor_${name} STATIC ${ARG_SOURCES})
  add_library(quillmoor::${name} ALIAS quillmoor_${name})
  target_include_directories(quillmoor_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  quillmoor_warnings(quillmoor_${name})
endfunction()
