#!/usr/bin/env bash
# Builds an optimised tree and prints the benchmark tables: start-up of both
# editors, with and without a file to open, against a bare window, the core's
# load and save against raw I/O, the emulator containers' codecs, and the
# windows' open and save. Not part of the tests.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${1:-15}"
"$root/scripts/install-dependencies.sh"
build="$root/build-bench"
BUILD_TYPE=Release "$root/scripts/build.sh" "$build" >/dev/null
export QT_QPA_PLATFORM=offscreen

echo "== Start-up: bare window, each editor, each editor given a save state"
echo "   (first paint, values shown, CPU of the whole start until idle, peak memory)"
probes=("$build/bench/bare_window_probe")
for probe in main_window_probe item_window_probe; do
  [[ -x "$build/bench/$probe" ]] && probes+=("$build/bench/$probe")
done
"$build/bench/startup_benchmark" "$runs" "${probes[@]}"

echo
echo "== Commands: quillmoor-state against cat or a bare zlib inflate (and deflate) of the same file"
"$build/bench/read_command_benchmark" 101 "$build/bin/quillmoor-state" "$build/bench/inflate_floor"

echo
echo "== The backups folder: a write beside 400 other files' backups, and filling a folder with 200 copies"
"$build/bench/backups_folder_benchmark" 31 "$build/bin/quillmoor-state"

echo
echo "== A running game: show and a one-field set against RetroArch on this machine"
"$build/bench/running_game_benchmark" 30 "$build/bin/quillmoor-state"

echo
echo "== Core: load and save through the library against one pread/pwrite per field"
"$build/bench/core_benchmark" --benchmark_min_time=0.5

echo
echo "== Emulator containers: decode, encode, and a whole open and save's container work"
"$build/bench/formats_benchmark" --benchmark_min_time=0.5

if [[ -x "$build/bench/import_benchmark" ]]; then
  echo
  echo "== Import: documents of many small objects, read in one pass"
  "$build/bench/import_benchmark" --benchmark_min_time=0.5
fi

if [[ -x "$build/bench/window_fill_benchmark" ]]; then
  echo
  echo "== Windows: open a save state and save it back, message boxes excluded"
  "$build/bench/window_fill_benchmark" --benchmark_min_time=0.5
fi

echo
echo "== Browser page: code size, start, open and save in headless Chromium"
QUILLMOOR_STATE="$build/bin/quillmoor-state" QUILLMOOR_BENCH_BUILD="$build" "$root/scripts/run-web-benchmark.sh"
