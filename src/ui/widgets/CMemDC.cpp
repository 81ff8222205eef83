// The work image of one paint; see CMemDC.h.
#include "ui/widgets/CMemDC.h"

#include <QPalette>
#include <QWidget>

#include "ui/widgets/GdiDraw.h"
#include "ui/widgets/SkinBackgroundSource.h"

CMemDC::CMemDC(QImage& target, const QWidget* owner, const QRect& rect, bool copy)
    : m_target(target), m_rect(rect.isNull() ? target.rect() : rect)
{
    m_work = QImage(m_rect.size(), QImage::Format_RGB32);
    // An empty rectangle or a failed allocation gives a null image, which the destructor skips, so
    // the target keeps its pixels.
    if (m_work.isNull()) return;
    if (copy) {
        velkor::PaintParentBackground(owner, m_work, m_rect.topLeft());
    } else {
        m_work.fill(owner ? owner->palette().color(QPalette::Window) : QColor(Qt::black));
    }
}

CMemDC::~CMemDC()
{
    // What the caller draws reaches the target only here, so the target must be read after the
    // scope ends.
    if (!m_work.isNull()) velkor::gdi::BlitCopy(m_target, m_rect.topLeft(), m_work, m_work.rect());
}
