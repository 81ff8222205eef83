// A QMessageBox that opens centred over the window it speaks for (its
// parent's window; the screen's centre when it has none or that window is
// not on the screen yet), kept on that window's screen. Qt's own placement
// leaves room for a window manager's frame it guesses at (a box then stands
// 40 pixels high on a bare display), and reads the parent's place from its
// native window, which a window manager may hold at the corner of the frame
// of a frameless window until QtWindowPlaceSync has it again; this box takes
// the parent's place as the widget has it. UI thread; the parent is not
// owned.
#pragma once

#include <QMessageBox>

class CentredMessageBox : public QMessageBox {
    Q_OBJECT
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override;
};
