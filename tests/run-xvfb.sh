#!/usr/bin/env bash
# Runs a window test program on its own virtual X display (no window
# manager), with Qt's xcb platform.
export QT_QPA_PLATFORM=xcb
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
