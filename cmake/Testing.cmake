# quillmoor_add_test(name SOURCES ... LIBRARIES ... [QT])
function(quillmoor_add_test name)
  cmake_parse_arguments(ARG "QT" "" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  quillmoor_warnings(${name})
  if(ARG_QT)
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} quillmoor::qt_test_main)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} quillmoor::test_support GTest::gtest_main GTest::gmock)
  endif()
  # Saves make backups in the data folder: never the real one of whoever runs the tests.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen
    ENVIRONMENT_MODIFICATION XDG_DATA_HOME=set:${CMAKE_BINARY_DIR}/test-data-home)
endfunction()
