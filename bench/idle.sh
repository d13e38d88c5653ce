#!/usr/bin/env bash
# usage: bench/idle.sh <app> [seconds] [width height]
# Starts the application under its own Xvfb with fresh XDG folders (never the real home), lets it
# settle for 15 s, then counts the context switches (voluntary + involuntary) and CPU ticks of
# every thread over <seconds> (default 20). With a size, the editor opens at that size. With
# RIG_IDLE_ARTWORK naming a graphics archive (e.g. build/test/resources/newgfx.dat), the panels
# show that artwork (knobs and all) instead of the plain fallback.
set -euo pipefail
APP=$1; SECS=${2:-20}; W=${3:-}; H=${4:-}
T=$(mktemp -d)
export XDG_CONFIG_HOME=$T/config XDG_DATA_HOME=$T/data HOME=$T/home
mkdir -p "$XDG_CONFIG_HOME/Rigmora" "$XDG_DATA_HOME" "$HOME"
if [ -n "${RIG_IDLE_ARTWORK:-}" ]; then
  mkdir -p "$XDG_DATA_HOME/Korvane/RigmoraData"
  cp "$RIG_IDLE_ARTWORK" "$XDG_DATA_HOME/Korvane/RigmoraData/newgfx.dat"
fi
export ASAN_OPTIONS="detect_leaks=0"
if [ -n "$W" ]; then
  # settings.ini is a binary juce::ValueTree: type "settings", int properties width and height.
  int32() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))\\x00\\x00"; }
  { printf 'settings\0\x01\x02'
    printf 'width\0\x01\x05\x01'; int32 "$W"
    printf 'height\0\x01\x05\x01'; int32 "$H"
    printf '\x01\x00'; } > "$XDG_CONFIG_HOME/Rigmora/settings.ini"
fi
exec 3< <(Xvfb -displayfd 1 -screen 0 1920x1200x24 2>/dev/null)
XP=$!
read -r DISP <&3
export DISPLAY=:$DISP
"$APP" > "$T/app.log" 2>&1 & P=$!
cleanup() { kill "$P" 2>/dev/null || true; sleep 1; kill -9 "$P" 2>/dev/null || true; kill "$XP" 2>/dev/null || true; rm -rf "$T"; }
trap cleanup EXIT
sleep 15
if ! kill -0 "$P" 2>/dev/null; then echo "the application ended early:"; tail -30 "$T/app.log"; exit 1; fi
xwininfo -root -children 2>/dev/null | grep -o '[0-9]\+x[0-9]\++[0-9]\++[0-9]\+' | sort -u | grep -v '^1x1' | head -3 | sed 's/^/window /' || true
snap() { for t in /proc/$P/task/*; do
  n=$(tr ' ' '_' < "$t/comm")
  v=$(awk '/^voluntary_ctxt_switches/{print $2}' "$t/status"); nv=$(awk '/^nonvoluntary_ctxt_switches/{print $2}' "$t/status")
  c=$(awk '{print $14+$15}' "$t/stat"); echo "$(basename "$t") $n $v $nv $c"; done; }
snap > "$T/a"; sleep "$SECS"; snap > "$T/b"
join <(sort "$T/a") <(sort "$T/b") | awk -v s="$SECS" -v hz="$(getconf CLK_TCK)" '
  { w = ($7 - $3 + $8 - $4) / s; c = $9 - $5; tw += w; tc += c
    if (w > 0 || c > 0) printf "%-8s %-16s %7.1f wake/s %5d ticks\n", $1, $2, w, c }
  END { printf "TOTAL %.1f wake/s, cpu %.2f%% of a core\n", tw, 100 * tc / hz / s }'
