#!/usr/bin/env bash
# Runs a command on a private Xvfb with a window manager (openbox): windows get title bars and
# borders, and maximising and the desktop's work area behave as on a teacher's desktop.
set -euo pipefail
if [ -z "${LUMORA_WM_DISPLAY:-}" ]; then
  exec env -u DISPLAY LUMORA_WM_DISPLAY=1 "$(dirname "$0")/with-display.sh" "$0" "$@"
fi
# Its own settings, so that no one's desktop settings change the test: title bars and borders of
# the usual theme, the focus given to new windows, no key taken from the program.
config=$(mktemp)
cat >"$config" <<'XML'
<?xml version="1.0"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <theme><name>Clearlooks</name><titleLayout>NLIMC</titleLayout></theme>
  <keyboard></keyboard>
  <mouse></mouse>
</openbox_config>
XML
openbox --sm-disable --config-file "$config" >/dev/null 2>&1 &
wm_pid=$!
trap 'kill "$wm_pid" 2>/dev/null || true; rm -f "$config"' EXIT
# The manager marks the root window once it manages windows; the bound only ends a start that
# went wrong.
for _ in $(seq 1 1200); do
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id #"; then
    break
  fi
  if ! kill -0 "$wm_pid" 2>/dev/null; then
    echo "openbox did not start" >&2
    exit 1
  fi
  sleep 0.05
done
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id #"; then
  echo "openbox did not take the display" >&2
  exit 1
fi
status=0
"$@" || status=$?
exit "$status"
