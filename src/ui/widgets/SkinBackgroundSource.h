// What a skinned window shows under its children. Window pixels are never
// read back from the screen: a widget that looks transparent (a keyed
// picture, a transparent slider channel, a masked button frame, a text
// label over the skin) asks the nearest ancestor that is a
// SkinBackgroundSource to paint its background for the widget's rectangle
// into the widget's own buffer. Without such an ancestor the parent's
// window colour is used.
//
// UI thread only. The source is owned by the widget tree; the helper keeps
// no pointer.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>

class QWidget;

namespace velkor {

class SkinBackgroundSource {
public:
    virtual ~SkinBackgroundSource() = default;
    // Paints the part `area` (in this source's widget coordinates) of the
    // background into `painter`, the top-left of `area` at (0, 0).
    virtual void PaintSkinBackground(QPainter& painter, const QRect& area) const = 0;
};

// Fills `buffer` with what the ancestors of `child` show under the
// rectangle that starts at `offset` in the child's coordinates and has the
// buffer's size.
void PaintParentBackground(const QWidget* child, QImage& buffer, QPoint offset = QPoint(0, 0));

}  // namespace velkor
