#!/usr/bin/env bash
# Builds the fuzz targets with clang, the libraries instrumented as well, and
# runs each for a set time (seconds, default 60), growing its corpus in
# fuzz/corpus/. Then it minimises each corpus (-merge=1) and prints per
# target the executions, the executions per second and the coverage reached
# in the libraries' own files (storage, safekeeping, opensave, formats, character, items, catalogue, state, document, cli).
# Not part of the tests: the normal test build replays the corpora.
#
#   FUZZERS="OpenAndSaveFuzzer SetArgumentsFuzzer"  run only these
#   JOBS=2                                           run two targets at once
#   NICE=19                                          the run's niceness
#   SANITIZERS=0                                     measure the targets' own speed: a
#                                                    build without ASan and UBSan, in
#                                                    build-fuzz-unsanitized/
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
jobs="${JOBS:-1}"
niceness="${NICE:-10}"
"$root/scripts/install-dependencies.sh"
# clang and its runtime for the engine and the sanitizers; llvm for the
# symbolizer that maps covered code to source files.
fuzz_packages=(clang llvm)
missing=()
for package in "${fuzz_packages[@]}"; do dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package"); done
if ((${#missing[@]} > 0)); then
  sudo_cmd=(); if ((EUID != 0)); then sudo_cmd=(sudo); fi
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

build="$root/build-fuzz"
sanitizers=ON
if [[ "${SANITIZERS:-1}" == 0 ]]; then build="$root/build-fuzz-unsanitized" sanitizers=OFF; fi
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
  -DQUILLMOOR_BUILD_WINDOWS=OFF -DQUILLMOOR_BUILD_TESTS=OFF -DQUILLMOOR_BUILD_FUZZERS=ON \
  -DQUILLMOOR_FUZZ_SANITIZERS="$sanitizers" >/dev/null
cmake --build "$build"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
findings="$build/findings"
logs="$build/logs"
mkdir -p "$findings" "$logs"

# Coverage of the library files from libFuzzer's own report of the corpus:
# edges reached of the edges in every instrumented function of those files.
library_coverage() {
  local fuzzer="$1" corpus="$2"
  nice -n "$niceness" "$fuzzer" -runs=0 -print_coverage=1 "$corpus" 2>&1 | awk -v root="$root/" '
    /^ *(COVERED|UNCOVERED)_FUNC:/ {
      file = $NF; sub(/:[0-9]+$/, "", file)
      while (file ~ /\/[^\/]+\/\.\.\//) sub(/\/[^\/]+\/\.\.\//, "/", file)
      if (index(file, root) != 1) next
      rel = substr(file, length(root) + 1)
      split(rel, part, "/")
      if (part[1] !~ /^(storage|safekeeping|opensave|formats|character|items|catalogue|state|document|cli)$/ || rel ~ /\/tests\//) next
      for (i = 1; i <= NF; ++i) if ($i == "edges:") { split($(i + 1), e, "/"); break }
      covered[part[1]] += e[1]; total[part[1]] += e[2]
      allCovered += e[1]; allTotal += e[2]
    }
    END {
      if (allTotal == 0) { print "  library coverage: none reached"; exit }
      printf "  library coverage: %d of %d edges (%.1f%%) in the functions of library files;", allCovered, allTotal, 100 * allCovered / allTotal
      for (f in total) printf " %s %d/%d", f, covered[f], total[f]
      printf "\n"
    }'
}

run_one() {
  local fuzzer="$1" name corpus fresh log
  name="$(basename "$fuzzer")"
  corpus="$root/fuzz/corpus/$name"
  log="$logs/$name.log"
  mkdir -p "$corpus"
  # The processor time as well as the wall time: on a busy machine the rate
  # per processor second is the one that compares between runs.
  ( TIMEFORMAT='cpu %U %S'
    time { nice -n "$niceness" "$fuzzer" -max_total_time="$seconds" -max_len=40000 -print_final_stats=1 \
      -artifact_prefix="$findings/$name-" "$corpus" >"$log" 2>&1 || true; } ) 2>"$logs/$name.cpu"
  # Minimise: keep only the inputs that add coverage, and every input kept by
  # name (crash-*: a finding, fixed since), which stays a regression test
  # whatever coverage it adds. The engine names the others by their SHA-1.
  fresh="$(mktemp -d)"
  nice -n "$niceness" "$fuzzer" -merge=1 -max_len=40000 "$fresh" "$corpus" >>"$log" 2>&1 || true
  if [[ -n "$(ls -A "$fresh")" ]]; then
    find "$corpus" -maxdepth 1 -type f ! -name 'crash-*' -delete
    for kept in "$corpus"/crash-*; do
      if [[ -e "$kept" ]]; then rm -f "$fresh/$(sha1sum <"$kept" | cut -d' ' -f1)"; fi
    done
    find "$fresh" -maxdepth 1 -type f -exec cp {} "$corpus"/ \;
  fi
  rm -rf "$fresh"
  {
    echo "== $name (${seconds}s)"
    # The run's own figures come first in the log, before the merge's.
    awk '
      /^stat::number_of_executed_units/ && !runs { runs = $2 }
      /^stat::average_exec_per_sec/ && !rate { rate = $2 }
      /^stat::new_units_added/ && !added { added = $2 }
      /^cpu / { cpu = $2 + $3 }
      END {
        printf "  executions: %s, per second: %s, new inputs: %s\n", runs, rate, added
        if (cpu > 0) printf "  processor time: %.0f s, executions per processor second: %.0f\n", cpu, runs / cpu
      }' "$log" "$logs/$name.cpu"
    echo "  corpus: $(ls "$corpus" | wc -l) inputs after minimising"
    library_coverage "$fuzzer" "$corpus"
    if grep -qE "^(==[0-9]+==ERROR|SUMMARY|property broken|ERROR: libFuzzer)" "$log"; then
      echo "  FINDING (log: $log; inputs: $findings/$name-*):"
      grep -E "^(==[0-9]+==ERROR|SUMMARY|property broken|ERROR: libFuzzer)" "$log" | head -5 | sed 's/^/    /'
    else
      echo "  no finding"
    fi
  } >"$logs/$name.summary"
}

targets=()
for fuzzer in "$build"/fuzz/*Fuzzer; do
  name="$(basename "$fuzzer")"
  if [[ -n "${FUZZERS:-}" && " $FUZZERS " != *" $name "* ]]; then continue; fi
  targets+=("$fuzzer")
done
running=0
for fuzzer in "${targets[@]}"; do
  run_one "$fuzzer" &
  running=$((running + 1))
  if ((running >= jobs)); then wait -n; running=$((running - 1)); fi
done
wait
for fuzzer in "${targets[@]}"; do cat "$logs/$(basename "$fuzzer").summary"; done
