#!/usr/bin/env bash
# Installs what is missing, builds the programs (not the tests: see
# scripts/build-programs.sh) and starts the main editor, with the save state
# given if any.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-dependencies.sh"
"$root/scripts/build-programs.sh"
exec "$root/build-run/bin/Quillmoor Save State Editor - Main" "$@"
