/*
 * Gives a dialog and its direct children the fonts and pixel rectangles that a dialog template
 * yields at a given resolution. Apply sets the dialog font first, measures it to get the base
 * units, and converts the template's sizes with them. It also keeps the window's earlier font,
 * which Restore puts back.
 */
#include "ui/widgets/CDlgDpiLayout.h"

#include <QFontMetrics>
#include <QVariant>

#include "ui/logic/DlgTemplates.h"

namespace {

constexpr const char* kControlIdProperty = "dlgControlId";

}  // namespace

// Forgets the window without touching it: its previous font is lost here, so Restore has to come
// first if that font is still wanted.
void CDlgDpiLayout::Reset()
{
    m_templateId = 0;
    m_window = nullptr;
    m_dialogFont = QFont();
    m_controlFont = QFont();
    m_previousFont = QFont();
    m_units = {};
}

void CDlgDpiLayout::Apply(QWidget* window, int templateId, double dpi)
{
    const DlgTemplate* dialog = FindDlgTemplate(templateId);
    if (dialog == nullptr) {
        Restore();
        return;
    }
    Apply(window, *dialog, dpi);
}

void CDlgDpiLayout::Apply(QWidget* window, const DlgTemplate& dialog, double dpi)
{
    // A window still laid out gets its font back before the record of it is overwritten below.
    if (m_window) Restore();
    if (window == nullptr) return;
    m_templateId = dialog.id;
    m_window = window;

    const DlgTemplateFont font = DlgLayoutMath::TemplateFont(dialog);
    m_dialogFont = MakeFont(font, DlgLayoutMath::DialogFontHeight(font.pointSize, dpi));
    m_controlFont = MakeFont(font, DlgLayoutMath::ControlFontHeight(font.pointSize, dpi));
    // Has to be read before setFont, or Restore would bring back the dialog font.
    m_previousFont = window->font();
    window->setFont(m_dialogFont);

    const FontMetrics metrics = m_measure ? m_measure(m_dialogFont) : MeasureFont(m_dialogFont);
    m_units = DlgLayoutMath::BaseUnitsFor(metrics.extent52, metrics.height);
    const DlgLayoutMath::PixelRect client = DlgLayoutMath::ToPixels(m_units, 0, 0, dialog.cx, dialog.cy);
    window->resize(client.width, client.height);

    const QList<QWidget*> children = window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    qsizetype next = 0;
    for (const DlgItemTemplate& item : dialog.items) {
        qsizetype found = -1;
        for (qsizetype i = next; i < children.size(); ++i) {
            if (ControlId(children[i]) == item.id) {
                found = i;
                break;
            }
        }
        // With items 1, 2, 3 and children 1, 3, 2, item 2 matches the last child, so nothing is
        // left to search for item 3 and the pass ends.
        if (found < 0) break;
        const DlgLayoutMath::PixelRect r = DlgLayoutMath::ToPixels(m_units, item.x, item.y, item.cx, item.cy);
        children[found]->setGeometry(r.x, r.y, r.width, r.height);
        children[found]->setFont(m_controlFont);
        next = found + 1;
    }
}

void CDlgDpiLayout::Restore()
{
    // The QPointer is also null once the window has been destroyed; there is then no font to give
    // back.
    if (!m_window) {
        m_window = nullptr;
        return;
    }
    m_window->setFont(m_previousFont);
    m_window = nullptr;
    // The control font, units and template id stay, so ControlFont still answers after a restore.
    m_dialogFont = QFont();
    m_previousFont = QFont();
}

QFont CDlgDpiLayout::MakeFont(const DlgTemplateFont& font, int height)
{
    const QString face = QString::fromUtf8(font.typeface);
    QFont out(face.compare(QLatin1String("Microsoft Sans Serif"), Qt::CaseInsensitive) == 0
                  ? QStringLiteral("Liberation Sans")
                  : face);
    // Height -13 gives 13 pixels; 0 becomes 1 because a pixel size must be positive.
    out.setPixelSize(height < 0 ? -height : (height > 0 ? height : 1));
    // QFont takes weights from 1 to 1000, so larger values are capped and zero or less means
    // normal, 400.
    out.setWeight(static_cast<QFont::Weight>(font.weight <= 0 ? 400 : (font.weight > 1000 ? 1000 : font.weight)));
    out.setItalic(font.italic);
    out.setUnderline(false);
    out.setStrikeOut(false);
    return out;
}

CDlgDpiLayout::FontMetrics CDlgDpiLayout::MeasureFont(const QFont& font)
{
    const QFontMetrics fm(font);
    return FontMetrics{fm.horizontalAdvance(QLatin1String(DlgLayoutMath::kBaseUnitLetters)), fm.height()};
}

void CDlgDpiLayout::SetControlId(QWidget* control, int id) { control->setProperty(kControlIdProperty, id); }

int CDlgDpiLayout::ControlId(const QWidget* control)
{
    const QVariant id = control->property(kControlIdProperty);
    return id.isValid() ? id.toInt() : kNoControlId;
}
