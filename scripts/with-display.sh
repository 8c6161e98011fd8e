#!/usr/bin/env bash
# Runs a command with an X display: the current one, or a private Xvfb (1920x1080x24, or the
# size LUMORA_SCREEN names, as 1024x768).
# Xvfb picks its own free display number (-displayfd), so parallel runs never race for one,
# which `xvfb-run -a` can do. -noreset: by default the server resets whenever its last client
# leaves, and a test program that connects during that reset fails to open the display.
set -euo pipefail
if [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 "${LUMORA_SCREEN:-1920x1080}x24" -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -f "$fifo"' EXIT
read -r number <"$fifo"
export DISPLAY=":$number"
status=0
"$@" || status=$?
exit "$status"
