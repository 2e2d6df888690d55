#!/usr/bin/env bash
# Writes a program's manual page from its own --help, so the page never says
# other than the program does, and compresses it as Debian wants it.
#
# usage: man-page.sh HELP2MAN PROGRAM COMMAND VERSION SUMMARY OUTPUT EXAMPLES [SUBCOMMAND...]
#
# PROGRAM is run by the name COMMAND (through a link), which the page is
# titled by and its usage lines show. Each SUBCOMMAND's --help becomes a
# part of the page's COMMANDS section. EXAMPLES is a help2man include file
# with the page's EXAMPLES section.
set -euo pipefail
help2man=$1 program=$2 command=$3 version=$4 summary=$5 output=$6 examples=$7
shift 7

# A sanitizer build's program ends through exit() after --help, with the
# parser still on its stack; that is no leak worth failing the build over.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$program" "$work/$command"

# Preformatted text for roff: backslashes escaped, and a line starting with a
# dot or an apostrophe is not taken for a request.
as_roff() { sed -e 's/\\/\\e/g' -e "s/^\([.']\)/\\\\\&\1/"; }

# The commands' help is shown indented by 7 columns: wider lines are broken at
# a space so that an 80-column terminal shows them whole. A continued line
# keeps its indentation, or in an option's row the column its text starts in.
fit() {
  awk -v width=72 '
    function indent_of(line,   n) { n = match(line, /[^ ]/); return n ? n - 1 : 0 }
    {
      line = $0
      lead = indent_of(line)
      if (match(line, /^ *-[^ ]*( [A-Z][A-Z.]*)?  +/)) lead = RLENGTH
      pad = sprintf("%" lead "s", "")
      while (length(line) > width) {
        cut = 0
        for (i = width + 1; i > lead + 1; i--) if (substr(line, i, 1) == " ") { cut = i; break }
        if (!cut) break
        print substr(line, 1, cut - 1)
        line = pad substr(line, cut + 1)
        sub(/^ +$/, "", line)
      }
      print line
    }'
}

include=(--include="$work/include.h2m")
cat "$examples" >"$work/include.h2m"
if (($# > 0)); then
  echo "[COMMANDS]" >>"$work/include.h2m"
  for subcommand in "$@"; do
    printf '.SS "%s %s"\n.nf\n' "$command" "$subcommand" >>"$work/include.h2m"
    "$work/$command" "$subcommand" --help | fit | as_roff >>"$work/include.h2m"
    printf '.fi\n' >>"$work/include.h2m"
  done
fi

"$help2man" --no-info --section=1 --name="$summary" --version-string="$version" \
  "${include[@]}" --output="$work/page.1" "$work/$command"
mkdir -p "$(dirname "$output")"
gzip -9 -n -c "$work/page.1" >"$output"
