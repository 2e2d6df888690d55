# Optimised builds favour size. The editors spend their time in Qt and in the
# kernel, not in loops of their own, and a start touches their code here and
# there: at -O3 the main editor's code is 2.8 times as large (404 KiB against
# 145 KiB) and nearly all of it is paged in at start, a tenth of what the main
# editor's start costs in memory over a bare window. The library's load and
# save take the same time at -Os (bench/core_benchmark). The fuzz build keeps
# its own flags: there the speed of the library's loops is the measure.
#
# Not the WebAssembly build: emscripten's -Os also turns inlining off
# altogether, so the page's decoding and encoding ran the standard library's
# one-line helpers as calls, byte by byte (a RetroArch state's open took 55 ms
# in node, 47 of them in such calls). There the core is built at -O2 and the
# module is still linked for size.
if(EMSCRIPTEN)
  add_compile_options("$<$<CONFIG:Release,RelWithDebInfo>:-O2>")
elseif(NOT QUILLMOOR_BUILD_FUZZERS)
  add_compile_options("$<$<CONFIG:Release,RelWithDebInfo>:-Os>")
endif()
