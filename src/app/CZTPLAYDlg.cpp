// The main window on Qt: its controls by id, the engine's reports, keys,
// drops and the dialogs it runs, all handed to MainController.
#include "app/CZTPLAYDlg.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QTreeWidget>
#include <QUrl>

#include "app/CAboutDlg.h"
#include "app/MainIds.h"
#include "common/UiText.h"
#include "ui/CBitmapSlider.h"
#include "ui/CLmSkinButton.h"
#include "ui/CSourcegetDlg.h"
#include "ui/WindowMessageEvent.h"

namespace {

// Keeps the child widgets in one map under the controller's ids, so a call from the controller
// becomes a lookup, and an id that is missing or names another kind of widget is skipped or
// answered with null, zero or false. Clicks, slider messages, keys and dropped files travel the
// other way as ids and plain values. Two flags pace the controller's life: the first show runs
// OnInitDialog, and whichever comes first of done() and the destructor runs OnDestroy, which is
// left out if the window was never shown.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// The pump's callback reads m_controller only when it runs, so the pump can be built while that
// pointer is still null. The sink and the pump are declared after the controller and are therefore
// destroyed before it.
CZTPLAYDlg::CZTPLAYDlg(const std::string& settingsPath, QWidget* parent)
    : CLmSkinDialog(parent, 102),
      m_settings(settingsPath.empty() ? MainController::GetSettingsFilePath() : settingsPath), m_sink(this),
      m_pump(this, [this](uint32_t message, uintptr_t w, intptr_t l) { m_controller->OnEngineMessage(message, w, l); })
{
    setWindowTitle(QStringLiteral("VelkorPlayer"));
    setAcceptDrops(true);
    resize(kWidth, kHeight);
    SetSkinBitmap(MainBitmap::Background);
    SetRoundCorners(11, 11);
    // The engine, services and settings are declared ahead of m_controller, so they are destroyed
    // after it and it can use them to its end.
    m_controller = std::make_unique<MainController>(*this, m_engine, m_services, m_settings);
    // Must follow the creation of the controller, since the services keep a pointer into it.
    m_services.SetSource(&m_controller->m_source);
    m_controller->SetEngineWindows(&m_sink, nullptr, nullptr);
    CreateControls();
}

CZTPLAYDlg::~CZTPLAYDlg()
{
    // Covers a window that is deleted without done() having run.
    if (!m_destroyed) {
        m_destroyed = true;
        if (m_initialised) m_controller->OnDestroy();
    }
    // Does not depend on m_destroyed: the settings are written after OnDestroy whichever way the
    // dialog ended, while a window that was never shown writes none.
    if (m_initialised) m_controller->WriteBackSettings();
}

void CZTPLAYDlg::AddButton(int id, int x, int y, int width, int height)
{
    auto* button = new CLmSkinButton(this);
    button->setGeometry(x, y, width, height);
    button->setFocusPolicy(Qt::StrongFocus);
    // The id is captured by value, and with this as the context object the connection ends with
    // the window.
    connect(button, &QAbstractButton::clicked, this, [this, id] { m_controller->OnCommand(id); });
    // The map only borrows the pointer; the parent widget owns the button and deletes it.
    m_controls[id] = button;
}

void CZTPLAYDlg::CreateControls()
{
    using namespace MainCtl;
    m_list = new QTreeWidget(this);
    m_list->setColumnCount(5);
    m_list->setRootIsDecorated(false);
    m_list->setGeometry(660, 40, 354, 560);
    const int widths[5] = {180, 80, 172, 120, 120};
    for (int c = 0; c < 5; ++c) m_list->setColumnWidth(c, widths[c]);
    m_controls[List] = m_list;
    auto* grid = new QWidget(this);
    grid->setGeometry(660, 610, 354, 100);
    m_controls[Grid] = grid;
    auto* display = new QWidget(this);
    display->setGeometry(10, 40, 640, 560);
    display->setAutoFillBackground(true);
    QPalette palette = display->palette();
    palette.setColor(QPalette::Window, Qt::black);
    display->setPalette(palette);
    m_controls[Display1] = display;

    auto* position = new CBitmapSlider(this, PositionSlider);
    position->setGeometry(10, 610, 640, 20);
    m_controls[PositionSlider] = position;
    auto* volume = new CBitmapSlider(this, VolumeSlider);
    volume->setGeometry(560, 724, 90, 20);
    m_controls[VolumeSlider] = volume;

    const int transport[] = {Open, Stop, PausePlay, Fast, Slow, Save, Snapshot, ToolBox};
    int x = 10;
    for (int id : transport) {
        AddButton(id, x, 650, 56, 56);
        // 56 pixels of button and 6 of gap: the eight buttons start at x 10, 72, 134 and so on up
        // to 444.
        x += 62;
    }
    // Qualified because the plain name would find the class's own Minimize() before the constant.
    AddButton(MainCtl::Minimize, kWidth - 70, 6, 28, 24);
    AddButton(Exit, kWidth - 38, 6, 28, 24);
    for (int id = SkinFirst; id <= SkinLast; ++id) {
        AddButton(id, 10 + (id - SkinFirst) * 40, 724, 36, 32);
        m_controls[id]->hide();
    }
    // The skin buttons start hidden and the ones named here are shown. operator[] inserts a null
    // pointer for an unknown id, so an id added to this list must already have been created above.
    for (int id : {LargeView, MediumView, SmallView, Delete, Unlock, Repair, Kml, Rotate, Repeat, ColorAdjust})
        m_controls[id]->show();
}

QWidget* CZTPLAYDlg::Control(int id) const
{
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

int CZTPLAYDlg::SkinButtonCount() const
{
    int count = 0;
    for (int id = MainCtl::SkinFirst; id <= MainCtl::SkinLast; ++id)
        if (qobject_cast<CLmSkinButton*>(Control(id)) != nullptr) ++count;
    return count;
}

void CZTPLAYDlg::showEvent(QShowEvent* event)
{
    CLmSkinDialog::showEvent(event);
    if (m_initialised) return;
    // A window can be shown many times, but set-up runs once. The flag goes up before OnInitDialog
    // so that a show event raised during set-up does not start it again.
    m_initialised = true;
    // On a 1920 by 1080 screen at the origin the centres are (959, 539) and (511, 383), which puts
    // the window at (448, 156).
    if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->geometry().center() - rect().center());
    m_controller->OnInitDialog();
}

void CZTPLAYDlg::done(int result)
{
    if (!m_destroyed) {
        // Set before the call, so that neither a nested done() nor the destructor runs OnDestroy a
        // second time.
        m_destroyed = true;
        if (m_initialised) m_controller->OnDestroy();
    }
    CLmSkinDialog::done(result);
}

bool CZTPLAYDlg::event(QEvent* event)
{
    // Engine reports are offered to the pump first; what it does not take goes on to the slider
    // messages and then to the base class.
    if (m_pump.Deliver(event)) return true;
    if (event->type() == WindowMessageEvent::TypeOf(WM_SLIDER_MOVING) ||
        event->type() == WindowMessageEvent::TypeOf(WM_SLIDER_MOVED)) {
        const auto* message = static_cast<WindowMessageEvent*>(event);
        const int id = static_cast<int>(message->WParam());
        // The message carries just the slider's id; the position is read from the slider now, at
        // delivery, and may be newer than the one that caused the message.
        const int position = SliderPos(id);
        if (message->Message() == WM_SLIDER_MOVING)
            m_controller->OnSliderDragStart(id, position);
        else
            m_controller->OnSliderRelease(id, position);
        return true;
    }
    return CLmSkinDialog::event(event);
}

void CZTPLAYDlg::keyPressEvent(QKeyEvent* event)
{
    MainController::Key key = MainController::Key::Other;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) key = MainController::Key::Enter;
    if (event->key() == Qt::Key_Escape) key = MainController::Key::Escape;
    // A key the controller does not take falls through to the base dialog, with its own handling
    // of Enter and Escape.
    if (m_controller->PreTranslateKey(key)) return;
    CLmSkinDialog::keyPressEvent(event);
}

void CZTPLAYDlg::dragEnterEvent(QDragEnterEvent* event)
{
    // Without acceptance here Qt sends no drop event. Whether the URLs are local files is tested
    // only in dropEvent.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CZTPLAYDlg::dropEvent(QDropEvent* event)
{
    std::vector<std::string> files;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdString());
    // A drop of web links alone leaves the event unaccepted and never reaches the controller.
    if (files.empty()) return;
    event->acceptProposedAction();
    m_controller->OnDropFiles(files);
}

// X11 window managers take no items into their window menu: the About entry
// is offered by a right click on the skin.
void CZTPLAYDlg::contextMenuEvent(QContextMenuEvent* event)
{
    const std::string text = LoadUiString(MainText::About);
    if (text.empty()) return;
    QMenu menu(this);
    QAction* about = menu.addAction(Q(text));
    // exec() returns null when the menu is dismissed, which never equals the About action.
    if (menu.exec(event->globalPos()) == about) m_controller->OnSysCommand(kSysCommandAbout);
}

void CZTPLAYDlg::EnableControl(int id, bool enable)
{
    if (QWidget* w = Control(id)) w->setEnabled(enable);
}

bool CZTPLAYDlg::IsControlEnabled(int id) const
{
    QWidget* w = Control(id);
    return w != nullptr && w->isEnabled();
}

void CZTPLAYDlg::ShowControl(int id, bool show)
{
    if (QWidget* w = Control(id)) w->setVisible(show);
}

void CZTPLAYDlg::SetButtonBitmap(int id, int bitmap)
{
    // The cast gives null both for a missing id and for a widget that is no skin button, so one
    // test covers both.
    if (auto* button = qobject_cast<CLmSkinButton*>(Control(id))) button->SetSkin(static_cast<unsigned>(bitmap));
}

void CZTPLAYDlg::SetToolTip(int id, const std::string& text)
{
    if (QWidget* w = Control(id)) w->setToolTip(Q(text));
}

void CZTPLAYDlg::RepaintControl(int id)
{
    if (QWidget* w = Control(id)) w->update();
}

void CZTPLAYDlg::FocusControl(int id)
{
    if (QWidget* w = Control(id)) w->setFocus(Qt::OtherFocusReason);
}

void CZTPLAYDlg::SetColumnText(int column, const std::string& text) { m_list->headerItem()->setText(column, Q(text)); }

void CZTPLAYDlg::ClearList() { m_list->clear(); }

void CZTPLAYDlg::SetSliderRange(int id, int minimum, int maximum, bool redraw)
{
    if (auto* slider = qobject_cast<CBitmapSlider*>(Control(id))) slider->SetRange(minimum, maximum, redraw);
}

void CZTPLAYDlg::SetSliderRangeMax(int id, int maximum)
{
    // Changes the upper end alone by passing the slider's present minimum back in.
    if (auto* slider = qobject_cast<CBitmapSlider*>(Control(id))) slider->SetRange(slider->GetRangeMin(), maximum);
}

void CZTPLAYDlg::ApplySliderRange(int id)
{
    if (auto* slider = qobject_cast<CBitmapSlider*>(Control(id)))
        slider->SetRange(slider->GetRangeMin(), slider->GetRangeMax(), false);
}

int CZTPLAYDlg::SetSliderPos(int id, int position)
{
    auto* slider = qobject_cast<CBitmapSlider*>(Control(id));
    // Zero stands for a missing slider but can also be a real position, so callers cannot tell the
    // two apart.
    return slider == nullptr ? 0 : slider->SetPos(position);
}

int CZTPLAYDlg::SliderValueToPixel(int id, int value) const
{
    auto* slider = qobject_cast<CBitmapSlider*>(Control(id));
    return slider == nullptr ? 0 : slider->ValueToPixel(value);
}

int CZTPLAYDlg::SliderPos(int id) const
{
    auto* slider = qobject_cast<CBitmapSlider*>(Control(id));
    return slider == nullptr ? 0 : slider->GetPos();
}

// update() only schedules a paint, so several requests in a row can merge into one; the erase flag
// has no use here.
void CZTPLAYDlg::RepaintWindow(bool) { update(); }

void CZTPLAYDlg::RepaintDisplay(bool)
{
    if (QWidget* w = Control(MainCtl::Display1)) w->update();
}

void CZTPLAYDlg::EndDialog(int result)
{
    // Queued so that done(), and the controller's OnDestroy within it, runs from the event loop
    // after the controller code that asked for the end has returned.
    QMetaObject::invokeMethod(
        this, [this, result] { done(result); }, Qt::QueuedConnection);
}

// QRect::right() is left + width - 1. A frame at x 100 that is 1024 wide has right() 1123, and
// this returns 1124, the first pixel past it.
int CZTPLAYDlg::WindowRight() const { return frameGeometry().right() + 1; }

int CZTPLAYDlg::WindowBottom() const { return frameGeometry().bottom() + 1; }

int CZTPLAYDlg::MessageBox(const std::string& text, const std::string& caption, Icon icon, Buttons buttons)
{
    QMessageBox box(this);
    box.setWindowTitle(caption.empty() ? windowTitle() : Q(caption));
    box.setText(Q(text));
    switch (icon) {
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Stop:
        box.setIcon(QMessageBox::Critical);
        break;
    case Icon::None:
        break;
    }
    box.setStandardButtons(buttons == Buttons::OkCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok);
    // An answer other than Ok, such as Escape in a box with a Cancel button, comes back as
    // kCancel.
    return box.exec() == QMessageBox::Ok ? kOk : kCancel;
}

bool CZTPLAYDlg::SaveFileDialog(const std::string& filter, std::string* path)
{
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Qt asks no overwrite question, so a caller that cares about an existing file must check for
    // it.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    (void)filter;
    dialog.setNameFilter(QStringLiteral("Files (*.jpg)"));
    // On cancel or an empty selection *path keeps its old value.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    *path = dialog.selectedFiles().front().toStdString();
    return true;
}

bool CZTPLAYDlg::RunSourceDialog()
{
    // The source dialog works on this window's own controller, engine, drives and settings, not on
    // copies, and lives only for this modal run.
    CSourcegetDlg dialog(*m_controller, m_engine, m_services.Drives(), m_settings, this);
    return dialog.exec() == QDialog::Accepted;
}

// ------------------------------------------------ map and G-sensor panels

QtMainPanels& CZTPLAYDlg::Panels() const
{
    // Const queries such as HasMapWindow() can be the first use, hence the mutable member and the
    // const_cast. m_controller is dereferenced here, so no panel call may come before it is set.
    if (!m_panels) m_panels = std::make_unique<QtMainPanels>(const_cast<CZTPLAYDlg*>(this), *m_controller, m_settings);
    return *m_panels;
}

void CZTPLAYDlg::ShowAbout()
{
    CAboutDlg dialog(this);
    dialog.exec();
}
