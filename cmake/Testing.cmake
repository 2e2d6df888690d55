# quillmoor_add_test(name SOURCES ... LIBRARIES ... [QT])
function(quillmoor_add_test name)
  cmake_parse_arguments(ARG "QT" "" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  quillmoor_warnings(${name})
  if(ARG_QT)
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} quillmoor::qt_test_main)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} quillmoor::test_main GTest::gmock)
  endif()
  # Each test is a process of its own, and the test mains give each a home
  # and data folder of its own (saves keep backups there), made empty and
  # removed at its end: never the real one of whoever runs the tests, never
  # one an earlier run or a parallel test filled.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
endfunction()
