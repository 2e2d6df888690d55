# The WebAssembly build has no system zlib, and emscripten's own zlib port is
# fetched from a host this build cannot reach. Debian's source of the very
# zlib the desktop build links (1.2.13) is fetched once instead, checked
# against the archive's published SHA-256 and compiled with the page's
# compiler, so the page deflates to the same bytes as the command line.
# QUILLMOOR_ZLIB_SOURCE_ARCHIVE names a copy already at hand.
set(quillmoor_zlib_archive_name zlib_1.2.13.dfsg.orig.tar.bz2)
set(quillmoor_zlib_sha256 71feb7947e3c00ef125f83b79a4e529bde31171e5babe48b391f06758d1ab0a1)
set(QUILLMOOR_ZLIB_SOURCE_ARCHIVE "" CACHE FILEPATH "Debian's zlib 1.2.13 source archive, instead of fetching it")

set(quillmoor_zlib_dir ${CMAKE_BINARY_DIR}/_deps/zlib)
set(quillmoor_zlib_source ${quillmoor_zlib_dir}/zlib-1.2.13.dfsg)
if(NOT EXISTS ${quillmoor_zlib_source}/zlib.h)
  set(archive ${QUILLMOOR_ZLIB_SOURCE_ARCHIVE})
  if(NOT archive)
    set(archive ${quillmoor_zlib_dir}/${quillmoor_zlib_archive_name})
    message(STATUS "Fetching Debian's zlib source")
    file(DOWNLOAD http://deb.debian.org/debian/pool/main/z/zlib/${quillmoor_zlib_archive_name} ${archive}
      EXPECTED_HASH SHA256=${quillmoor_zlib_sha256} STATUS fetched)
    list(GET fetched 0 fetched_code)
    if(NOT fetched_code EQUAL 0)
      message(FATAL_ERROR "Could not fetch Debian's zlib source: ${fetched}")
    endif()
  else()
    file(SHA256 ${archive} archive_sha256)
    if(NOT archive_sha256 STREQUAL quillmoor_zlib_sha256)
      message(FATAL_ERROR "${archive} is not Debian's zlib 1.2.13 source (SHA-256 ${archive_sha256})")
    endif()
  endif()
  file(ARCHIVE_EXTRACT INPUT ${archive} DESTINATION ${quillmoor_zlib_dir})
endif()

enable_language(C)
# The in-memory stream functions only; the gz* file functions are not used.
add_library(quillmoor_zlib STATIC
  ${quillmoor_zlib_source}/adler32.c
  ${quillmoor_zlib_source}/crc32.c
  ${quillmoor_zlib_source}/deflate.c
  ${quillmoor_zlib_source}/inffast.c
  ${quillmoor_zlib_source}/inflate.c
  ${quillmoor_zlib_source}/inftrees.c
  ${quillmoor_zlib_source}/trees.c
  ${quillmoor_zlib_source}/zutil.c
)
target_include_directories(quillmoor_zlib SYSTEM PUBLIC ${quillmoor_zlib_source})
target_compile_definitions(quillmoor_zlib PRIVATE HAVE_UNISTD_H)
add_library(ZLIB::ZLIB ALIAS quillmoor_zlib)
# A RetroArch state inflates and deflates about a megabyte at each open and
# save; zlib's loops at -O2 take a third less time than at the build's -Os.
target_compile_options(quillmoor_zlib PRIVATE -O2)
