#!/usr/bin/env bash
# The browser page's size and speed in headless Chromium (web/bench), on the
# benchmarks' player save state when the build that writes it is there
# (QUILLMOOR_BENCH_BUILD, build/ by default).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/build-web.sh" >/dev/null
writer="${QUILLMOOR_BENCH_BUILD:-$root/build}/bench/write_player_save_state"
if [[ -x "$writer" ]]; then
  folder="$(mktemp -d)"
  trap 'rm -rf "$folder"' EXIT
  "$writer" "$folder/party.zst"
  export QUILLMOOR_BENCH_STATE="$folder/party.zst"
fi
node "$root/web/bench/benchmark.mjs" "${1:-7}"
