// The main window on Qt: its controls by id, the skin layout's windows, the
// engine's reports, keys, drops and the dialogs it runs, all handed to
// MainController and its parts.
#include "app/windows/CZTPLAYDlg.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QUrl>
#include <QWindow>

#include <ctime>
#include <functional>

#include "app/logic/BackupFolderOwner.h"
#include "app/windows/CAboutDlg.h"
#include "app/logic/MainDlgTemplate.h"
#include "app/logic/MainIds.h"
#include "app/windows/QtLayoutGeometry.h"
#include "app/logic/TimeZoneOffset.h"
#include "common/UiText.h"
#include "ui/widgets/CBitmapSlider.h"
#include "ui/widgets/CColorAdjustDlg.h"
#include "ui/widgets/CColorCStatic.h"
#include "ui/widgets/CColorListCtrl.h"
#include "ui/widgets/CentredMessageBox.h"
#include "ui/widgets/CFormatDlg.h"
#include "ui/widgets/CGridCtrl.h"
#include "ui/widgets/CLabelHyperLink.h"
#include "ui/widgets/CLmSkinButton.h"
#include "ui/widgets/CSourcegetDlg.h"
#include "ui/widgets/CTextProgressCtrl.h"
#include "ui/widgets/CTransStatic.h"
#include "ui/widgets/SkinArt.h"
#include "ui/widgets/WindowMessageEvent.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The recordings list's columns: title text and width.
struct ListColumn {
    // The id of a UI string, not the text itself: CreateList loads the text with LoadUiString.
    int text;
    int width;
};
constexpr ListColumn kListColumns[5] = {{MainText::ColumnId, 180},
                                        {MainText::ColumnResolution, 80},
                                        {MainText::ColumnStartTime, 172},
                                        {MainText::ColumnLength, 120},
                                        {MainText::ColumnEstimateSize, 120}};

// The buttons of template 102, in its order.
constexpr int kTemplateButtons[] = {MainCtl::Open,     MainCtl::Stop, MainCtl::PausePlay, MainCtl::Fast,
                                    MainCtl::Slow,     MainCtl::Save, MainCtl::Snapshot,  MainCtl::ToolBox,
                                    MainCtl::Minimize, MainCtl::Exit};

}  // namespace

// An empty settings path selects the controller's standard file. The controller works on the
// engine, services and settings held by this window, and the pump calls it through a plain
// pointer, so the controller has to exist as long as engine messages are delivered.
CZTPLAYDlg::CZTPLAYDlg(const std::string& settingsPath, QWidget* parent)
    : CLmSkinDialog(parent, kMainDlgTemplateId),
      m_settings(settingsPath.empty() ? MainController::GetSettingsFilePath() : settingsPath),
      m_controller(std::make_unique<MainController>(*this, m_engine, m_services, m_settings)), m_sink(this),
      m_pump(this, std::bind_front(&MainController::OnEngineMessage, m_controller.get())), m_selfWindow(this)
{
    setWindowTitle(QStringLiteral("VelkorPlayer"));
    setWindowFlag(Qt::FramelessWindowHint, true);
    setAcceptDrops(true);
    // Taken before the controls are made: CreateDisplays reads the fill colour from it and
    // InitPositionSlider the slider row's visibility.
    m_p_ui_set = m_layout.UiSet();
    m_layout.Grid().SetShown(true);
    m_layout.List().SetShown(true);
    m_layout.Map().SetShown(false);
    m_layout.GSensor().SetShown(false);

    CreateControls();
    // The layout's windows, the recordings view and the engine's display windows all wrap or
    // receive widgets, so they follow CreateControls.
    CreateLayoutWindows();
    m_recordingsUi = std::make_unique<QtRecordingsView>(m_list, m_grid, &m_controller->Recordings());
    m_recordingsUi->SetLayoutOwner(this);
    m_controller->Recordings().SetView(m_recordingsUi.get());
    m_controller->SetEngineWindows(&m_sink, m_display1, m_display2);
    m_checkToolBox = std::make_unique<CFormatDlg>(
        *this, this, CFormatDlg::Services{&m_engine, nullptr, nullptr, &m_settings, &m_services.Drives()});
    m_services.SetToolBox(m_checkToolBox.get());
    CLmSkinDialog::SetViewSwitcher(this);
}

CZTPLAYDlg::~CZTPLAYDlg()
{
    // The switcher is shared by all skin dialogs. It is cleared only while it still is this
    // window, so that one set since then stays.
    if (CLmSkinDialog::ViewSwitcher() == this) CLmSkinDialog::SetViewSwitcher(nullptr);
    // m_destroyed is shared with done(), so the controller's OnDestroy runs once whichever comes
    // first. A window that was never shown was never set up and has nothing to end or to write
    // back.
    if (!m_destroyed) {
        m_destroyed = true;
        if (m_initialised) m_controller->OnDestroy();
    }
    if (m_initialised) m_controller->WriteBackSettings();
    // The list and the grid go before the controller.
    m_controller->Recordings().SetView(nullptr);
    // An open colour window is destroyed here, while the members its event filter reads still
    // exist, rather than later with the window's remaining children.
    delete m_colorAdjust.data();
}

// ------------------------------------------------------------------ controls

void CZTPLAYDlg::CreateControls()
{
    // Qt stacks sibling widgets in the order they are made, later ones on top, and the tab order
    // follows it too. Moving a step here can change both.
    CreateList();
    CreateDisplays();
    for (int id : kTemplateButtons) AddButton(id);
    m_progress = new CTextProgressCtrl(this);
    m_progress->hide();
    CDlgDpiLayout::SetControlId(m_progress, MainCtl::Progress);
    m_controls[MainCtl::Progress] = m_progress;
    CreateGrid();
    CreateSliders();
    m_link = new CLabelHyperLink(this);
    CDlgDpiLayout::SetControlId(m_link, MainCtl::LinkLabel);
    m_controls[MainCtl::LinkLabel] = m_link;
    m_volumeIcon = new QLabel(this);
    m_volumeIcon->setPixmap(QPixmap::fromImage(velkor::skin::LoadSkinIcon(MainBitmap::VolumeChannelActive)));
    m_volumeIcon->setGeometry(540, 724, 16, 16);
    // It has an id for the template layout but no entry in m_controls, so Control() does not find
    // it; the layout reaches it through m_volumeIconWindow.
    CDlgDpiLayout::SetControlId(m_volumeIcon, kMainDlgStaticId);

    // The sixteen skin buttons: hidden until the layout shows its own.
    for (int id = MainCtl::SkinFirst; id <= MainCtl::SkinLast; ++id) AddButton(id)->hide();

    int width = 0;
    int height = 0;
    GetBitmapSize(MainBitmap::Logo, &width, &height);
    m_logo = new CTransStatic(this);
    m_logo->SetBitmapId(MainBitmap::Logo);
    m_logo->setGeometry(6, 3, width, height);
    // Mouse presses on the logo go through to the window behind it, as if the skin itself were
    // pressed.
    m_logo->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Needs the link label and the volume icon, both made above.
    OnCtlColor();
}

void CZTPLAYDlg::CreateList()
{
    m_list = new CColorListCtrl(this);
    m_list->setColumnCount(5);
    for (int c = 0; c < 5; ++c) {
        m_list->headerItem()->setText(c, Q(LoadUiString(kListColumns[c].text)));
        m_list->headerItem()->setTextAlignment(c, Qt::AlignLeft | Qt::AlignVCenter);
        m_list->setColumnWidth(c, kListColumns[c].width);
    }
    m_list->SetImageList(velkor::skin::LoadSkinBitmap(MainBitmap::ListIcons), 16);
    m_list->SetHeaderColors(0xACA0A0, 0x646060);
    m_list->SetHeaderOwnerDraw();
    m_list->setFocusPolicy(Qt::StrongFocus);
    CDlgDpiLayout::SetControlId(m_list, MainCtl::List);
    m_controls[MainCtl::List] = m_list;
}

void CZTPLAYDlg::CreateDisplays()
{
    // Both displays start in the colour the UI set gives for the video background. Only the first
    // gets this window as its owner; the second starts hidden.
    const uint32_t fill = m_p_ui_set->m_colors[UI_COLOR_VIDEO_BK];
    m_display1 = new CColorCStatic(this);
    m_display1->SetOwnerDialog(this);
    m_display1->SetFillColor(fill);
    CDlgDpiLayout::SetControlId(m_display1, MainCtl::Display1);
    m_controls[MainCtl::Display1] = m_display1;
    m_display2 = new CColorCStatic(this);
    m_display2->SetFillColor(fill);
    m_display2->hide();
    CDlgDpiLayout::SetControlId(m_display2, MainCtl::Display2);
    m_controls[MainCtl::Display2] = m_display2;
}

void CZTPLAYDlg::CreateGrid()
{
    m_grid = new CGridCtrl(this);
    m_grid->SetImageList(velkor::skin::LoadSkinBitmap(MainBitmap::ListIcons), 16);
    m_grid->SetFixedGradientColors(0x806060, 0x202020);
    m_grid->SetFixedEdgeColors(0x606060, 0x000000);
    CDlgDpiLayout::SetControlId(m_grid, MainCtl::Grid);
    m_controls[MainCtl::Grid] = m_grid;
}

void CZTPLAYDlg::CreateSliders()
{
    m_position = new CBitmapSlider(this, MainCtl::PositionSlider);
    CDlgDpiLayout::SetControlId(m_position, MainCtl::PositionSlider);
    m_controls[MainCtl::PositionSlider] = m_position;
    InitPositionSlider();
    m_volume = new CBitmapSlider(this, MainCtl::VolumeSlider);
    CDlgDpiLayout::SetControlId(m_volume, MainCtl::VolumeSlider);
    m_controls[MainCtl::VolumeSlider] = m_volume;
    InitVolumeSlider();
}

void CZTPLAYDlg::InitPositionSlider()
{
    m_position->SetBitmapChannel(MainBitmap::PositionChannel, MainBitmap::PositionChannelActive);
    m_position->SetBitmapThumb(MainBitmap::PositionThumb, MainBitmap::PositionThumbActive, true, 0xFF000000u);
    m_position->SetDrawFocusRect(false);
    // An empty range, position 0 and disabled: there is nothing to seek in until a later call
    // gives the slider a range and enables it.
    m_position->SetRange(0, 0);
    m_position->SetPos(0);
    m_position->setVisible(m_p_ui_set->m_bSliderRow != 0);
    m_position->setEnabled(false);
}

void CZTPLAYDlg::InitVolumeSlider()
{
    m_volume->SetBitmapChannel(MainBitmap::VolumeChannel, MainBitmap::VolumeChannelActive, true, 0xFF000000u);
    m_volume->SetBitmapThumb(MainBitmap::VolumeThumb, MainBitmap::VolumeThumbActive);
    m_volume->SetDrawFocusRect(false);
    // The range comes before the position, so that 10, the top of the scale, lies within it. The
    // volume starts at its highest step.
    m_volume->SetRange(0, 10);
    m_volume->SetPos(10);
    m_volume->SetPageSize(25);
}

// Makes a button and enters it under its id. An id must be added once only: a second button would
// take over the map entry while the first stayed behind as a child of the window.
CLmSkinButton* CZTPLAYDlg::AddButton(int id)
{
    auto* button = new CLmSkinButton(this);
    // A placeholder size that holds until a layout places the button.
    button->setGeometry(0, 0, 10, 10);
    button->setFocusPolicy(Qt::StrongFocus);
    // The id is captured by value, so each button sends its own command and all of them share the
    // one entry point, OnCommand.
    connect(button, &QAbstractButton::clicked, this, [this, id] { m_controller->OnCommand(id); });
    CDlgDpiLayout::SetControlId(button, id);
    m_controls[id] = button;
    return button;
}

void CZTPLAYDlg::CreateLayoutWindows()
{
    // The layout does not touch widgets directly; each is wrapped in an object of the kind the
    // layout asks for. The wrappers keep pointers to the widgets, which therefore have to be made
    // first.
    m_displayWindow = std::make_unique<QtLayoutWindow>(m_display1);
    m_linkWindow = std::make_unique<QtLayoutWindow>(m_link);
    m_volumeIconWindow = std::make_unique<QtLayoutWindow>(m_volumeIcon);
    m_listWindow = std::make_unique<QtLayoutList>(m_list);
    m_gridWindow = std::make_unique<QtLayoutGrid<CGridCtrl>>(m_grid);
    m_positionWindow = std::make_unique<QtLayoutSlider<CBitmapSlider>>(m_position);
    m_volumeWindow = std::make_unique<QtLayoutSlider<CBitmapSlider>>(m_volume);
    m_progressWindow = std::make_unique<QtLayoutProgress<CTextProgressCtrl>>(m_progress);
    // Only ids in the layout's skin table get a wrapper, and only if a button with that id exists.
    // For any other id LayoutSkinButton answers null.
    for (const LayoutButtonSkin& skin : kLayoutButtonSkins)
        if (CLmSkinButton* button = Button(skin.id))
            m_buttonWindows[skin.id] = std::make_unique<QtLayoutButton<CLmSkinButton>>(button);
}

// Plain children draw on black.
void CZTPLAYDlg::OnCtlColor()
{
    for (QWidget* plain : {static_cast<QWidget*>(m_volumeIcon), static_cast<QWidget*>(m_link)}) {
        QPalette palette = plain->palette();
        palette.setColor(QPalette::Window, Qt::black);
        plain->setPalette(palette);
    }
}

QWidget* CZTPLAYDlg::Control(int id) const
{
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

// Null both for an unknown id and for a control of another kind, so callers need a single test.
CLmSkinButton* CZTPLAYDlg::Button(int id) const { return qobject_cast<CLmSkinButton*>(Control(id)); }

int CZTPLAYDlg::SkinButtonCount() const
{
    int count = 0;
    for (int id = MainCtl::SkinFirst; id <= MainCtl::SkinLast; ++id)
        if (Button(id) != nullptr) ++count;
    return count;
}

QRect CZTPLAYDlg::ViewRect()
{
    const LayoutRect& r = m_layout.View().Rect();
    return QRect(r.left, r.top, r.Width(), r.Height());
}

void CZTPLAYDlg::GetBitmapSize(unsigned id, int* width, int* height)
{
    const LayoutSize size = QtLayoutGeometry::SkinBitmapSize(id);
    *width = size.width;
    *height = size.height;
}

void CZTPLAYDlg::SetMapWindow(QWidget* window)
{
    // A null window also drops the wrapper. The window given here is used only while the panels
    // offer none of their own; see LayoutMapWindow.
    m_mapWindow = window;
    m_mapLayoutWindow = window ? std::make_unique<QtLayoutWindow>(window) : nullptr;
}

void CZTPLAYDlg::SetGSensorWindow(QWidget* window)
{
    m_gsensorWindow = window;
    m_gsensorLayoutWindow = window ? std::make_unique<QtLayoutWindow>(window) : nullptr;
}

// ------------------------------------------------------------ set-up, end

void CZTPLAYDlg::InitWindow()
{
    setWindowIcon(QIcon(QPixmap::fromImage(velkor::skin::LoadSkinIcon(133))));
    // The template layout comes first and the UI set's geometry last, because the window takes its
    // final place and size from the UI set and not from the template.
    m_dpiLayout.Reset();
    m_dpiLayout.Apply(this, kMainDlgTemplate, 96.0);
    SetRoundCorners(11, 11);
    SetSkinBitmap(MainBitmap::Background);
    const STRUCT_UI_SET& ui = *m_p_ui_set;
    setGeometry(ui.m_rcWindow.x, ui.m_rcWindow.y, ui.m_rcWindow.width, ui.m_rcWindow.height);
    m_bGridVertical = 0;
}

void CZTPLAYDlg::showEvent(QShowEvent* event)
{
    CLmSkinDialog::showEvent(event);
    // Qt sends a show event each time the window is shown, but the set-up is done once. The flag
    // is set before the work, so that a show event caused by the set-up itself does not start it
    // again.
    if (m_initialised) return;
    m_initialised = true;
    InitWindow();
    // When the set-up answers false, the window is neither centred nor is the first card opened.
    const bool running = m_controller->SetUpWindow();
    if (running) {
        // The first place: the middle of the screen's available area (beside
        // its panels), inside it where the window is larger.
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QSize size = frameGeometry().size();
            // The distance between the two centres is the top left corner. With an available area
            // of 1920 x 1040 at 0,0 and a window of 1024 x 768, the centres are 959,519 and
            // 511,383, and the window goes to 448,136.
            const QPoint at = screen->availableGeometry().center() - QRect(QPoint(0, 0), size).center();
            const LayoutRect inside = KeptInside(LayoutRect::FromXYWH(at.x(), at.y(), size.width(), size.height()),
                                                 QtLayoutGeometry::PrimaryAvailableArea());
            move(inside.left, inside.top);
        }
        // Only a request: paintEvent takes it up after the first drawing.
        m_cardOpenPending = true;
    }
    m_dpiLayout.Restore();
}

void CZTPLAYDlg::done(int result)
{
    // A full-screen display is a window of its own and would stay on the
    // screen: it goes back into the window, and is hidden with it.
    LeaveFullScreen();
    // The controller ends its work before the dialog closes. The flag keeps a second call, or the
    // destructor, from ending it twice, and stops an opening of the card that is still queued.
    if (!m_destroyed) {
        m_destroyed = true;
        if (m_initialised) m_controller->OnDestroy();
    }
    CLmSkinDialog::done(result);
}

bool CZTPLAYDlg::event(QEvent* event)
{
    // The pump looks at each event first; one it delivers goes no further.
    if (m_pump.Deliver(event)) return true;
    // The window system's first word on the window's place after a pass
    // that moved or resized it (the X server's place: a window manager may
    // have put it elsewhere, a resized window too). Its resize comes before
    // its move: the place is read once both are handled. A press before it
    // starts the user's own move.
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && event->spontaneous() &&
        m_placeAnswerPending) {
        m_placeAnswerPending = false;
        // Queued, so that the resize and the move that belong together have both been handled when
        // the position is read.
        QMetaObject::invokeMethod(
            this,
            [this] {
                const QPoint at = frameGeometry().topLeft();
                m_layout.WindowPlaced(LayoutPoint{at.x(), at.y()});
            },
            Qt::QueuedConnection);
    } else if (event->type() == QEvent::MouseButtonPress) {
        m_placeAnswerPending = false;
    }
    // The sliders report through these two messages, with the control id in WParam and the
    // position in LParam. The test of the type is what permits the cast below. Moving opens a drag
    // for the transport and moved ends it.
    if (event->type() == WindowMessageEvent::TypeOf(WM_SLIDER_MOVING) ||
        event->type() == WindowMessageEvent::TypeOf(WM_SLIDER_MOVED)) {
        const auto* message = static_cast<WindowMessageEvent*>(event);
        const int id = static_cast<int>(message->WParam());
        // Where the user put the thumb (a position report handled since may
        // have moved it on).
        const int position = static_cast<int>(message->LParam());
        if (message->Message() == WM_SLIDER_MOVING)
            m_controller->Transport().OnSliderDragStart(id, position);
        else
            m_controller->Transport().OnSliderRelease(id, position);
        return true;
    }
    return CLmSkinDialog::event(event);
}

bool CZTPLAYDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Only a whole colour window's events (not those of one being destroyed).
    if ((event->type() == QEvent::Move || event->type() == QEvent::Paint) && qobject_cast<CColorAdjustDlg*>(watched))
        CheckColorAdjustFrame();
    // The colour window's events are only watched: this class takes none of them away.
    return CLmSkinDialog::eventFilter(watched, event);
}

// The skin, then the labels the panels paint on it.
void CZTPLAYDlg::paintEvent(QPaintEvent* event)
{
    CLmSkinDialog::paintEvent(event);
    // The automatic opening of the first card runs once the window has been
    // drawn (after this paint reaches the screen).
    if (!m_cardOpenPending) return;
    // Cleared before the call is queued, so that further paints do not ask for a second opening.
    m_cardOpenPending = false;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The user may close the window between the paint and this call; a window that has
            // ended opens no card.
            if (!m_destroyed) m_controller->OpenCardAtStart();
        },
        Qt::QueuedConnection);
}

void CZTPLAYDlg::keyPressEvent(QKeyEvent* event)
{
    // Each key goes to the controller, with Other standing for all but Enter and Escape. A key it
    // takes stops here, since QDialog would answer Escape by closing and Enter by pressing the
    // default button.
    MainController::Key key = MainController::Key::Other;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) key = MainController::Key::Enter;
    if (event->key() == Qt::Key_Escape) key = MainController::Key::Escape;
    if (m_controller->PreTranslateKey(key)) return;
    CLmSkinDialog::keyPressEvent(event);
}

void CZTPLAYDlg::dragEnterEvent(QDragEnterEvent* event)
{
    // Without acceptance here Qt sends no drop. The test admits remote addresses too; dropEvent
    // sorts those out.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CZTPLAYDlg::dropEvent(QDropEvent* event)
{
    std::vector<std::string> files;
    // Only files on this machine are kept. A drop with none of them is left unaccepted and the
    // controller does not hear of it.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdString());
    if (files.empty()) return;
    event->acceptProposedAction();
    m_controller->Sources().OnDropFiles(files);
}

// X11 window managers take no items into their window menu: the About entry
// is offered by a right click on the skin. A right click on a control that
// has no menu of its own comes up to the window too; it opens nothing.
void CZTPLAYDlg::contextMenuEvent(QContextMenuEvent* event)
{
    if (childAt(event->pos()) != nullptr) return;
    const std::string text = LoadUiString(MainText::About);
    if (text.empty()) return;
    QMenu menu(this);
    QAction* about = menu.addAction(Q(text));
    // exec() waits until the menu closes and answers null when it is dismissed, which matches no
    // entry.
    if (menu.exec(event->globalPos()) == about) m_controller->OnSysCommand(kSysCommandAbout);
}

// ------------------------------------------------------------------ MainView

void CZTPLAYDlg::EnableControl(int id, bool enable)
{
    // An id without a control is ignored, here and in the calls below, so the controller may name
    // controls that do not exist.
    if (QWidget* w = Control(id)) w->setEnabled(enable);
}

bool CZTPLAYDlg::IsControlEnabled(int id) const
{
    QWidget* w = Control(id);
    // Qt also answers false for an enabled control whose parent window is disabled.
    return w != nullptr && w->isEnabled();
}

void CZTPLAYDlg::ShowControl(int id, bool show)
{
    if (QWidget* w = Control(id)) w->setVisible(show);
}

void CZTPLAYDlg::SetButtonBitmap(int id, int bitmap)
{
    if (CLmSkinButton* button = Button(id)) button->SetSkin(static_cast<unsigned>(bitmap));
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

// Removes the rows only; the columns and their titles stay.
void CZTPLAYDlg::ClearList() { m_list->clear(); }

void CZTPLAYDlg::HideProgress() { m_progress->hide(); }

void CZTPLAYDlg::SetSliderRange(int id, int minimum, int maximum, bool redraw)
{
    if (auto* slider = qobject_cast<CBitmapSlider*>(Control(id))) slider->SetRange(minimum, maximum, redraw);
}

void CZTPLAYDlg::SetSliderRangeMax(int id, int maximum)
{
    // Moves the upper end alone: a slider of 0 to 100 given 250 becomes 0 to 250.
    if (auto* slider = qobject_cast<CBitmapSlider*>(Control(id))) slider->SetRange(slider->GetRangeMin(), maximum);
}

void CZTPLAYDlg::ApplySliderRange(int id)
{
    // Hands the slider the range it already has, without asking for a redraw.
    if (auto* slider = qobject_cast<CBitmapSlider*>(Control(id)))
        slider->SetRange(slider->GetRangeMin(), slider->GetRangeMax(), false);
}

int CZTPLAYDlg::SetSliderPos(int id, int position)
{
    auto* slider = qobject_cast<CBitmapSlider*>(Control(id));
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
    // The answer 0 has two meanings: the thumb stands at 0, or the id names no slider.
    return slider == nullptr ? 0 : slider->GetPos();
}

// Only schedules the painting, so several calls in a row are drawn once. UpdateWindow brings the
// drawing forward.
void CZTPLAYDlg::RepaintWindow(bool) { update(); }

// What is waiting to be painted is painted now; nothing more is marked.
void CZTPLAYDlg::UpdateWindow() { QCoreApplication::sendPostedEvents(this, QEvent::UpdateRequest); }

// With erase the picture goes: the display shows its fill colour until the
// engine presents again.
void CZTPLAYDlg::RepaintDisplay(bool erase)
{
    if (erase)
        m_display1->Clear();
    else
        m_display1->update();
}

void CZTPLAYDlg::LeaveFullScreen()
{
    // The display offers only a toggle, so the state is tested first; otherwise this call would
    // switch full screen on.
    if (m_display1->IsFullScreenShown()) m_display1->ToggleFullScreen();
}

void CZTPLAYDlg::EndDialog(int result)
{
    // Queued because the caller may be the controller itself: done() ends the controller's work,
    // and that has to wait until the present call has returned.
    QMetaObject::invokeMethod(
        this, [this, result] { done(result); }, Qt::QueuedConnection);
}

// The window has no frame: its geometry is its place on the screen. Its
// buttons are placed from there, not through the platform window, whose
// position a window manager's framing can leave stale (mapToGlobal then
// answers an earlier position of the window).
LayoutRect CZTPLAYDlg::WindowScreenRect() const
{
    const QRect g = geometry();
    return LayoutRect::FromXYWH(g.x(), g.y(), g.width(), g.height());
}

std::vector<LayoutRect> CZTPLAYDlg::SkinButtonsOnScreen() const
{
    std::vector<LayoutRect> buttons;
    for (const auto& entry : m_buttonWindows) {
        const QWidget* button = entry.second->Widget();
        // Asks whether the button would be seen if this window were shown, so buttons still count
        // while the window itself is hidden.
        if (!button || !button->isVisibleTo(this)) continue;
        // The window's place plus the button's place within it: a window at 100,50 with a button
        // at 20,30 gives 120,80.
        const QPoint at = geometry().topLeft() + button->mapTo(this, QPoint(0, 0));
        buttons.push_back(LayoutRect::FromXYWH(at.x(), at.y(), button->width(), button->height()));
    }
    return buttons;
}

LayoutRect CZTPLAYDlg::ScreenWorkArea() const
{
    // The screen the window is on comes first and the primary one stands in for it. With no screen
    // at all the area is empty, and the caller has to expect that.
    const QScreen* where = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!where) return LayoutRect{};
    const QRect a = where->availableGeometry();
    return LayoutRect::FromXYWH(a.x(), a.y(), a.width(), a.height());
}

int CZTPLAYDlg::MessageBox(const std::string& text, const std::string& caption, Icon icon, Buttons buttons)
{
    CentredMessageBox box(this);
    // A box without a caption carries the main window's title.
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
    // Escape or closing the box counts as Cancel. A box with Ok alone has no other answer, so it
    // gives kOk however it is closed.
    return box.exec() == QMessageBox::Ok ? kOk : kCancel;
}

bool CZTPLAYDlg::SaveFileDialog(const std::string& filter, std::string* path)
{
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Qt does not ask before an existing file is chosen, so the path returned may name one.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    (void)filter;
    dialog.setNameFilter(QStringLiteral("Files (*.jpg)"));
    // On a cancelled or empty choice the caller's path stays as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    *path = dialog.selectedFiles().front().toStdString();
    return true;
}

bool CZTPLAYDlg::RunSourceDialog()
{
    CSourcegetDlg dialog(*m_controller, m_engine, m_services.Drives(), m_settings, this);
    return dialog.exec() == QDialog::Accepted;
}

// The ToolBox has stored a new backup folder in the window's settings file.
void CZTPLAYDlg::CheckBackupFolder() { BackupFolderOwner::RefreshBackupFolder(*m_controller, m_settings); }

bool CZTPLAYDlg::RunToolBox()
{
    // A dialog of its own for this run, apart from m_checkToolBox, which the services hold. The
    // answer is not the dialog's result but whether a card was rewritten, so it is read before the
    // dialog goes out of scope.
    CFormatDlg dialog(*this, this,
                      CFormatDlg::Services{&m_engine, nullptr, nullptr, &m_settings, &m_services.Drives()});
    dialog.DoModal();
    return dialog.CardRewritten() != 0;
}

// The place is given before the window is shown, so that a window manager
// keeps it (it is the window's user-specified position).
void CZTPLAYDlg::OpenColorAdjust(int x, int y, int width, int height)
{
    // There is one colour window at a time; an open one is destroyed and not used again.
    CloseColorAdjust();
    auto* window = new CColorAdjustDlg(this, this);
    // Although it has a parent, the flag makes it a window of its own with its own place on the
    // screen.
    window->setWindowFlag(Qt::Window, true);
    window->setGeometry(x, y, width, height);
    // The filter and the pointer are both in place before show(): the first move or paint may
    // already tell the frame, and CheckColorAdjustFrame needs the pointer to read it.
    window->installEventFilter(this);
    m_colorAdjust = window;
    window->show();
}

void CZTPLAYDlg::MoveColorAdjust(int x, int y)
{
    // setGeometry places the inner area, where move() would place the outer corner of the frame.
    // So x and y mean the same here as in OpenColorAdjust.
    if (m_colorAdjust) m_colorAdjust->setGeometry(QRect(QPoint(x, y), m_colorAdjust->size()));
}

// A window manager frames the colour window after it is shown and before
// it shows it: from its first exposure on its frame is known (a move or a
// paint tells), and the window is placed again for a frame other than the
// one it was placed for, once that event is handled. Until then Qt answers
// no frame; a frame of negative widths is one it measured before the
// framing ended.
void CZTPLAYDlg::CheckColorAdjustFrame()
{
    const QWindow* handle = m_colorAdjust ? m_colorAdjust->windowHandle() : nullptr;
    if (!handle || !handle->isExposed()) return;
    const QMargins m = handle->frameMargins();
    if (m.left() < 0 || m.top() < 0 || m.right() < 0 || m.bottom() < 0) return;
    const LayoutMargins frame{m.left(), m.top(), m.right(), m.bottom()};
    // Only a changed frame is reported. Margins going from none to 1, 28, 1, 1 queue one call; the
    // paints that follow with the same margins queue nothing. The value outlives the window, so a
    // later one with the same frame is not reported either.
    if (frame == m_colorAdjustFrame) return;
    m_colorAdjustFrame = frame;
    // The controller is told later because it may move the window, and this code runs inside that
    // window's own event.
    QMetaObject::invokeMethod(
        this, [this] { m_controller->OnColorAdjustFramed(); }, Qt::QueuedConnection);
}

void CZTPLAYDlg::CloseColorAdjust()
{
    if (!m_colorAdjust) return;
    // The filter goes first, so that the events sent while the window is hidden and destroyed are
    // no longer watched.
    m_colorAdjust->removeEventFilter(this);
    m_colorAdjust->hide();
    delete m_colorAdjust.data();
}

void CZTPLAYDlg::SetColorAdjustTexts()
{
    if (m_colorAdjust) m_colorAdjust->SetTexts();
}

// The layout is built by the first pass, the set-up's.
void CZTPLAYDlg::Relayout(bool dockCheck)
{
    // The layout mode and the last file's index are copied from the controller before the pass, so
    // that the window's members are up to date while it runs.
    m_nLayoutMode = m_controller->LayoutMode();
    m_nLastFileIndx = m_controller->Recordings().LastFileIndx();
    const QRect before = frameGeometry();
    if (!m_layoutBuilt) {
        // Set before building, so that a pass started from within does not build a second time.
        m_layoutBuilt = true;
        m_layout.Build(this);
    }
    m_layout.Relayout(dockCheck);
    // Only a pass that really moved or resized the window waits for the window system's answer,
    // which event() then takes up. Waiting without a change would take the user's next move for
    // that answer.
    if (frameGeometry() != before) m_placeAnswerPending = true;
}

void CZTPLAYDlg::SetRepeatState(bool on) { m_layout.SetRepeatState(on ? 1 : 0); }

// ------------------------------------------------------------- LayoutOwner

LayoutWindow* CZTPLAYDlg::LayoutControl(int id)
{
    // Only the display and the link label are handed out as plain layout windows; buttons and
    // sliders have calls of their own below, and other ids get null.
    if (id == MainCtl::Display1) return m_displayWindow.get();
    if (id == MainCtl::LinkLabel) return m_linkWindow.get();
    return nullptr;
}

LayoutButton* CZTPLAYDlg::LayoutSkinButton(int id)
{
    auto it = m_buttonWindows.find(id);
    return it == m_buttonWindows.end() ? nullptr : it->second.get();
}

LayoutSlider* CZTPLAYDlg::LayoutBitmapSlider(int id)
{
    if (id == MainCtl::PositionSlider) return m_positionWindow.get();
    if (id == MainCtl::VolumeSlider) return m_volumeWindow.get();
    return nullptr;
}

LayoutWindow* CZTPLAYDlg::LayoutMapWindow()
{
    // The panel's own window wins over one set by SetMapWindow. Asking also creates the panels on
    // the first call.
    if (LayoutWindow* panel = Panels().LayoutMapWindow()) return panel;
    return m_mapWindow ? m_mapLayoutWindow.get() : nullptr;
}

LayoutWindow* CZTPLAYDlg::LayoutGSensorWindow()
{
    if (LayoutWindow* panel = Panels().LayoutGSensorWindow()) return panel;
    return m_gsensorWindow ? m_gsensorLayoutWindow.get() : nullptr;
}

LayoutSize CZTPLAYDlg::LayoutScreenSize() { return QtLayoutGeometry::PrimaryScreenSize(); }

LayoutRect CZTPLAYDlg::LayoutAvailableArea() { return QtLayoutGeometry::PrimaryAvailableArea(); }

LayoutSize CZTPLAYDlg::LayoutBitmapSize(unsigned bitmapId) { return QtLayoutGeometry::SkinBitmapSize(bitmapId); }

void CZTPLAYDlg::LayoutSetTextColor(uint32_t color)
{
    QPalette p = palette();
    // The lowest byte is red, the next green and the third blue: 0x806040 gives red 64, green 96
    // and blue 128.
    p.setColor(QPalette::WindowText, QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF)));
    setPalette(p);
}

// ------------------------------------------------------------ ToolBoxOwner

void CZTPLAYDlg::UpdateToolTips()
{
    m_layout.UpdateToolTips();
    m_controller->Transport().UpdatePlayButton();
    // The tip names what a click will do, not the present state: while repeat is on it offers to
    // switch it off.
    SetToolTip(MainCtl::Repeat,
               LoadUiString(m_controller->Transport().Repeat() ? MainText::OffRepeat : MainText::OnRepeat));
}

void CZTPLAYDlg::PostSystemCommand(int command)
{
    // The command runs once the caller has returned to the event loop, so a dialog that posts it
    // is not interrupted in its own work.
    QMetaObject::invokeMethod(
        this, [this, command] { m_controller->OnSysCommand(command); }, Qt::QueuedConnection);
}

// Worked out for the present moment on each call and not kept.
int CZTPLAYDlg::TimeZoneHours() const { return PcTimeZoneHours(std::time(nullptr)); }

// ------------------------------------------------- DisplayOwner, colours

void CZTPLAYDlg::GetColorAdjust(int* brightness, int* contrast, int* saturation) const
{
    m_controller->GetColorAdjust(brightness, contrast, saturation);
}

void CZTPLAYDlg::StoreColorAdjust(int brightness, int contrast, int saturation)
{
    // Keeps the values with the controller; SetColorAdjust below passes them to the engine without
    // storing them.
    m_controller->StoreColorAdjust(brightness, contrast, saturation);
}

void CZTPLAYDlg::SetColorAdjust(int brightness, int contrast, int saturation)
{
    m_engine.SetColorAdjust(nullptr, brightness, contrast, saturation);
}

// ------------------------------------------------ map and G-sensor panels

QtMainPanels& CZTPLAYDlg::Panels() const
{
    // Made on first use and kept. The call is const so that const members can use it too, while
    // the panels need a window they may change; hence the cast.
    if (!m_panels) {
        auto* self = const_cast<CZTPLAYDlg*>(this);
        m_panels = std::make_unique<QtMainPanels>(self, *m_controller, m_settings, self);
    }
    return *m_panels;
}

void CZTPLAYDlg::ShowAbout()
{
    CAboutDlg dialog(this);
    dialog.exec();
}

// ------------------------------------------------------ group operations

QtGroupOperationsView& CZTPLAYDlg::GroupUi() const
{
    if (!m_groupUi) {
        auto* self = const_cast<CZTPLAYDlg*>(this);
        // The view is given a lookup in place of the widgets: each id is resolved when it is asked
        // for, and an unknown one gives null. The lookup holds a plain pointer to this window and
        // must not be used after it.
        m_groupUi =
            std::make_unique<QtGroupOperationsView>(self, *m_controller, [self](int id) { return self->Control(id); });
        m_groupUi->SetSettings(&self->m_settings);
    }
    return *m_groupUi;
}
