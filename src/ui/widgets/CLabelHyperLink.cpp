// Click handling and painting of the link label; see CLabelHyperLink.h.
#include "ui/widgets/CLabelHyperLink.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>

// Shows a text and opens the stored link when a left press and its release both land on the label.
// The press sets m_pressed, the release reads and clears it, and OpenLink then parses the link and
// hands it to the opener. The constructor installs the desktop opener, so m_opener can be called
// from the first click on.
CLabelHyperLink::CLabelHyperLink(QWidget* parent) : QWidget(parent)
{
    SetOpener(nullptr);
    setCursor(Qt::PointingHandCursor);
}

void CLabelHyperLink::SetWindowText(const QString& text)
{
    m_text = text;
    update();
}

void CLabelHyperLink::SetOpener(Opener opener)
{
    // Calling an empty std::function throws, so a null opener is replaced here and OpenLink needs
    // no test of its own.
    m_opener = opener ? std::move(opener) : Opener([](const QUrl& url) { return QDesktopServices::openUrl(url); });
}

void CLabelHyperLink::OpenLink()
{
    if (m_link.trimmed().isEmpty()) return;
    const QUrl url = QUrl::fromUserInput(m_link.trimmed());
    if (url.isValid()) m_opener(url);
}

void CLabelHyperLink::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    p.setPen(Qt::black);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_text);
}

void CLabelHyperLink::mousePressEvent(QMouseEvent* e)
{
    m_pressed = e->button() == Qt::LeftButton;
    e->accept();
}

void CLabelHyperLink::mouseDoubleClickEvent(QMouseEvent* e)
{
    // The second press of a double click is no new click.
    m_pressed = false;
    e->accept();
}

void CLabelHyperLink::mouseReleaseEvent(QMouseEvent* e)
{
    e->accept();
    const bool click = m_pressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    // Cleared before the link opens, so nothing that runs inside the opener finds the press still
    // armed.
    m_pressed = false;
    if (click) OpenLink();
}
