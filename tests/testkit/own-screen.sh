#!/usr/bin/env bash
# Runs a command on an X server of its own (Xvfb, screen RIG_OWN_SCREEN, default 1280x800x24): a
# GUI test gets the screen it was written for (1920x1080 for windows at the screen's edges), and no
# other test's windows lie over its own or take their pointer or keyboard focus.
set -euo pipefail
fifo="$(mktemp -u)"
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 "${RIG_OWN_SCREEN:-1280x800x24}" -nolisten tcp 3>"$fifo" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null || true; rm -f "$fifo"' EXIT
if ! read -r number <"$fifo"; then
  echo "own-screen.sh: Xvfb did not start" >&2
  exit 1
fi
status=0
DISPLAY=":$number" "$@" || status=$?
exit "$status"
