/*
 * Shows the dialog that picks a source and carries data between its Qt controls and a controller
 * that takes the decisions. Clicks and drive choices go to the controller, which works back
 * through the view methods here: they find a control by its id, convert between std::string and
 * QString, and read or change it. The constructor makes and connects the controls, while the
 * layout and the controller's set-up wait for the first show. Messages and the file and folder
 * pickers go through a prompts object, the caller's or one made here.
 */
#include "ui/widgets/CSourcegetDlg.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "common/UiText.h"
#include "ui/widgets/CDlgDpiLayout.h"
#include "ui/widgets/ControlTextFit.h"
#include "ui/widgets/QtSourcegetPrompts.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

std::string S(const QString& text) { return text.toStdString(); }

template <typename T>
T* Make(QWidget* parent, SourcegetCtl id)
{
    T* control = new T(parent);
    CDlgDpiLayout::SetControlId(control, static_cast<int>(id));
    return control;
}

}  // namespace

// m_controller is declared before the control pointers, so it is constructed with a view that has
// no controls yet; a call back into the view from its constructor would read pointers not yet set.
CSourcegetDlg::CSourcegetDlg(SourceOwner& owner, ZtEngine& engine, DriveLister& lister, ProfileFile& profile,
                             QWidget* parent, SourcegetPrompts* prompts)
    : QDialog(parent), m_controller(*this, owner.Source(), engine, lister, profile), m_prompts(prompts)
{
    // m_ownPrompts is filled only when the caller gave no prompts, so the destructor deletes the
    // object made here and leaves a caller's alone.
    if (m_prompts == nullptr) {
        m_ownPrompts = std::make_unique<QtSourcegetPrompts>();
        m_prompts = m_ownPrompts.get();
    }
    setWindowTitle(QString::fromUtf8(kSourcegetDlgTemplate.title));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    // Template order: the re-layout finds the controls in this order.
    m_password = Make<QLineEdit>(this, SourcegetCtl::Password);
    m_password->setEchoMode(QLineEdit::Password);
    m_disk = Make<QRadioButton>(this, SourcegetCtl::Disk);
    m_driveList = Make<QComboBox>(this, SourcegetCtl::DriveList);
    m_file = Make<QRadioButton>(this, SourcegetCtl::File);
    m_filePath = Make<QLineEdit>(this, SourcegetCtl::FilePath);
    m_fileBrowse = Make<QPushButton>(this, SourcegetCtl::FileBrowse);
    m_path = Make<QRadioButton>(this, SourcegetCtl::Path);
    m_folderPath = Make<QLineEdit>(this, SourcegetCtl::FolderPath);
    m_folderBrowse = Make<QPushButton>(this, SourcegetCtl::FolderBrowse);
    m_apply = Make<QPushButton>(this, SourcegetCtl::Apply);
    m_label = Make<QLabel>(this, SourcegetCtl::Label);

    // m_laidOut is still false, so these calls set the texts without fitting them; OnInitDialog
    // fits them once the controls have their sizes.
    for (const DlgItemTemplate& item : kSourcegetDlgTemplate.items)
        SetControlText(static_cast<SourcegetCtl>(item.id), item.text);
    m_apply->setDefault(true);
    // A push button in a dialog is auto-default and takes over Enter while it has the focus; with
    // this off for the browse buttons, Enter stays with Apply.
    m_fileBrowse->setAutoDefault(false);
    m_folderBrowse->setAutoDefault(false);

    // The group is exclusive by default, so CheckChoice need only check one radio button and the
    // other two are cleared.
    m_choices = new QButtonGroup(this);
    m_choices->addButton(m_disk);
    m_choices->addButton(m_file);
    m_choices->addButton(m_path);

    // clicked and activated report user actions, not setChecked or setCurrentIndex, so the
    // controller's own CheckChoice and SelectDrive calls do not come back to it as events.
    connect(m_apply, &QPushButton::clicked, this, [this] { m_controller.OnApply(); });
    connect(m_disk, &QRadioButton::clicked, this, [this] { m_controller.OnDisk(); });
    connect(m_file, &QRadioButton::clicked, this, [this] { m_controller.OnFile(); });
    connect(m_path, &QRadioButton::clicked, this, [this] { m_controller.OnPath(); });
    connect(m_fileBrowse, &QPushButton::clicked, this, [this] { m_controller.OnFileBrowse(); });
    connect(m_folderBrowse, &QPushButton::clicked, this, [this] { m_controller.OnFolderBrowse(); });
    connect(m_driveList, &QComboBox::activated, this, [this] { m_controller.OnDriveSelChange(); });
}

CSourcegetDlg::~CSourcegetDlg() = default;

void CSourcegetDlg::OnInitDialog()
{
    // Set first, so that a setVisible reached during the set-up does not start it again.
    m_initialised = true;
    CDlgDpiLayout layout;
    layout.Reset();
    layout.Apply(this, kSourcegetDlgTemplateId, 96.0);
    // Freezes the size that the layout has just given, so it must follow Apply.
    setFixedSize(size());
    m_controlFont = layout.ControlFont();
    // Raised after the layout, which supplies the sizes and the font, and before the controller's
    // set-up, so that texts the controller sets there are fitted too. The loop below catches up on
    // those set in the constructor.
    m_laidOut = true;
    for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) FitText(control);
    m_controller.OnInitDialog();
    layout.Restore();
}

void CSourcegetDlg::setVisible(bool visible)
{
    // show() and exec() both pass through here, so the set-up is done before the window appears; a
    // later show skips it and does not fill the controls again.
    if (visible && !m_initialised) OnInitDialog();
    QDialog::setVisible(visible);
}

// Escape arrives here and ends the run without the controller's OnClose, which is called from
// closeEvent.
void CSourcegetDlg::reject() { done(kIdCancel); }

void CSourcegetDlg::closeEvent(QCloseEvent* event)
{
    // A close event for a dialog already hidden does not reach the controller. QDialog's own
    // handler is left out because it would call reject().
    if (isVisible()) m_controller.OnClose();
    event->accept();
}

QWidget* CSourcegetDlg::Control(SourcegetCtl id) const
{
    switch (id) {
    case SourcegetCtl::Password:
        return m_password;
    case SourcegetCtl::Disk:
        return m_disk;
    case SourcegetCtl::DriveList:
        return m_driveList;
    case SourcegetCtl::File:
        return m_file;
    case SourcegetCtl::FilePath:
        return m_filePath;
    case SourcegetCtl::FileBrowse:
        return m_fileBrowse;
    case SourcegetCtl::Path:
        return m_path;
    case SourcegetCtl::FolderPath:
        return m_folderPath;
    case SourcegetCtl::FolderBrowse:
        return m_folderBrowse;
    case SourcegetCtl::Apply:
        return m_apply;
    case SourcegetCtl::Label:
        return m_label;
    }
    return nullptr;
}

void CSourcegetDlg::SetCaption(const std::string& text) { setWindowTitle(Q(text)); }

void CSourcegetDlg::SetControlText(SourcegetCtl id, const std::string& text)
{
    QWidget* control = Control(id);
    // The combo box matches none of these casts, so a text set for it is dropped, although
    // ControlText does read its current item.
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(Q(text));
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(Q(text));
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(Q(text));
    FitText(control);
}

void CSourcegetDlg::FitText(QWidget* control)
{
    if (m_laidOut) ControlTextFit::Fit(control, m_controlFont);
}

std::string CSourcegetDlg::ControlText(SourcegetCtl id) const
{
    QWidget* control = Control(id);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) return S(edit->text());
    if (auto* button = qobject_cast<QAbstractButton*>(control)) return S(button->text());
    if (auto* label = qobject_cast<QLabel*>(control)) return S(label->text());
    if (auto* combo = qobject_cast<QComboBox*>(control)) return S(combo->currentText());
    return std::string();
}

void CSourcegetDlg::EnableControl(SourcegetCtl id, bool enable)
{
    if (QWidget* control = Control(id)) control->setEnabled(enable);
}

void CSourcegetDlg::CheckChoice(SourcegetCtl radio)
{
    if (auto* button = qobject_cast<QRadioButton*>(Control(radio))) button->setChecked(true);
}

bool CSourcegetDlg::IsChecked(SourcegetCtl radio) const
{
    auto* button = qobject_cast<QRadioButton*>(Control(radio));
    return button != nullptr && button->isChecked();
}

// Qt selects the first item added to an empty combo box by itself, so SelectedDrive can be 0
// before any SelectDrive.
void CSourcegetDlg::AddDrive(const std::string& root) { m_driveList->addItem(Q(root)); }

void CSourcegetDlg::SelectDrive(int index) { m_driveList->setCurrentIndex(index); }

// Gives -1 when nothing is selected, as with an empty list; DisplayedDrive is then an empty
// string.
int CSourcegetDlg::SelectedDrive() const { return m_driveList->currentIndex(); }

std::string CSourcegetDlg::DisplayedDrive() const { return S(m_driveList->currentText()); }

void CSourcegetDlg::ShowMessage(int textId, Icon icon)
{
    m_prompts->ShowMessage(this, Q(LoadUiString(textId)),
                           icon == Icon::Warning ? SourcegetPrompts::Icon::Warning
                                                 : SourcegetPrompts::Icon::Information);
}

bool CSourcegetDlg::ChooseFile(std::string* path)
{
    QString chosen;
    // *path is written only after a choice; a cancelled picker leaves the caller's string as it
    // was.
    if (!m_prompts->ChooseFile(this, &chosen)) return false;
    *path = S(chosen);
    return true;
}

bool CSourcegetDlg::ChooseFolder(const std::string& title, const std::string& start, std::string* path)
{
    QString chosen;
    if (!m_prompts->ChooseFolder(this, Q(title), Q(start), &chosen)) return false;
    *path = S(chosen);
    return true;
}

void CSourcegetDlg::EndDialog(int result) { done(result); }
