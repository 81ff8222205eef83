#!/usr/bin/env bash
# Runs a window test program on its own virtual X display (no window
# manager), with Qt's xcb platform; the screen is 1280 x 1024 unless
# VELKOR_XVFB_SCREEN gives another (as "1024x768x24").
export QT_QPA_PLATFORM=xcb
exec xvfb-run -a -s "-screen 0 ${VELKOR_XVFB_SCREEN:-1280x1024x24}" "$@"
