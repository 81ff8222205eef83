// Off-screen painting for a widget: a work image for a rectangle of the
// widget's buffer, which starts as what the parent shows under that
// rectangle (the copy flag: a transparent control) or as the widget's
// background colour, and is copied back to the same place of the buffer
// when the CMemDC goes out of scope. Nothing is read from the screen.
//
// UI thread; lives on the stack of one paint. The target image and the
// widget must outlive it.
#pragma once

#include <QImage>
#include <QRect>

class QWidget;

class CMemDC {
public:
    // `rect` is in the target's (the widget's) coordinates; a null rect
    // means the whole target.
    CMemDC(QImage& target, const QWidget* owner, const QRect& rect = QRect(), bool copy = false);
    ~CMemDC();
    CMemDC(const CMemDC&) = delete;
    CMemDC& operator=(const CMemDC&) = delete;

    QImage& Image() { return m_work; }
    const QRect& Rect() const { return m_rect; }

private:
    QImage& m_target;
    QRect m_rect;
    QImage m_work;
};
