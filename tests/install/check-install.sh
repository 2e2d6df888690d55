#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks it as a terminal and a
# desktop see it: the programs and help texts, the commands on bin/, the icon,
# the desktop entries, the save-state file type and the windows' class.
# Then the manual pages, the bash completion of quillmoor-state (against the
# program's own lists of commands, options and fields), the copyright file
# and the changelog. A part whose tools are missing is skipped with a message.
#
# usage: check-install.sh BUILD_DIR windows|terminal
set -uo pipefail

build=$1
kind=$2
work=$(mktemp -d)
prefix=$work/prefix
pids=()
failures=0

# Ends what this script started, the last first (the programs, then their
# display), and removes the temporary prefix.
cleanup() {
  local index
  for ((index = ${#pids[@]} - 1; index >= 0; index--)); do kill "${pids[index]}" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
skip() { echo "SKIP: $*"; }
have() { command -v "$1" >/dev/null 2>&1; }
expect_file() { [[ -f $1 ]] || fail "not installed: ${1#"$prefix"/}"; }

if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  echo "FAIL: cmake --install"
  exit 1
fi

[[ -x $prefix/bin/quillmoor-state ]] || fail "bin/quillmoor-state is not an installed program"
"$prefix/bin/quillmoor-state" --help >/dev/null 2>&1 || fail "bin/quillmoor-state --help"

share=$prefix/share
state=$prefix/bin/quillmoor-state
expect_file "$share/doc/quillmoor/copyright"
expect_file "$share/doc/quillmoor/changelog.Debian.gz"
commands=(quillmoor-state)
[[ $kind == windows ]] && commands+=(quillmoor-main quillmoor-item)
if [[ -d $build/man ]]; then
  for command in "${commands[@]}"; do expect_file "$share/man/man1/$command.1.gz"; done
else
  skip "no manual pages were built (help2man is missing)"
fi

# The completion, run as bash runs it for the words given (the last one is
# the word being completed); prints one candidate a line.
completion=$share/bash-completion/completions/quillmoor-state
expect_file "$completion"
completions() {
  bash -c 'source /usr/share/bash-completion/bash_completion && source "$1" || exit 1
    shift
    compopt() { :; }  # only a real completion may change its options
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
    _quillmoor_state quillmoor-state "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf "%s\n" "${COMPREPLY[@]}"' completion "$completion" quillmoor-state "$@"
}
# Every word of the first list missing from the second.
missing_words() { comm -23 <(tr ' ' '\n' <<<"$1" | sed '/^$/d' | sort -u) <(tr ' ' '\n' <<<"$2" | sort -u) | tr '\n' ' '; }
# The names a help text lists in its section (the indented first words).
help_names() { sed -n "/^$2:/,/^\$/p" <<<"$1" | sed -n 's/^  \([^ ]*\).*/\1/p' | tr ',' ' '; }
if [[ ! -f /usr/share/bash-completion/bash_completion ]]; then
  skip "the completion check needs bash-completion"
elif [[ -f $completion ]]; then
  verbs=$(help_names "$("$state" --help)" Subcommands)
  [[ -n $verbs ]] || fail "quillmoor-state --help lists no commands"
  got=$(completions "")
  [[ -z $(missing_words "$verbs" "$got") ]] || fail "completion lacks commands: $(missing_words "$verbs" "$got")"
  for verb in $verbs; do
    options=$(help_names "$("$state" "$verb" --help)" Options | tr ' ' '\n' | grep '^--')
    got=$(completions "$verb" --)
    [[ -z $(missing_words "$options" "$got") ]] ||
      fail "completion of $verb lacks options: $(missing_words "$options" "$got")"
  done
  # The fields as set --help lists them, written as the completion offers
  # them (lower case, hyphens for spaces, "Tech 1 to Tech 32" one by one).
  fields=$("$state" set --help | tr '\n' ' ' | sed -n 's/.*Fields of a character ([^)]*): \(.*\)\. *Party.*/\1/p' |
    sed 's/ (all or none)//; s/Tech 1 to Tech 32/'"$(printf 'Tech%s, ' {1..31})"'Tech32/' | tr 'A-Z' 'a-z' |
    sed 's/, /\n/g' | sed 's/ /-/g; s/$/=/')
  [[ $(wc -l <<<"$fields") -gt 60 ]] || fail "set --help lists no fields the check can read"
  got=$(completions set game.zst --character 1 "")
  [[ -z $(missing_words "$fields" "$got") ]] || fail "completion lacks fields: $(missing_words "$fields" "$got")"
  [[ $(completions set game.zst --character 1 lev) == level= ]] || fail "set ... lev does not complete to level="
  [[ $(completions set game.zst --party "") == $'encounters=\nfol=' || $(completions set game.zst --party "") == $'fol=\nencounters=' ]] ||
    fail "set --party does not offer fol= and encounters=: $(completions set game.zst --party "" | tr '\n' ' ')"
  mkdir -p "$work/saves"
  : >"$work/saves/game.zst"
  [[ $(completions show "$work/saves/ga") == "$work/saves/game.zst" ]] || fail "show does not complete a file name"
  [[ $(completions set "$work/saves/ga") == "$work/saves/game.zst" ]] || fail "set does not complete its file name"

  # Item names after an item or equipment field, from the installed command's
  # catalogue; the backups of the file after restore FILE.
  on_bin() { PATH="$prefix/bin:$PATH" XDG_DATA_HOME="$work/completion-data" completions "$@"; }
  got=$(on_bin set game.zst --character 1 'weapon=silver\ sw')
  [[ $got == 'weapon=Silver\ Sword' ]] || fail "set ... weapon=silver\\ sw completes to \"$got\", not weapon=Silver\\ Sword"
  got=$(on_bin set game.zst --slot 1 item=bro)
  grep -qx 'item=Bronze\\ Helm' <<<"$got" || fail "set ... item=bro does not offer Bronze Helm: $(tr '\n' ' ' <<<"$got")"
  { printf 'ZSNES Save State File V0.6\x1a\x3c'; head -c 266851 /dev/zero; } >"$work/saves/kept.zst"
  XDG_DATA_HOME="$work/completion-data" "$state" set "$work/saves/kept.zst" --party fol=5 >/dev/null ||
    fail "set --party fol=5 for the restore's completion"
  got=$(on_bin restore "$work/saves/kept.zst" "")
  [[ $got =~ ^kept\.zst\\\ [0-9-]+\\\ [0-9-]+\.bak$ ]] || fail "restore FILE does not offer its backup: \"$got\""
fi

if [[ $kind != windows ]]; then
  ((failures == 0)) && echo "install checked (no windows built)"
  exit $((failures > 0))
fi

main="Quillmoor Save State Editor - Main"
item="Quillmoor Save State Editor - Item"
type=application/x-quillmoor-save-state
programs=$prefix/lib/quillmoor

# Both programs and both help texts side by side.
for program in "$main" "$item"; do
  [[ -x $programs/$program ]] || fail "not installed: lib/quillmoor/$program"
  expect_file "$programs/$program.txt"
done

# The commands: relative links that resolve to the programs.
for pair in "quillmoor-main:$main" "quillmoor-item:$item"; do
  command=${pair%%:*}
  program=${pair#*:}
  link=$prefix/bin/$command
  if [[ ! -L $link ]]; then
    fail "bin/$command is not a link"
    continue
  fi
  [[ $(readlink "$link") != /* ]] || fail "bin/$command links to an absolute path: $(readlink "$link")"
  [[ $(readlink -f "$link") == "$(readlink -f "$programs/$program")" ]] ||
    fail "bin/$command resolves to $(readlink -f "$link"), not to $program"
done

# The icon: scalable and one PNG per size, each of its size.
expect_file "$share/icons/hicolor/scalable/apps/quillmoor.svg"
for size in 16 32 48 64 128 256; do
  png=$share/icons/hicolor/${size}x${size}/apps/quillmoor.png
  expect_file "$png"
  [[ -f $png ]] || continue
  # A PNG's width and height are big-endian words at bytes 16 and 20.
  read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
    awk '{ print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }')
  [[ $width == "$size" && $height == "$size" ]] || fail "${size}x${size}/apps/quillmoor.png is ${width}x${height}"
done

# The file type and what software centres list.
expect_file "$share/mime/packages/quillmoor.xml"
ls "$share"/metainfo/*.metainfo.xml >/dev/null 2>&1 || fail "no AppStream metadata in share/metainfo/"
grep -q "<mime-type type=\"$type\">" "$share/mime/packages/quillmoor.xml" ||
  fail "quillmoor.xml does not define $type"

# The desktop entries: each starts its program's command on bin/ with the
# file (a plain word every launcher reads, found on PATH), names the file
# type, the icon and the windows' class.
entry_value() { sed -n "s/^$2=//p" "$1" | head -n 1; }
on_path() { PATH="$prefix/bin:/usr/bin:/bin" command -v "$1"; }
for pair in "main:$main" "item:$item"; do
  entry=$share/applications/quillmoor-${pair%%:*}-editor.desktop
  program=${pair#*:}
  command=quillmoor-${pair%%:*}
  expect_file "$entry"
  [[ -f $entry ]] || continue
  [[ $(entry_value "$entry" Exec) == "$command %f" ]] ||
    fail "$(basename "$entry"): Exec=$(entry_value "$entry" Exec) is not \"$command %f\""
  [[ $(readlink -f "$(on_path "$command")") == "$(readlink -f "$programs/$program")" ]] ||
    fail "$(basename "$entry"): $command on PATH is not $programs/$program"
  # Every file type the database installs, in its order.
  [[ $(entry_value "$entry" MimeType) == "$(sed -n 's/.*<mime-type type="\([^"]*\)">.*/\1;/p' \
      "$share/mime/packages/quillmoor.xml" | tr -d '\n')" ]] ||
    fail "$(basename "$entry"): MimeType is not every file type of quillmoor.xml"
  [[ $(entry_value "$entry" Icon) == quillmoor ]] || fail "$(basename "$entry"): Icon is not quillmoor"
  [[ $(entry_value "$entry" StartupWMClass) == "$program" ]] ||
    fail "$(basename "$entry"): StartupWMClass is not \"$program\""
  if have desktop-file-validate; then
    desktop-file-validate "$entry" || fail "desktop-file-validate $(basename "$entry")"
  fi
done
have desktop-file-validate || skip "desktop-file-validate is missing (desktop-file-utils)"

# Each entry offers the other editor as an action on the same file, and a
# double-click on a save state starts the main editor.
for pair in "main:$item" "item:$main"; do
  entry=$share/applications/quillmoor-${pair%%:*}-editor.desktop
  [[ -f $entry ]] || continue
  action=$(sed -n 's/^Actions=//p' "$entry" | head -n 1)
  action=${action%%;*}
  [[ -n $action ]] || { fail "$(basename "$entry") has no action"; continue; }
  exec_line=$(sed -n "/^\[Desktop Action $action\]/,/^\[/s/^Exec=//p" "$entry" | head -n 1)
  other=quillmoor-${pair%%:*}
  other=$([[ $other == quillmoor-main ]] && echo quillmoor-item || echo quillmoor-main)
  [[ $exec_line == "$other %f" ]] || fail "$(basename "$entry"): action $action starts $exec_line, not $other"
done
defaults=$share/applications/mimeapps.list
expect_file "$defaults"
grep -qx "$type=quillmoor-main-editor.desktop;" "$defaults" 2>/dev/null ||
  fail "mimeapps.list does not make the main editor the default for $type"

# What a desktop reports for save states once the type is in its database.
# Without a desktop session xdg-mime asks mimetype(1), and under GNOME
# gio(1); both read the database. A save state under another name is known by
# its signature; a ".zst" Zstandard archive stays one.
samples=$work/samples
mkdir -p "$samples"
{ printf 'ZSNES Save State File V0.6\x1a\x3c'; head -c 4000 /dev/zero; } >"$samples/state.zst"
cp "$samples/state.zst" "$samples/state.zs1"
cp "$samples/state.zst" "$samples/Quillmoor state.zs9"
cp "$samples/state.zst" "$samples/renamed.bin"
{ printf '\x28\xb5\x2f\xfd\x04\x58\x01\x00\x00'; head -c 64 /dev/zero; } >"$samples/archive.zst"
# The other emulators' states by their names and by their signatures.
{ printf 'MSS\x01\x01\x02\x00'; head -c 64 /dev/zero; } >"$samples/slot_1.mss"
{ printf '\x00\x00\x22\x5a\x10\x00\x00\x00'; head -c 64 /dev/zero; } >"$samples/quick-renamed.bin"
{ printf 'BST1'; head -c 64 /dev/zero; } >"$samples/core-renamed.bin"
expected_type() {
  case $1 in
    archive.zst) echo application/zstd ;;
    slot_1.mss) echo application/x-mesen2-save-state ;;
    quick-renamed.bin | core-renamed.bin) echo application/x-bsnes-save-state ;;
    *) echo "$type" ;;
  esac
}

if ! have update-mime-database || ! have xdg-mime; then
  skip "update-mime-database or xdg-mime is missing (shared-mime-info, xdg-utils)"
else
  update-mime-database "$share/mime" >"$work/mime.log" 2>&1 || { cat "$work/mime.log"; fail "update-mime-database"; }
  query() {
    local desktop=$1 file=$2
    env -u DESKTOP_SESSION -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID -u XDG_CURRENT_DESKTOP \
      ${desktop:+XDG_CURRENT_DESKTOP=$desktop} \
      XDG_DATA_HOME="$work/data-home" XDG_DATA_DIRS="$share:/usr/local/share:/usr/share" \
      xdg-mime query filetype "$file" 2>/dev/null
  }
  checked=0
  for resolver in "mimetype:" "gio:GNOME"; do
    tool=${resolver%%:*}
    desktop=${resolver#*:}
    if ! have "$tool"; then
      skip "xdg-mime through $tool: $tool is missing"
      continue
    fi
    checked=1
    for sample in "$samples"/*; do
      name=$(basename "$sample")
      got=$(query "$desktop" "$sample")
      [[ $got == "$(expected_type "$name")" ]] ||
        fail "xdg-mime through $tool: $name is \"$got\", not $(expected_type "$name")"
    done
  done
  ((checked)) || skip "xdg-mime has neither mimetype (libfile-mimeinfo-perl) nor gio; file(1) does not read the MIME database"

  # The application a double-click starts, as a desktop other than GNOME and
  # KDE (xdg-utils' generic handler) and as an unnamed one find it: the main
  # editor, from the prefix's own mimeapps.list, with no user choices.
  mkdir -p "$work/config-home"
  for desktop in "" LXDE XFCE; do
    got=$(env -u DESKTOP_SESSION -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID -u XDG_CURRENT_DESKTOP \
      ${desktop:+XDG_CURRENT_DESKTOP=$desktop} PATH="$prefix/bin:$PATH" \
      XDG_CONFIG_HOME="$work/config-home" XDG_CONFIG_DIRS="$work/config-home" \
      XDG_DATA_HOME="$work/data-home" XDG_DATA_DIRS="$share:/usr/share" \
      xdg-mime query default "$type" 2>/dev/null)
    [[ $got == quillmoor-main-editor.desktop ]] ||
      fail "xdg-mime query default $type on ${desktop:-a generic} desktop answers \"$got\", not the main editor"
  done
fi

# The windows, started by their commands on a virtual display: their class is
# the desktop entry's StartupWMClass, and the main editor started through its
# link finds the item editor beside its resolved file (Editors > Item, F6).

# The id of the first window of class $1 on this display, waiting up to 30 s
# on a busy machine; with "shown", only once it is on the screen and can take
# the focus. (Qt also makes small helper windows with no class.)
find_window() {
  local id
  for _ in $(seq 300); do
    id=$(xwininfo -root -tree 2>/dev/null | grep -F "\" \"$1\")" | awk '{ print $1; exit }')
    if [[ -n $id ]] && { [[ ${2:-} != shown ]] || xwininfo -id "$id" 2>/dev/null | grep -q "IsViewable"; }; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  return 1
}
classes() { xwininfo -root -tree 2>/dev/null | sed -n 's/.*": (\(.*\)) .*/\1/p' | sort -u | tr '\n' ' '; }

check_windows() {
  if ! have Xvfb || ! have xwininfo || ! have xprop || ! have xdotool; then
    skip "the window check needs Xvfb, xwininfo, xprop and xdotool (xvfb, x11-utils, xdotool)"
    return
  fi
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  exec 3>&-
  for _ in $(seq 200); do [[ -s $work/display ]] && break; sleep 0.1; done
  local display
  display=$(head -n 1 "$work/display")
  if [[ -z $display ]]; then
    skip "the window check: Xvfb gave no display within 20 s"
    return
  fi
  export DISPLAY=:$display
  unset WAYLAND_DISPLAY
  # On a real display the X keyboard library reads strings past their end in
  # a way AddressSanitizer's strict string checks report; that code is not
  # ours, so a sanitizer build checks the window without them.
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}strict_string_checks=0"
  export QT_QPA_PLATFORM=xcb
  # The windows read and keep their places and recent files under the home:
  # one of this run's own, never the settings of whoever runs the check.
  export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"

  "$prefix/bin/quillmoor-main" >"$work/main.log" 2>&1 &
  pids+=($!)
  local window started pid
  if ! window=$(find_window "$main" shown); then
    fail "bin/quillmoor-main shows no window of class \"$main\" (the classes here: $(classes))"
    sed 's/^/  quillmoor-main: /' "$work/main.log"
    return
  fi
  xdotool windowfocus --sync "$window" key F6
  if ! started=$(find_window "$item"); then
    fail "F6 in the main editor started by bin/quillmoor-main shows no window of class \"$item\" (the classes here: $(classes))"
    return
  fi
  # Started apart from this script: ended by its process id.
  pid=$(xprop -id "$started" _NET_WM_PID | sed -n 's/.* = //p')
  [[ -n $pid ]] && pids+=("$pid")
}
check_windows

if ((failures > 0)); then
  echo "$failures failure(s)"
  exit 1
fi
echo "install checked"
