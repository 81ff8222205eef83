/*
 * Builds a small fixed-size window whose three slider positions are the owner's colour settings.
 * The constructor creates the controls, takes the positions from the owner and applies them once.
 * From then on the sliders' posted messages arrive in event(), which leads to Apply; that hands
 * all three positions to the owner, asks for a redraw and stores them. The reset button takes the
 * same path. Without an owner the sliders still move, but nothing is applied or stored.
 */
#include "ui/widgets/CColorAdjustDlg.h"

#include <QLabel>
#include <QPalette>
#include <QPushButton>

#include "common/UiText.h"
#include "ui/widgets/CBitmapSlider.h"
#include "ui/widgets/CDlgDpiLayout.h"
#include "ui/widgets/CLmSkinButton.h"
#include "ui/logic/ColorAdjustOwner.h"
#include "ui/widgets/ControlTextFit.h"
#include "ui/widgets/WindowMessageEvent.h"

namespace {

struct SliderSpec {
    int id;
    int minimum;
    int maximum;
    int y;
};
// The order of the rows matters: row i belongs to sliders[i] in the constructor and to
// m_labels[i].
constexpr SliderSpec kSliders[3] = {{IDC_SLIDER_BRIGHTNESS, -100, 100, 18},
                                    {IDC_SLIDER_CONTRAST, -80, 100, 52},
                                    {IDC_SLIDER_SATURATION, -100, 100, 86}};

}  // namespace

CColorAdjustDlg::CColorAdjustDlg(ColorAdjustOwner* owner, QWidget* parent) : QDialog(parent), m_owner(owner)
{
    setFixedSize(kWidth, kHeight);
    // The control font of the program's dialogs (8-point "Microsoft Sans
    // Serif" at 96 dpi).
    setFont(CDlgDpiLayout::MakeFont(DlgTemplateFont{}, -12));
    // White text on black, for the window and its controls.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, Qt::white);
    pal.setColor(QPalette::Text, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    CBitmapSlider** sliders[3] = {&m_brightness, &m_contrast, &m_saturation};
    for (int i = 0; i < 3; ++i) {
        const SliderSpec& spec = kSliders[i];
        CBitmapSlider* s = new CBitmapSlider(this, spec.id);
        // The channel resizes the slider, so it has to be loaded before width() places anything. A
        // slider 100 pixels wide goes to x = 190 - 100 - 10 = 80, and its label gets 190 - 100 -
        // 22 = 68 pixels from x = 10, ending 2 pixels short of it.
        s->SetBitmapChannel(190, 191, true, 0xFF000000u, 0, 0);
        s->SetBitmapThumb(192, 194, false);
        s->SetDrawFocusRect(false);
        s->SetRange(spec.minimum, spec.maximum);
        s->SetMargin(0, 0, 0, 0);
        s->SetPageSize(25);
        s->move(kWidth - s->width() - 10, spec.y);
        *sliders[i] = s;
        // Beside its slider; a long translation takes two lines.
        QLabel* label = new QLabel(this);
        label->setPalette(pal);
        label->setWordWrap(true);
        label->setGeometry(10, spec.y - 8, kWidth - s->width() - 22, 30);
        m_labels[i] = label;
    }
    m_reset = new CLmSkinButton(this);
    m_reset->SetSkin(274, 0, 0, 0, 0);
    m_reset->move(10, 120);
    m_labels[3] = new QLabel(this);
    m_labels[3]->setPalette(pal);
    m_labels[3]->setGeometry(10 + m_reset->width() + 8, 122, 90, 20);
    connect(m_reset, &QAbstractButton::clicked, this, &CColorAdjustDlg::OnReset);
    // The cancel button stays hidden: Esc and the close box cancel.
    m_cancel = new QPushButton(this);
    m_cancel->hide();
    connect(m_cancel, &QPushButton::clicked, this, &CColorAdjustDlg::reject);

    SetTexts();
    int b = 0, c = 0, s = 0;
    if (m_owner) m_owner->GetColorAdjust(&b, &c, &s);
    m_brightness->SetPos(b);
    m_contrast->SetPos(c);
    m_saturation->SetPos(s);
    if (m_owner) {
        // The positions are read back from the sliders because SetPos clamps them: a contrast of
        // -90 from the owner is applied as -80.
        m_owner->SetColorAdjust(m_brightness->GetPos(), m_contrast->GetPos(), m_saturation->GetPos());
        m_owner->RedrawVideo();
    }
    update();
}

void CColorAdjustDlg::SetTexts()
{
    setWindowTitle(QString::fromStdString(LoadUiString(159)));
    // In the order of m_labels, the reset label last; all four labels must exist before this runs.
    const int texts[4] = {180, 181, 182, 160};
    for (int i = 0; i < 4; ++i) {
        m_labels[i]->setText(QString::fromStdString(LoadUiString(texts[i])));
        // The labels' rooms are fixed: a longer translation gets a narrower
        // or smaller window font.
        ControlTextFit::Fit(m_labels[i], font());
    }
}

CBitmapSlider* CColorAdjustDlg::Slider(int id) const
{
    switch (id) {
    case IDC_SLIDER_BRIGHTNESS:
        return m_brightness;
    case IDC_SLIDER_CONTRAST:
        return m_contrast;
    case IDC_SLIDER_SATURATION:
        return m_saturation;
    default:
        return nullptr;
    }
}

QLabel* CColorAdjustDlg::Label(int id) const
{
    // The label ids must stay consecutive, as they index the array: 1148 - 1146 = 2 is the
    // saturation label.
    return id >= IDC_LABEL_BRIGHTNESS && id <= IDC_LABEL_RESET ? m_labels[id - IDC_LABEL_BRIGHTNESS] : nullptr;
}

void CColorAdjustDlg::Store()
{
    if (m_owner) m_owner->StoreColorAdjust(m_brightness->GetPos(), m_contrast->GetPos(), m_saturation->GetPos());
}

void CColorAdjustDlg::Apply()
{
    if (m_owner) {
        m_owner->SetColorAdjust(m_brightness->GetPos(), m_contrast->GetPos(), m_saturation->GetPos());
        m_owner->RedrawVideo();
    }
    Store();
    update();
}

void CColorAdjustDlg::OnReset()
{
    // SetPos sends no message, so Apply is called once, after all three stand at zero.
    m_brightness->SetPos(0);
    m_contrast->SetPos(0);
    m_saturation->SetPos(0);
    Apply();
}

bool CColorAdjustDlg::event(QEvent* event)
{
    if (event->type() == WindowMessageEvent::TypeOf(WM_SLIDER_MOVING) ||
        event->type() == WindowMessageEvent::TypeOf(WM_SLIDER_MOVED)) {
        const auto* m = static_cast<WindowMessageEvent*>(event);
        // The message only tells which slider moved; Apply reads the current positions, so a
        // report that waited in the queue still applies the newest ones. A report with an unknown
        // id is consumed without effect.
        if (Slider(int(m->WParam()))) Apply();
        return true;
    }
    return QDialog::event(event);
}

void CColorAdjustDlg::reject()
{
    Store();
    QDialog::reject();
}
