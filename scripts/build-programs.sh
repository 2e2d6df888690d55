#!/usr/bin/env bash
# Builds only what a user starts: both editors (their help texts go beside
# them when configuring) and quillmoor-state, in build-run/ (or the folder
# given), configured without tests, benchmarks and fuzz targets. The test
# command builds everything in build/ on its own.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${1:-$root/build-run}"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "${launcher[@]}" \
  -DQUILLMOOR_BUILD_TESTS=OFF >/dev/null
cmake --build "$build_dir" --target quillmoor_main_editor quillmoor_item_editor quillmoor-state
