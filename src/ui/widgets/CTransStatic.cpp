// Painting of the transparent static; see CTransStatic.h.
#include "ui/widgets/CTransStatic.h"

#include <QPainter>

#include "ui/widgets/GdiDraw.h"
#include "ui/widgets/SkinArt.h"
#include "ui/widgets/SkinBackgroundSource.h"

CTransStatic::CTransStatic(QWidget* parent) : QWidget(parent), m_textColor(qRgb(0, 0, 0))
{
    // Qt then leaves out its own background fill; paintEvent covers the whole widget with its
    // image.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CTransStatic::SetTextColor(uint32_t colorRef)
{
    m_textColor = velkor::gdi::ColorRefToRgb(colorRef);
    update();
}

void CTransStatic::SetBitmap(const QImage& bitmap)
{
    // RGB32 drops any alpha, so transparency comes from the colour key in paintEvent alone.
    m_bitmap = bitmap.isNull() ? QImage() : bitmap.convertToFormat(QImage::Format_RGB32);
    update();
}

bool CTransStatic::SetBitmapId(unsigned id)
{
    const QImage image = velkor::skin::LoadSkinBitmap(id);
    // An unknown id leaves the present bitmap or text showing.
    if (image.isNull()) return false;
    SetBitmap(image);
    return true;
}

void CTransStatic::SetWindowText(const QString& text)
{
    m_text = text;
    if (isVisible()) repaint();
}

QSize CTransStatic::sizeHint() const
{
    // The bitmap goes before the text, as in paintEvent. The text is measured unwrapped, while
    // painting wraps it at the widget's width.
    if (!m_bitmap.isNull()) return m_bitmap.size();
    return fontMetrics().size(0, m_text);
}

void CTransStatic::paintEvent(QPaintEvent*)
{
    QImage dc(size(), QImage::Format_RGB32);
    if (dc.isNull()) return;
    velkor::PaintParentBackground(this, dc);
    if (!m_bitmap.isNull()) {
        // In 0x00BBGGRR order 0x0000FF is red, not blue. The bitmap is placed unscaled at the top
        // left.
        velkor::gdi::KeyedCopy(dc, QPoint(0, 0), m_bitmap, m_bitmap.rect(), velkor::gdi::ColorRefToRgb(0x0000FF));
    } else if (!m_text.isEmpty()) {
        QPainter p(&dc);
        p.setFont(font());
        p.setPen(QColor::fromRgb(m_textColor));
        p.drawText(dc.rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_text);
    }
    QPainter(this).drawImage(0, 0, dc);
}
