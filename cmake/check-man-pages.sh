#!/usr/bin/env bash
# Shows each manual page given as man does in an 80-column terminal and fails
# when a line is wider or the page has no EXAMPLES section. Exit 77 (skipped)
# without man.
set -euo pipefail
command -v man >/dev/null 2>&1 || { echo "man is missing (man-db)"; exit 77; }
failures=0
for page in "$@"; do
  text=$(MANWIDTH=80 MAN_KEEP_FORMATTING= man -l "$page" 2>/dev/null | col -b)
  wide=$(awk 'length > 80 { printf "  %d columns: %s\n", length, $0 }' <<<"$text")
  if [[ -n $wide ]]; then
    echo "$(basename "$page"): lines wider than 80 columns:"
    echo "$wide"
    failures=$((failures + 1))
  fi
  grep -q '^EXAMPLES$' <<<"$text" || { echo "$(basename "$page"): no EXAMPLES section"; failures=$((failures + 1)); }
done
((failures == 0))
