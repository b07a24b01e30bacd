#!/bin/sh
# Runs a test program on the X display that xvfb-run opened, with a window manager (openbox) that
# frames and places the program's windows as a desktop does. Without openbox the program runs on
# the bare display.
if command -v openbox >/dev/null 2>&1; then
  openbox --sm-disable >/dev/null 2>&1 &
  wm=$!
  trap 'kill $wm 2>/dev/null' EXIT
fi
"$@"
