# The fuzz build: clang, every library and program instrumented for the
# fuzzing engine's coverage and checked by AddressSanitizer and
# UndefinedBehaviorSanitizer, so the engine sees edges inside the libraries,
# not only in the targets. The targets link the engine (fuzz/CMakeLists.txt).
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "QUILLMOOR_BUILD_FUZZERS needs clang (CXX=clang++)")
endif()
# QUILLMOOR_FUZZ_SANITIZERS=OFF keeps only the engine's instrumentation: a
# build to measure a target's own speed, not to hunt with.
option(QUILLMOOR_FUZZ_SANITIZERS "Check the fuzz build with AddressSanitizer and UndefinedBehaviorSanitizer" ON)
if(QUILLMOOR_FUZZ_SANITIZERS)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined)
else()
  add_compile_options(-fsanitize=fuzzer-no-link -fno-omit-frame-pointer -g)
endif()
