// The GPS value texts painted on the main window.
#include "app/windows/QtGpsInfoLabels.h"

#include <QPainter>

#include "app/logic/MainPanels.h"
#include "ui/widgets/GdiDraw.h"

QtGpsInfoLabels::QtGpsInfoLabels(QWidget* window, const MainPanels& panels) : QWidget(window), m_panels(panels)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    // The texts sit in the band above the view, left of the compass.
    setGeometry(0, 0, 656, 38);
    lower();
}

QFont QtGpsInfoLabels::AreaFont()
{
    // Arial at 8 points on a 96-dpi screen; Liberation Sans has its widths.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);
    font.setWeight(QFont::Normal);
    return font;
}

void QtGpsInfoLabels::paintEvent(QPaintEvent*)
{
    if (!m_panels.PaintsGpsInfo()) return;
    QPainter painter(this);
    painter.setFont(AreaFont());
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(Qt::black);
    const QFontMetrics metrics(painter.font());
    for (int i = 0; i < 3; ++i) {
        const DlgTextLabel& label = m_panels.GpsLabel(i);
        if (!label.IsVisible()) continue;
        painter.setPen(QColor::fromRgb(velkor::gdi::ColorRefToRgb(label.TextColor())));
        const LayoutRect& r = label.Rect();
        painter.drawText(QPoint(r.left, r.top + metrics.ascent()), QString::fromStdString(label.Text()));
    }
}
