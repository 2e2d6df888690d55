#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a set time (seconds,
# default 60), growing the corpora in fuzz/corpus/. Not part of the tests.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
"$root/scripts/install-dependencies.sh"
if ! command -v clang++ >/dev/null; then
  sudo_cmd=(); if ((EUID != 0)); then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get install -y --no-install-recommends clang libclang-rt-dev || \
    "${sudo_cmd[@]}" apt-get install -y --no-install-recommends clang
fi
build="$root/build-fuzz"
sanitize="-fsanitize=address,undefined -fno-omit-frame-pointer -g"
CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUILLMOOR_BUILD_WINDOWS=OFF -DQUILLMOOR_BUILD_TESTS=OFF -DQUILLMOOR_BUILD_FUZZERS=ON \
  -DCMAKE_CXX_FLAGS="$sanitize" -DCMAKE_EXE_LINKER_FLAGS="$sanitize"
cmake --build "$build"
for fuzzer in "$build"/fuzz/*Fuzzer; do
  name="$(basename "$fuzzer")"
  corpus="$root/fuzz/corpus/$name"
  mkdir -p "$corpus"
  echo "== $name for ${seconds}s"
  "$fuzzer" -max_total_time="$seconds" -max_len=40000 -print_final_stats=1 "$corpus" 2>&1 | \
    grep -E "^(stat::number_of_executed_units|stat::new_units_added|==|SUMMARY|Done)" || true
done
