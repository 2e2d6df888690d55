#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only when one is
# missing. Safe to run again and again.
set -euo pipefail

packages=(
  g++ cmake ninja-build clang-format
  qt6-base-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev nlohmann-json3-dev
  # The emulators' compressed save states.
  zlib1g-dev
  # The bsnes-mercury cores the tests load states into.
  libretro-bsnes-mercury-accuracy libretro-bsnes-mercury-balanced libretro-bsnes-mercury-performance
  xdg-utils
  # The install test and `cpack -G DEB`: desktop entry and file type checks,
  # and the tools that compute the package's dependencies.
  desktop-file-utils shared-mime-info libfile-mimeinfo-perl
  dpkg-dev file
  # The manual pages, made from the programs' --help; the package check
  # (lintian, the AppStream metadata) and the completion check.
  help2man lintian appstream bash-completion
  xvfb x11-utils xdotool
  # A running game to edit: RetroArch with a SNES core, started headless by
  # the tests over its command port.
  retroarch libretro-bsnes-mercury-balanced
  # The browser page: the core as WebAssembly, its TypeScript build and
  # tests, and the headless browser they run in.
  emscripten nodejs chromium
)
# npm comes with some builds of nodejs; Debian's own nodejs needs it apart.
if ! command -v npm >/dev/null 2>&1; then
  packages+=(npm)
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg -s "$package" >/dev/null 2>&1; then
    missing+=("$package")
  fi
done

if ((${#missing[@]} > 0)); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if ((EUID != 0)); then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
