#!/usr/bin/env bash
# Builds the browser page and serves web/dist on http://localhost:8080 (PORT
# to change it). web/dist is a plain static folder: any web server can host it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/build-web.sh"
exec node "$root/web/serve.mjs"
