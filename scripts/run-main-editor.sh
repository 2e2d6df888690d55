#!/usr/bin/env bash
# Installs what is missing, builds, and starts the main editor.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-dependencies.sh"
"$root/scripts/build.sh"
exec "$root/build/bin/Quillmoor Save State Editor - Main"
