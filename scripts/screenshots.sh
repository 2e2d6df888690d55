#!/usr/bin/env bash
# Starts both editors on a virtual display with the same save state open and
# writes their windows into docs/screenshots/ (main-editor.png,
# item-editor.png), the pictures the README and the AppStream metadata show.
# Run it after changing a window, and look at the pictures before committing
# them. Needs Xvfb, xwininfo (installed with the build's dependencies), xwd
# and the netpbm converters (installed here when missing).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$root/docs/screenshots"
"$root/scripts/install-dependencies.sh"
shot_packages=(x11-apps netpbm)
missing=()
for package in "${shot_packages[@]}"; do dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package"); done
if ((${#missing[@]} > 0)); then
  sudo_cmd=(); if ((EUID != 0)); then sudo_cmd=(sudo); fi
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
"$root/scripts/build-programs.sh" >/dev/null
bin="$root/build-run/bin"

work=$(mktemp -d)
pids=()
cleanup() {
  local index
  for ((index = ${#pids[@]} - 1; index >= 0; index--)); do kill "${pids[index]}" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
# The programs' settings (recent files) and backups stay in the temporary
# folder, not in the user's own.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME"

# The save state: the container's signature and zeros, then a party filled in
# through quillmoor-state, as a player's file would hold it.
game="$work/Quillmoor.zst"
{ printf 'ZSNES Save State File V0.6\x1a\x3c'; head -c $((266879 - 28)) /dev/zero; } >"$game"
state() { "$bin/quillmoor-state" set "$game" --no-backup "$@" >/dev/null; }
state --character 1 name=Aria level=24 hp=310 max-hp=340 present-hp=310 mp=88 max-mp=96 present-mp=88 \
  strength=61 intelligence=48 agility=55 constitution=52 guts=40 stamina=700 evade=35 skill-points=120 \
  experience=48210 status=normal "weapon=long sword" "body=studded leather" "head=silver circlet" \
  "legs=riding boots" "shield=mirror shield" "accessory 1=signet ring" originality=yes rhythmic-sense=yes \
  pitch-sense=yes tech1=yes tech2=yes tech3=yes tech5=yes tech8=yes tech13=yes
state --character 2 name=Brom level=21 hp=280 max-hp=280 present-hp=280
state --character 3 name=Cael level=19 hp=190 max-hp=220 present-hp=190
state --party fol=18450 encounters=212
slot=1
for pair in "antidote vial:12" "frost flask:5" "ironhide potion:9" "fresh bread:20" "mushroom soup:7" \
  "moonpetal essence:3" "rusty key:1" "ferry token:2" "silk thread:14" "copper ring:1" "sun medallion:1" \
  "jewelcraft treatise:1" "cutlass:1" "glaive:1" "steel plate:1" "mithril helm:1"; do
  state --slot "$slot" "item=${pair%%:*}" "qty=${pair#*:}"
  slot=$((slot + 1))
done

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 200); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || { echo "Xvfb gave no display" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")" QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

# The id of the shown window titled $1 (a program's main window names the
# open file, its message boxes their title), waiting up to 30 s.
shown_window() {
  local id
  for _ in $(seq 300); do
    id=$(xwininfo -root -tree 2>/dev/null | grep -F "\"$1\": (" | awk '{ print $1; exit }')
    if [[ -n $id ]] && xwininfo -id "$id" 2>/dev/null | grep -q IsViewable; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

mkdir -p "$out"
for pair in "main-editor:Quillmoor Save State Editor - Main" "item-editor:Quillmoor Save State Editor - Item"; do
  name=${pair%%:*}
  program=${pair#*:}
  "$bin/$program" "$game" >"$work/$name.log" 2>&1 &
  pids+=($!)
  # The open reports itself in a message box over the window: Return closes it.
  if ! message=$(shown_window Success); then
    cat "$work/$name.log" >&2
    echo "$program reported no open of $game" >&2
    exit 1
  fi
  xdotool windowfocus --sync "$message" key Return
  window=$(shown_window "$program - $(basename "$game")")
  for _ in $(seq 50); do xwininfo -root -tree | grep -qF '"Success": (' || break; sleep 0.1; done
  sleep 1  # the window repaints where the message box was
  xwd -silent -id "$window" | xwdtopnm 2>/dev/null | pnmtopng -compression 9 >"$out/$name.png"
  kill "${pids[-1]}"
  unset 'pids[-1]'
  echo "$out/$name.png"
done
