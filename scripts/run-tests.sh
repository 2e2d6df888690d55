#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test on Qt's offscreen
# platform: once in a normal build, once more under AddressSanitizer and
# UndefinedBehaviorSanitizer, where any report fails the run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"
"$root/scripts/install-dependencies.sh"

# The sources keep one format (.clang-format); a line that strays fails the
# run before anything is built.
(cd "$root" && git ls-files -z '*.cpp' '*.h' ':!:fuzz/corpus/**' | xargs -0 clang-format --dry-run --Werror)

export QT_QPA_PLATFORM=offscreen

"$root/scripts/build.sh" "$root/build"
ctest --test-dir "$root/build" --output-on-failure -j "$jobs"
QUILLMOOR_STATE="$root/build/bin/quillmoor-state" "$root/scripts/run-web-tests.sh"

sanitize_flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
BUILD_TYPE=Debug "$root/scripts/build.sh" "$root/build-sanitize" \
  -DCMAKE_CXX_FLAGS="$sanitize_flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined"
ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:strict_string_checks=1" \
LSAN_OPTIONS="suppressions=$root/scripts/leak-suppressions.txt:print_suppressions=0" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  ctest --test-dir "$root/build-sanitize" --output-on-failure -j "$jobs"
