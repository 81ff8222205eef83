// The walk up the widget tree for the skin under a child; see
// SkinBackgroundSource.h.
#include "ui/widgets/SkinBackgroundSource.h"

#include <QPalette>
#include <QWidget>

namespace velkor {

// Fills the buffer from the nearest ancestor able to paint its background, or with one flat
// palette colour when the walk finds none.
void PaintParentBackground(const QWidget* child, QImage& buffer, QPoint offset)
{
    if (buffer.isNull()) return;
    QPainter painter(&buffer);
    const QWidget* parent = child ? child->parentWidget() : nullptr;
    // The top-level window is still tested; the walk ends after it, so an owner window beyond is
    // not asked.
    for (const QWidget* w = parent; w != nullptr; w = w->isWindow() ? nullptr : w->parentWidget()) {
        const auto* source = dynamic_cast<const SkinBackgroundSource*>(w);
        if (source == nullptr) continue;
        // A child at (30, 10) directly in w with offset (5, 0) gives origin (35, 10).
        const QPoint origin = child->mapTo(w, offset);
        source->PaintSkinBackground(painter, QRect(origin, buffer.size()));
        return;
    }
    // A null child leaves no palette to ask, hence black.
    const QWidget* colourFrom = parent ? parent : child;
    painter.fillRect(buffer.rect(), colourFrom ? colourFrom->palette().color(QPalette::Window) : QColor(Qt::black));
}

}  // namespace velkor
