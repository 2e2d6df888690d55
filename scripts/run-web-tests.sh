#!/usr/bin/env bash
# The browser page's tests: the TypeScript's types, its glue over the module
# in node, and the page itself in headless Chromium. The browser tests compare
# the page's saves with quillmoor-state's (QUILLMOOR_STATE, or build/bin).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/build-web.sh" >/dev/null

if [[ -z "${QUILLMOOR_STATE:-}" && ! -x "$root/build/bin/quillmoor-state" ]]; then
  cmake -S "$root" -B "$root/build" -G Ninja -DQUILLMOOR_BUILD_WINDOWS=OFF >/dev/null
  cmake --build "$root/build" --target quillmoor-state -j "$(nproc)"
fi

cd "$root/web"
npx tsc --noEmit -p .
node --test test-dist/
node --test --test-concurrency=1 test/browser/
