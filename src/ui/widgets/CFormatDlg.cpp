/*
 * Builds the format dialog's Qt controls from a template and puts them at the service of
 * FormatDlgLogic, which makes the decisions. Clicks and slider moves go from the widgets to the
 * logic, and the logic acts on the dialog by control id through the setters and getters here. The
 * constructor needs a fixed order: controls, services, logic, then connections. DoModal
 * initialises the logic and runs the dialog until EndDialog or a rejection ends it.
 */
#include "ui/widgets/CFormatDlg.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimeEdit>

#include <cstring>

#include "ui/widgets/CDlgDpiLayout.h"
#include "ui/widgets/CTextProgressCtrl.h"
#include "ui/widgets/ControlTextFit.h"
#include "ui/logic/FormatDlgIds.h"
#include "ui/logic/FormatDlgTemplate.h"
#include "ui/logic/ProfileFile.h"
#include "ui/widgets/QtToolBoxChooser.h"
#include "ui/widgets/QtToolBoxHandOff.h"
#include "ui/widgets/QtToolBoxMessages.h"
#include "ui/logic/RawDriveLister.h"
#include "ui/logic/ToolBoxOwner.h"
#include "ui/logic/ZtEngineForwarder.h"

using namespace FormatDlgId;

// Kept out of the class definition, so the layout helper is needed only here. Text is fitted to a
// control only while laidOut is set, since sizes before that are not the template's.
struct CFormatDlg::Layout {
    CDlgDpiLayout dpi;
    // Set once the template layout has given the controls their sizes.
    bool laidOut = false;
};

namespace {

constexpr uint32_t kStyleKind = 0xF;
constexpr uint32_t kButtonAutoCheck = 0x3;
constexpr uint32_t kButtonGroupBox = 0x7;

QString Text(const std::string& text) { return QString::fromStdString(text); }

// Picks the Qt widget for a template item by its window class name, and for buttons by the low
// four bits of the style: 0x50010003 leaves 3, a check box. A button of another kind becomes a
// push button, and an unknown class a label. The parent owns the result.
QWidget* CreateControl(const DlgItemTemplate& item, QWidget* parent)
{
    const QString text = QString::fromUtf8(item.text);
    const char* cls = item.className;
    if (std::strcmp(cls, "Button") == 0) {
        const uint32_t kind = item.style & kStyleKind;
        if (kind == kButtonGroupBox) {
            // The title sits on the frame line, as the template's places for
            // the controls inside expect.
            auto* group = new QGroupBox(text, parent);
            group->setStyleSheet(
                QStringLiteral("QGroupBox { border: 1px solid palette(mid); border-radius: 3px; margin-top: 7px; }"
                               "QGroupBox::title { subcontrol-origin: margin; left: 6px; padding: 0 2px; }"));
            return group;
        }
        if (kind == kButtonAutoCheck) return new QCheckBox(text, parent);
        auto* button = new QPushButton(text, parent);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then
        // click one of them.
        button->setAutoDefault(false);
        return button;
    }
    if (std::strcmp(cls, "ComboBox") == 0) return new QComboBox(parent);
    if (std::strcmp(cls, "Edit") == 0) {
        auto* edit = new QLineEdit(parent);
        if (item.style & DlgStyle::kEditPassword) edit->setEchoMode(QLineEdit::Password);
        return edit;
    }
    if (std::strcmp(cls, "msctls_trackbar32") == 0) return new QSlider(Qt::Horizontal, parent);
    if (std::strcmp(cls, "msctls_progress32") == 0) {
        auto* bar = new CTextProgressCtrl(parent);
        bar->SetRange(0, 100);
        return bar;
    }
    if (std::strcmp(cls, "SysDateTimePick32") == 0) {
        // Date and time pickers share one class name, so the id tells them apart.
        if (item.id == kTime) return new QTimeEdit(parent);
        return new QDateEdit(parent);
    }
    return new QLabel(text, parent);
}

}  // namespace

CFormatDlg::CFormatDlg(ToolBoxOwner& owner, QWidget* parent) : CFormatDlg(owner, parent, Services()) {}

CFormatDlg::CFormatDlg(ToolBoxOwner& owner, QWidget* parent, const Services& services)
    : QDialog(parent), m_layout(std::make_unique<Layout>()), m_handOff(std::make_unique<QtToolBoxHandOff>())
{
    setWindowTitle(QString::fromUtf8(kFormatDlgTemplate.title));
    CreateControls();

    // Each service passed in is used as it is and not owned. For each one left null the dialog
    // makes its own and keeps it in a member, so that it lasts beyond this constructor.
    ZtEngine* engine = services.engine;
    if (!engine) engine = (m_ownEngine = std::make_unique<ZtEngineForwarder>()).get();
    ToolBoxMessages* messages = services.messages;
    if (!messages) messages = (m_ownMessages = std::make_unique<QtToolBoxMessages>(this)).get();
    ToolBoxChooser* chooser = services.chooser;
    if (!chooser) chooser = (m_ownChooser = std::make_unique<QtToolBoxChooser>(this)).get();
    ProfileFile* settings = services.settings;
    if (!settings) settings = (m_ownSettings = std::make_unique<ProfileFile>(ProfileFile::DefaultPath())).get();
    DriveLister* drives = services.drives;
    if (!drives) drives = (m_ownDrives = std::make_unique<RawDriveLister>()).get();

    m_logic = std::make_unique<FormatDlgLogic>(
        FormatDlgLogic::Services{this, *engine, owner, *messages, *chooser, *settings, *drives, *m_handOff});
    // The handlers call through m_logic and look controls up by id, so both must exist by now.
    Connect();
}

// Defined here because Layout is complete only in this file, and the unique_ptr needs the complete
// type to delete it.
CFormatDlg::~CFormatDlg() = default;

// Initialises the logic before the dialog shows, then blocks until it closes. The result is kIdOk
// or 0: EndDialog turns kIdOk into Accepted and anything else into Rejected, so other codes do not
// come through.
int CFormatDlg::DoModal()
{
    m_logic->OnInitDialog();
    return exec() == QDialog::Accepted ? kIdOk : 0;
}

// Creates the controls in template order as direct children of the dialog, because CDlgDpiLayout
// matches children to items in that order. If an id occurs twice, m_controls keeps the later
// control, while the layout pass can still place both.
void CFormatDlg::CreateControls()
{
    for (const DlgItemTemplate& item : kFormatDlgTemplate.items) {
        QWidget* control = CreateControl(item, this);
        CDlgDpiLayout::SetControlId(control, item.id);
        m_controls[item.id] = control;
    }
}

// Routes each button's click to one logic method by a table of ids and member pointers; a new
// button needs only a row here. An id without a button is skipped.
void CFormatDlg::Connect()
{
    const std::pair<int, void (FormatDlgLogic::*)()> buttons[] = {
        {kFormatCard, &FormatDlgLogic::OnFormatCard},
        {kRemoveFormat, &FormatDlgLogic::OnRemoveCardFormat},
        {kFwUpload, &FormatDlgLogic::OnFwUpload},
        {kFwUpload120M, &FormatDlgLogic::OnFwUpload120M},
        {kFwUpload125M, &FormatDlgLogic::OnFwUpload125M},
        {kPasswordSetting, &FormatDlgLogic::OnPasswordSetting},
        {kSpeedTest, &FormatDlgLogic::OnSpeedTest},
        {kDeviceSetting, &FormatDlgLogic::OnDeviceSetting},
        {kTimeZoneSetting, &FormatDlgLogic::OnTimeZoneSetting},
        {kLanguageApply, &FormatDlgLogic::OnLanguageSetting},
        {kMapApply, &FormatDlgLogic::OnMapSelect},
        {kRepair, &FormatDlgLogic::OnRepair},
        {kAbout, &FormatDlgLogic::OnAbout},
        {kBackupSelect, &FormatDlgLogic::SelectBackupFolder},
        {kMapShowWindow, &FormatDlgLogic::OnMapShowWindow},
        {kMapDefaultVisible, &FormatDlgLogic::OnMapDefaultVisible},
        {kMapShowInfo, &FormatDlgLogic::OnMapShowInfo},
    };
    for (const auto& [id, handler] : buttons) {
        auto* button = qobject_cast<QAbstractButton*>(Control(id));
        if (!button) continue;
        // The handler is copied into the lambda because the table is gone once Connect returns.
        // The raw pointer is taken since unique_ptr has no ->* operator.
        connect(button, &QAbstractButton::clicked, this, [this, h = handler] { (m_logic.get()->*h)(); });
    }
    // A list fits its text again whenever its shown item changes.
    for (const auto& [id, control] : m_controls) {
        if (auto* list = qobject_cast<QComboBox*>(control))
            connect(list, &QComboBox::currentIndexChanged, this, [this, list] { FitText(list); });
    }
    for (int id : {kSliderX, kSliderY, kSliderZ}) {
        auto* slider = qobject_cast<QSlider*>(Control(id));
        connect(slider, &QSlider::valueChanged, this, [this, id] { m_logic->OnSliderChanged(id); });
    }
}

QWidget* CFormatDlg::Control(int id) const
{
    const auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

void CFormatDlg::SetCaption(const std::string& text) { setWindowTitle(Text(text)); }

// Tries the widget kinds in turn; push buttons and check boxes both match QAbstractButton. Lists
// have no case here, as their text follows from the selected item. The new text is then fitted to
// the control's size.
void CFormatDlg::SetControlText(int id, const std::string& text)
{
    QWidget* control = Control(id);
    if (auto* group = qobject_cast<QGroupBox*>(control))
        group->setTitle(Text(text));
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(Text(text));
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(Text(text));
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(Text(text));
    FitText(control);
}

// Does nothing before ApplyTemplateLayout has run; that method fits every control once, so text
// set earlier is caught up there.
void CFormatDlg::FitText(QWidget* control)
{
    if (m_layout->laidOut) ControlTextFit::Fit(control, m_layout->dpi.ControlFont());
}

// Unlike SetControlText this also reads lists, giving the shown item's text. An unknown id or
// another kind of widget gives an empty string.
std::string CFormatDlg::ControlText(int id) const
{
    QWidget* control = Control(id);
    if (auto* group = qobject_cast<QGroupBox*>(control)) return group->title().toStdString();
    if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text().toStdString();
    if (auto* label = qobject_cast<QLabel*>(control)) return label->text().toStdString();
    if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->text().toStdString();
    if (auto* list = qobject_cast<QComboBox*>(control)) return list->currentText().toStdString();
    return std::string();
}

// An id without a control is ignored, here and in the three methods that follow.
void CFormatDlg::ShowControl(int id, bool show)
{
    if (QWidget* control = Control(id)) control->setVisible(show);
}

void CFormatDlg::EnableControl(int id, bool enable)
{
    if (QWidget* control = Control(id)) control->setEnabled(enable);
}

void CFormatDlg::MoveControl(int id, int x, int y)
{
    if (QWidget* control = Control(id)) control->move(x, y);
}

void CFormatDlg::SetControlGeometry(int id, int x, int y, int width, int height)
{
    if (QWidget* control = Control(id)) control->setGeometry(x, y, width, height);
}

void CFormatDlg::SetListItems(int id, const std::vector<std::string>& items)
{
    auto* list = qobject_cast<QComboBox*>(Control(id));
    if (!list) return;
    // Clearing the list and adding the first item both change the current index, and the signals
    // would fit the text each time. With them blocked, the fit is done once at the end.
    const QSignalBlocker block(list);
    list->clear();
    for (const std::string& item : items) list->addItem(Text(item));
    // A combo box selects its first item by itself when filled; this takes that back, so the list
    // starts with nothing chosen.
    list->setCurrentIndex(-1);
    FitText(list);
}

void CFormatDlg::SetListSelection(int id, int index)
{
    auto* list = qobject_cast<QComboBox*>(Control(id));
    if (!list) return;
    // An index past the end clears the selection: with 3 items, index 3 becomes -1.
    list->setCurrentIndex(index < list->count() ? index : -1);
    // The index signal comes only when the index changes, so the text is fitted here for an
    // unchanged one too.
    FitText(list);
}

// Gives -1 both for a list with nothing selected and for an id that is not a list.
int CFormatDlg::ListSelection(int id) const
{
    auto* list = qobject_cast<QComboBox*>(Control(id));
    return list ? list->currentIndex() : -1;
}

// False for an unknown id as well as for a button that is not checked.
bool CFormatDlg::IsChecked(int id) const
{
    auto* box = qobject_cast<QAbstractButton*>(Control(id));
    return box && box->isChecked();
}

void CFormatDlg::SetChecked(int id, bool checked)
{
    if (auto* box = qobject_cast<QAbstractButton*>(Control(id))) box->setChecked(checked);
}

void CFormatDlg::SetSliderRange(int id, int lower, int upper)
{
    if (auto* slider = qobject_cast<QSlider*>(Control(id))) slider->setRange(lower, upper);
}

int CFormatDlg::SliderPos(int id) const
{
    auto* slider = qobject_cast<QSlider*>(Control(id));
    return slider ? slider->value() : 0;
}

void CFormatDlg::SetProgressPos(int position)
{
    if (auto* bar = qobject_cast<CTextProgressCtrl*>(Control(kProgress))) bar->SetPos(position);
}

void CFormatDlg::SetProgressBarColor(uint32_t colorRef)
{
    if (auto* bar = qobject_cast<CTextProgressCtrl*>(Control(kProgress))) bar->SetBarColor(colorRef);
}

// Lays the dialog out at a fixed 96 dpi instead of the screen's own value. laidOut must be set
// before the loop, because FitText skips its work without it.
void CFormatDlg::ApplyTemplateLayout()
{
    m_layout->dpi.Reset();
    m_layout->dpi.Apply(this, kFormatDlgTemplate, 96.0);
    m_layout->laidOut = true;
    for (const auto& [id, control] : m_controls) FitText(control);
}

// Gives back only the dialog's font. laidOut stays set and the control font is kept, so later
// texts are still fitted.
void CFormatDlg::RestoreLayout() { m_layout->dpi.Restore(); }

void CFormatDlg::EnableWindow(bool enable) { setEnabled(enable); }

// A fixed size sets the minimum and maximum alike, so the user cannot resize the window.
void CFormatDlg::ResizeWindow(int width, int height)
{
    setFixedSize(width, height);
    update();
}

void CFormatDlg::EndDialog(int result) { done(result == kIdOk ? QDialog::Accepted : QDialog::Rejected); }

void CFormatDlg::closeEvent(QCloseEvent* event)
{
    // The close box goes through OnClose, which ignores it while a worker
    // runs and otherwise ends the dialog itself.
    event->ignore();
    m_logic->OnClose();
}

// Esc arrives here rather than at closeEvent. It is ignored while a worker runs; otherwise the
// dialog ends as rejected and DoModal returns 0.
void CFormatDlg::reject()
{
    if (m_logic->WorkerRunning()) return;
    QDialog::reject();
}
