// The About box.
#include "app/windows/CAboutDlg.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "common/UiText.h"
#include "ui/widgets/CDlgDpiLayout.h"
#include "ui/logic/DlgTemplate.h"
#include "ui/widgets/SkinArt.h"

namespace {

using namespace DlgStyle;

// Creates the box's controls in code and has CDlgDpiLayout arrange them from a dialog template
// when the box is first shown. The constructor makes and fills the widgets; setVisible then runs
// OnInitDialog once, before the base class shows the window. Ids tie the two halves together, so a
// template item and the widget made for it must carry the same one.
constexpr uint32_t kControl = kChild | kVisible;
constexpr int kTitleText = 411;
constexpr int kOkText = 128;
constexpr unsigned kIconId = 133;

// In creation order.
constexpr DlgItemTemplate kItems[] = {
    {CAboutDlg::kIcon, "Static", 11, 17, 20, 20, kControl, "", 0},
    {CAboutDlg::kVersion, "Static", 40, 10, 119, 8, kControl, "", 0},
    {CAboutDlg::kEdition, "Static", 40, 25, 172, 8, kControl, "", 0},
    {CAboutDlg::kOk, "Button", 178, 7, 50, 15, kControl | kTabStop | kButtonDefault, "OK", kOkText},
    {CAboutDlg::kLink, "Static", 40, 40, 119, 8, kControl, "", 0},
    {CAboutDlg::kBitmap, "Static", 207, 35, 21, 13, kControl, "", 0},
};

// The caption here is only the template's; SetVersionTexts sets the window title from text 411.
const DlgTemplate kAboutTemplate{
    CAboutDlg::IDD,
    "About",
    kPopup | kCaption | kSysMenu | kModalFrame | kSetFont,
    0,
    0,
    0,
    235,
    55,
    DlgTemplateFont{9, 400, false, "Microsoft Sans Serif"},
    kItems,
};

// The parent owns the new control, as usual in Qt, so nothing here deletes it. Without the id,
// Control could not find it.
template <typename T>
T* Make(QWidget* parent, int id)
{
    T* control = new T(parent);
    CDlgDpiLayout::SetControlId(control, id);
    return control;
}

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    m_icon = Make<QLabel>(this, kIcon);
    m_version = Make<QLabel>(this, kVersion);
    m_edition = Make<QLabel>(this, kEdition);
    m_ok = Make<QPushButton>(this, kOk);
    m_link = Make<QLabel>(this, kLink);
    m_bitmap = Make<QLabel>(this, kBitmap);
    const QImage icon = velkor::skin::LoadSkinIcon(kIconId);
    if (!icon.isNull()) {
        m_icon->setPixmap(QPixmap::fromImage(icon).scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        // The label stretches the picture to whatever size the layout gives it.
        m_icon->setScaledContents(true);
    }
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    SetVersionTexts();
}

QWidget* CAboutDlg::Control(int id) const
{
    // The casts give the braced list a single element type, which the loop needs. An unknown id
    // ends in null.
    for (QWidget* w :
         {static_cast<QWidget*>(m_icon), static_cast<QWidget*>(m_version), static_cast<QWidget*>(m_edition),
          static_cast<QWidget*>(m_ok), static_cast<QWidget*>(m_link), static_cast<QWidget*>(m_bitmap)})
        if (CDlgDpiLayout::ControlId(w) == id) return w;
    return nullptr;
}

void CAboutDlg::SetVersionTexts()
{
    // The title keeps its "&": window titles have no mnemonics.
    setWindowTitle(QString::fromStdString(LoadUiString(kTitleText)));
    m_version->setText(QString::fromLatin1(kVersionText));
    m_edition->setText(QString::fromLatin1(kEditionText));
    m_ok->setText(QString::fromStdString(LoadUiString(kOkText)));
    // Both controls stay hidden but exist, so Control still returns them.
    m_link->hide();
    m_bitmap->hide();
}

void CAboutDlg::OnInitDialog()
{
    m_initialised = true;
    CDlgDpiLayout layout;
    layout.Reset();
    layout.Apply(this, kAboutTemplate, 96.0);
    // Must follow Apply, because it freezes the size the dialog has at this moment.
    setFixedSize(size());
    SetVersionTexts();
    layout.Restore();
}

void CAboutDlg::setVisible(bool visible)
{
    if (visible && !m_initialised) OnInitDialog();
    QDialog::setVisible(visible);
}
