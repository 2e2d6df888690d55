#!/usr/bin/env bash
# The browser page's size and speed in headless Chromium (web/bench).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/build-web.sh" >/dev/null
node "$root/web/bench/benchmark.mjs" "${1:-7}"
