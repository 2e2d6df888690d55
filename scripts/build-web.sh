#!/usr/bin/env bash
# Builds the browser page into web/dist: the core as WebAssembly with
# emscripten (in build-web/), the npm packages from the lock file, and the
# bundled TypeScript. Installs what is missing first.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if ! command -v emcc >/dev/null || ! command -v npm >/dev/null || ! command -v chromium >/dev/null; then
  "$root/scripts/install-dependencies.sh"
fi

# Debian's emcc finds its optimiser's node packages only here.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
build="$root/build-web"
if [[ ! -f "$build/build.ninja" ]]; then
  emcmake cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQUILLMOOR_BUILD_WINDOWS=OFF -DQUILLMOOR_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target quillmoor_web quillmoor_web_node -j "$(nproc)"

cd "$root/web"
if [[ ! -d node_modules ]] || [[ package-lock.json -nt node_modules ]]; then
  npm ci --no-audit --no-fund
fi
node build.mjs "$build/web/module"
