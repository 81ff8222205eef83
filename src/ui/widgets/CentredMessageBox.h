// A QMessageBox that opens centred over the window it speaks for (its
// parent's window; the screen's centre when it has none or that window is
// not on the screen yet), kept on that window's screen. Qt's own placement
// leaves room for a window manager's frame it guesses at (a box then stands
// 40 pixels high on a bare display), and reads the parent's place from its
// native window, which a window manager may hold at the corner of the frame
// of a frameless window until QtWindowPlaceSync has it again. Qt's copy of
// the place can also be behind the X server: a dialog the manager has just
// framed may be held where it stood in the frame's first place, the frame's
// width off (under metacity a box then stood 26 pixels right of its dialog
// and 44 below). This box takes the parent's place as the X server has it
// (QtXWindowFrame), and as the widget has it where there is no X server.
// UI thread; the parent is not owned.
#pragma once

#include <QMessageBox>

class CentredMessageBox : public QMessageBox {
    Q_OBJECT
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override;
};
