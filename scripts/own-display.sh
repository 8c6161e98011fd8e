#!/usr/bin/env bash
# Runs a command on a private Xvfb of its own, even when a display is set: window tests read the
# keyboard focus, which another test process on a shared display could take away.
exec env -u DISPLAY "$(dirname "$0")/with-display.sh" "$@"
