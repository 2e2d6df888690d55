# The fuzz build: clang, every library and program instrumented for the
# fuzzing engine's coverage and checked by AddressSanitizer and
# UndefinedBehaviorSanitizer, so the engine sees edges inside the libraries,
# not only in the targets. The targets link the engine (fuzz/CMakeLists.txt).
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "QUILLMOOR_BUILD_FUZZERS needs clang (CXX=clang++)")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                    -fno-omit-frame-pointer -g)
add_link_options(-fsanitize=address,undefined)
