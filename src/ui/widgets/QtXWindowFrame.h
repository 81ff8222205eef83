// Where the X server has a top-level window with its window manager's
// frame, asked of the server itself. Qt keeps its own copy of a window's
// place from the server's events, and that copy can be behind the server:
// an event not handled yet, or a place Qt asked for while the manager was
// putting the window into its frame and had not yet moved the frame (Qt
// then holds the window where it stood inside the frame's first place,
// until the next move). A window placed from Qt's copy then opens off the
// one it belongs to. Plain functions over a QWidget they do not own; UI
// thread only.
#pragma once

#include <QRect>

class QWidget;

class QtXWindowFrame {
public:
    // The window's rectangle with the frame its manager announces for it
    // (_NET_FRAME_EXTENTS; none before it is framed, or on a bare
    // display), in Qt's pixels; an invalid rectangle when the application
    // does not run on X or the window has no native window.
    static QRect FrameOnServer(const QWidget* window);
};
