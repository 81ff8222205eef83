#!/usr/bin/env bash
# Runs a window test program on its own virtual X display (no window
# manager), with Qt's xcb platform; the screen is 1280 x 1024 unless
# VELKOR_XVFB_SCREEN gives another (as "1024x768x24"). With VELKOR_XFT_DPI
# the display's resources say that Xft.dpi before the program starts, as a
# desktop of a high-density screen has it (Qt scales its windows by it over
# 96: 192 is twice). The server then keeps its resources when the last
# client leaves (-noreset), so that they outlast xrdb.
export QT_QPA_PLATFORM=xcb
if [ -n "${VELKOR_XFT_DPI:-}" ]; then
  exec xvfb-run -a -s "-screen 0 ${VELKOR_XVFB_SCREEN:-1280x1024x24} -noreset" \
    bash -c 'echo "Xft.dpi: ${VELKOR_XFT_DPI}" | xrdb -nocpp -merge && exec "$@"' run-xvfb "$@"
fi
exec xvfb-run -a -s "-screen 0 ${VELKOR_XVFB_SCREEN:-1280x1024x24}" "$@"
