#!/usr/bin/env bash
# Makes the Debian package of a build and checks it as Debian would: lintian
# reports no error and no warning, the package holds the manual pages, the
# AppStream metadata, the bash completion, the copyright file and the
# changelog, and appstreamcli accepts the metadata. Ends with 77 (skipped)
# when a tool it needs is missing.
#
# usage: check-package.sh BUILD_DIR windows|terminal
# (a terminal-only build has no editors, so no metadata and one manual page)
set -uo pipefail

build=$1
kind=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for tool in cpack dpkg-deb dpkg-shlibdeps lintian appstreamcli; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is missing (scripts/install-dependencies.sh installs it)"
    exit 77
  fi
done

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack -G DEB"
  exit 1
fi
deb=$(find "$work/package" -maxdepth 1 -name 'quillmoor_*.deb' | head -n 1)
[[ -n $deb ]] || { echo "FAIL: cpack made no quillmoor_*.deb"; exit 1; }

# Errors and warnings only, the levels a package must be clean of; lintian
# also says on stderr that it runs as root, which is no finding.
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>/dev/null
status=$?
if ((status != 0)) || grep -q '^[EW]: ' "$work/lintian.log"; then
  sed 's/^/  /' "$work/lintian.log"
  fail "lintian reports the package (status $status)"
fi

dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|' >"$work/contents"
expected=(/usr/share/man/man1/quillmoor-state.1.gz /usr/share/bash-completion/completions/quillmoor-state
  /usr/share/doc/quillmoor/copyright /usr/share/doc/quillmoor/changelog.Debian.gz)
[[ $kind == windows ]] && expected+=(/usr/share/man/man1/quillmoor-main.1.gz /usr/share/man/man1/quillmoor-item.1.gz)
for path in "${expected[@]}"; do
  grep -qxF "$path" "$work/contents" || fail "the package does not hold $path"
done
[[ $(dpkg-deb -f "$deb" Section) == utils ]] || fail "section $(dpkg-deb -f "$deb" Section), not utils"

dpkg-deb -x "$deb" "$work/root"
if [[ $kind == windows ]]; then
  dpkg-deb -f "$deb" Depends | tr ',' '\n' | grep -qE '^ *qt6-qpa-plugins( |$)' ||
    fail "Depends does not name qt6-qpa-plugins: $(dpkg-deb -f "$deb" Depends)"
  metainfo=$(grep -E '^/usr/share/metainfo/[^/]+\.metainfo\.xml$' "$work/contents" | head -n 1)
  if [[ -z $metainfo ]]; then
    fail "no AppStream metadata in /usr/share/metainfo/"
  else
    appstreamcli validate --no-net "$work/root$metainfo" >"$work/appstream.log" 2>&1 ||
      { sed 's/^/  /' "$work/appstream.log"; fail "appstreamcli validate --no-net ${metainfo#/usr/share/metainfo/}"; }
    for name in main-editor item-editor; do
      grep -q "<image>[^<]*/screenshots/$name.png</image>" "$work/root$metainfo" ||
        fail "the metadata shows no screenshot $name.png"
    done
  fi
fi

# The manual pages as a reader shows them: each command by its own name (not
# the program file's), with its options.
shown_page() { MANWIDTH=100 man -l "$work/root/usr/share/man/man1/$1.1.gz" 2>"$work/man.log"; }
if command -v man >/dev/null 2>&1; then
  for pair in "quillmoor-state:quillmoor-state restore" "quillmoor-main:quillmoor-main [options] [file]" \
    "quillmoor-item:quillmoor-item [options] [file]"; do
    command=${pair%%:*}
    [[ -f $work/root/usr/share/man/man1/$command.1.gz ]] || continue
    text=$(shown_page "$command")
    [[ -s $work/man.log ]] && { sed 's/^/  /' "$work/man.log"; fail "man reports $command.1.gz"; }
    for expected in "$command - " "--version" "${pair#*:}"; do
      grep -qF -- "$expected" <<<"$text" || fail "man $command does not show \"$expected\""
    done
  done
fi

if ((failures > 0)); then
  echo "$failures failure(s)"
  exit 1
fi
echo "package checked: $(basename "$deb")"
