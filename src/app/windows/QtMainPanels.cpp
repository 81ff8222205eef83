// The map and G-sensor panels on Qt.
#include "app/windows/QtMainPanels.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QWidget>

#include <algorithm>

#include "app/logic/CObjLayout.h"
#include "app/logic/LayoutOwner.h"
#include "app/logic/MainController.h"
#include "app/logic/RecordingsPart.h"
#include "app/logic/TransportPart.h"
#include "app/logic/MainIds.h"
#include "app/windows/QtGpsInfoLabels.h"
#include "app/windows/QtLayoutGeometry.h"
#include "ui/widgets/CGSensor.h"
#include "app/windows/MapWindowLoader.h"
#include "ui/widgets/CTransStatic.h"
#include "ui/logic/ProfileFile.h"
#include "mapweb/CGoogleMapDlg.h"
#include "ui/widgets/ControlTextFit.h"

namespace {

// The graph's size when it is made: the docked panel's height.
constexpr int kGSensorWidth = 640;
constexpr int kGSensorHeight = 54;

// The slot of a panel in m_shown and m_floatingFlag: 0 for the map, 1 for the G-sensor. Both
// arrays have two entries, so another panel kind would need a larger array and its own index.
int Index(MainPanelView::Panel panel) { return panel == MainPanelView::Panel::Map ? 0 : 1; }

// Takes the focus from a panel window about to move to another parent or to
// go. A click gives a child the focus in every window up its chain, active
// or not; a child the web view replaces while the panel floats would
// otherwise stay the main window's focus child after it is gone.
void ReleaseFocus(QWidget* panel, QWidget* window)
{
    if (!panel) return;
    // The panel keeps its own focus child apart from the window's, so both are asked.
    if (QWidget* focus = panel->focusWidget()) focus->clearFocus();
    // The window's focus is cleared only when it lies inside the panel; focus elsewhere in the
    // window stays where it is.
    if (QWidget* focus = window ? window->focusWidget() : nullptr; focus && panel->isAncestorOf(focus))
        focus->clearFocus();
}

}  // namespace

// m_self wraps the main window as a layout window, which serves as parent when a panel docks
// without a layout and as owner of the GPS labels. The route probe gets a function that posts its
// answers to this object.
QtMainPanels::QtMainPanels(QWidget* window, MainController& controller, const ProfileFile& settings,
                           LayoutOwner* layoutOwner)
    : m_window(window), m_controller(controller), m_settings(settings), m_layoutOwner(layoutOwner), m_self(window),
      m_routeProbe("/proc/net/route", "/proc/net/ipv6_route", RouteNetworkProbe::kDefaultTimeoutMs,
                   [this](std::function<void()> call) {
                       // Queued, so the answer runs from this object's event loop and not inside
                       // the probe's call. Qt drops calls still waiting when the object is
                       // destroyed, which keeps the probe's callbacks from reaching a dead object.
                       QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
                   })
{
}

// The panels go first, because that step also takes them out of the layout. The statics, the
// labels and the panels are held by guarded pointers: whatever the main window has already deleted
// is null here, and deleting null does nothing.
QtMainPanels::~QtMainPanels()
{
    DestroyPanels();
    for (auto& item : m_items) delete item.second.data();
    delete m_labels.data();
}

// Fixed settings win once they are set. Otherwise the store is read anew on each call, so a
// changed setting counts from the next map window on, while an open one keeps what it was created
// with.
MapPageSettings QtMainPanels::CurrentMapSettings() const
{
    return m_fixedMapSettings ? *m_fixedMapSettings : MapPageSettings::Load(m_settings);
}

std::string QtMainPanels::MapServiceAddress() const
{
    return CurrentMapSettings().googleApiUrl.trimmed().toStdString();
}

// Never null: the layout owner's set when it has one, else this object's own, which starts as a
// copy of kCompiledUiSet. The choice is made on each call, so it follows a later SetLayoutOwner.
STRUCT_UI_SET* QtMainPanels::UiSet()
{
    if (m_layoutOwner && m_layoutOwner->m_p_ui_set) return m_layoutOwner->m_p_ui_set;
    return &m_ownUiSet;
}

LayoutSize QtMainPanels::ScreenSize() const { return QtLayoutGeometry::PrimaryScreenSize(); }

// ----------------------------------------------------------------- map

void QtMainPanels::CreateMapWindow(int option, int page)
{
    // There is one map window at most. A second call leaves the open one as it is and ignores the
    // new option and page; it has to be destroyed first.
    if (m_map) return;
    ::MapWindow* map = MapWindowLoader::Create(m_window, this, option, page, CurrentMapSettings());
    // When no map window could be made, m_map stays null and the map calls below do nothing.
    if (!map) return;
    m_mapApi = map;
    m_map = map->Dialog();
    // The layout gives the window its size, docked or floating.
    m_map->setMinimumSize(0, 0);
    // Both limits are lifted, or a size fixed in the dialog would keep the layout from shrinking
    // or stretching it.
    m_map->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    m_mapLayout = std::make_unique<QtLayoutWindow>(m_map.data());
}

void QtMainPanels::ShowMapWindow(bool show)
{
    if (m_map) m_map->setVisible(show);
}

// The order matters. The layout's element is reset first, since it would otherwise keep a pointer
// to the wrapper that the next step frees. The focus is released while the dialog still exists,
// and only then is the dialog deleted, which turns m_map null. Without a map window the call is
// harmless, so it can be repeated.
void QtMainPanels::DestroyMapWindow()
{
    if (m_layoutOwner) m_layoutOwner->GetLayout().Map().Init(nullptr, nullptr, nullptr, 0);
    m_mapLayout.reset();
    ReleaseFocus(m_map.data(), m_window);
    delete m_map.data();
}

void QtMainPanels::MapUpdatePosition(const _GpsValEntry& fix, int showInfo)
{
    // m_mapApi is a plain pointer that isn't cleared when the dialog goes, so m_map is what tells
    // whether it may be used. The other map calls make the same test.
    if (m_map) m_mapApi->UpdatePosition(fix, showInfo);
}

void QtMainPanels::MapCallScript(const std::string& function)
{
    if (m_map) m_mapApi->CallJScript(QString::fromStdString(function));
}

void QtMainPanels::MapStatusReady()
{
    if (m_map) m_mapApi->SetStatusReady();
}

void QtMainPanels::MapStatusMark()
{
    if (m_map) m_mapApi->SetStatusMark();
}

void QtMainPanels::MapStatusPause()
{
    if (m_map) m_mapApi->SetStatusPause();
}

void QtMainPanels::MapStatusStop()
{
    if (m_map) m_mapApi->SetStatusStop();
}

// The window ends up visible even when it was hidden before the call.
void QtMainPanels::MapHideAndShow()
{
    if (!m_map) return;
    m_map->hide();
    m_map->show();
}

void QtMainPanels::MapNoSignal() { m_controller.Panels().ShowNoSignal(); }

void QtMainPanels::ClearGpsLabels() { m_controller.Panels().ClearGpsLabels(); }

// The wrapper can outlast a dialog that was deleted from elsewhere, so the dialog is tested and
// not the wrapper.
LayoutWindow* QtMainPanels::LayoutMapWindow() { return m_map ? m_mapLayout.get() : nullptr; }

// -------------------------------------------------------------- G-sensor

void QtMainPanels::CreateGSensorWindow(uint32_t backColor)
{
    // As with the map, an existing graph is kept and the new colour is ignored.
    if (m_gsensor) return;
    m_gsensor = new CGSensor(m_window, QSize(kGSensorWidth, kGSensorHeight));
    m_gsensor->installEventFilter(this);
    m_gsensorObject = m_gsensor.data();
    m_gsensorLayout = std::make_unique<QtLayoutWindow>(m_gsensor.data());
    // The graph starts as a docked child, so it loses its frame before the layout places it.
    m_gsensorLayout->RemoveFrame();
    m_gsensor->SetBackColor(backColor);
}

void QtMainPanels::ShowGSensorWindow(bool show)
{
    if (m_gsensor) m_gsensor->setVisible(show);
}

// Same order as for the map: layout element, wrapper, focus, window. The event filter is removed
// before the delete so that events sent during destruction no longer come here.
void QtMainPanels::DestroyGSensorWindow()
{
    if (m_layoutOwner) m_layoutOwner->GetLayout().GSensor().Init(nullptr, nullptr, nullptr, 0);
    m_gsensorLayout.reset();
    if (m_gsensor) m_gsensor->removeEventFilter(this);
    ReleaseFocus(m_gsensor.data(), m_window);
    delete m_gsensor.data();
}

void QtMainPanels::GSensorSetHeader(const GSensorHeader& header)
{
    if (m_gsensor) m_gsensor->SetHeader(header);
}

void QtMainPanels::GSensorSetSamples(const GSensorSampleArray& samples)
{
    if (m_gsensor) m_gsensor->SetSamples(samples);
}

void QtMainPanels::GSensorCopySamplesToGraph()
{
    if (m_gsensor) m_gsensor->CopySamplesToGraph();
}

void QtMainPanels::GSensorSetLayoutMode(int mode)
{
    if (m_gsensor) m_gsensor->SetLayoutMode(mode);
}

void QtMainPanels::GSensorClearReadout()
{
    if (m_gsensor) m_gsensor->ClearReadout();
}

void QtMainPanels::GSensorShowCurrentSample(double x, int position)
{
    if (m_gsensor) m_gsensor->ShowCurrentSample(x, position);
}

LayoutWindow* QtMainPanels::LayoutGSensorWindow() { return m_gsensor ? m_gsensorLayout.get() : nullptr; }

void QtMainPanels::DestroyPanels()
{
    DestroyMapWindow();
    DestroyGSensorWindow();
}

// Only the graph's close event is held back; all other events go on to the default handling.
bool QtMainPanels::eventFilter(QObject* watched, QEvent* event)
{
    // The close box of the floating graph: the controller decides, later.
    if (watched == m_gsensorObject.data() && event->type() == QEvent::Close) {
        // Ignoring the event and returning true keep Qt from closing the graph by itself, so it
        // stays as it is until the controller acts.
        event->ignore();
        MainController* controller = &m_controller;
        // Queued so that the controller runs after this event has been delivered; a graph
        // destroyed inside its own close event would be used again on the way back. The call
        // captures the controller and not this object, and it is dropped if the main window goes
        // first.
        QMetaObject::invokeMethod(
            m_window, [controller] { controller->Panels().OnGSensorClosed(); }, Qt::QueuedConnection);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------- layout

CObjLayoutBase* QtMainPanels::Element(Panel panel)
{
    // Null tells the callers that there is no layout and that they must manage with the local
    // flags and the window itself.
    if (!m_layoutOwner) return nullptr;
    CObjLayout& layout = m_layoutOwner->GetLayout();
    // The cast gives both branches a common type; the two elements have different classes.
    return panel == Panel::Map ? static_cast<CObjLayoutBase*>(&layout.Map()) : &layout.GSensor();
}

LayoutWindow* QtMainPanels::WindowOf(Panel panel)
{
    return panel == Panel::Map ? LayoutMapWindow() : LayoutGSensorWindow();
}

// The flag is noted here even with a layout, so the local copy follows what was last asked for.
void QtMainPanels::SetPanelShown(Panel panel, bool shown)
{
    m_shown[Index(panel)] = shown;
    if (CObjLayoutBase* e = Element(panel)) e->SetShown(shown);
}

void QtMainPanels::SetPanelFloatingFlag(Panel panel, bool floating)
{
    m_floatingFlag[Index(panel)] = floating;
    if (CObjLayoutBase* e = Element(panel)) e->SetFloatingFlag(floating);
}

// With a layout the element answers. Without one, a thick frame counts as floating. False means
// that there was no answer, and with neither layout nor window *floating is left untouched.
bool QtMainPanels::QueryPanelFloating(Panel panel, bool* floating)
{
    LayoutWindow* w = WindowOf(panel);
    if (CObjLayoutBase* e = Element(panel)) return e->QueryFloating(w, *floating) != 0;
    if (!w) return false;
    *floating = w->HasThickFrame();
    return true;
}

void QtMainPanels::SetPanelDocking(Panel panel, bool floating)
{
    LayoutWindow* w = WindowOf(panel);
    m_floatingFlag[Index(panel)] = floating;
    // Must come before the window changes its parent, while the panel can still be found as part
    // of the main window's focus chain.
    ReleaseFocus(QtLayoutWidgetHandle::WidgetOf(w), m_window);
    if (CObjLayoutBase* e = Element(panel)) {
        e->SetDocking(w, floating);
        return;
    }
    // No layout: dock or float in place and show the window again.
    if (!w) return;
    // The last argument says docked, the opposite of floating: SetPanelDocking(panel, true) passes
    // false.
    CObjLayoutBase::DockWindow(w, &m_self, !floating);
    w->Show(true);
}

void QtMainPanels::PlaceStatusItems()
{
    if (m_layoutOwner) m_layoutOwner->GetLayout().PlaceStatusItems();
}

// -------------------------------------------------------------- GPS area

CTransStatic* QtMainPanels::GpsItemWidget(GpsItem item) const
{
    // find() and not [], which would add an empty entry for an item never created. A found entry
    // can still be null when its static has been deleted.
    auto it = m_items.find(item);
    return it == m_items.end() ? nullptr : it->second.data();
}

void QtMainPanels::CreateGpsItem(GpsItem item, const LayoutRect& rect, int bitmap)
{
    // The label widget is made once, with the first item and before its static. Qt stacks later
    // children on top, so the statics lie above it.
    if (!m_labels) {
        m_labels = new QtGpsInfoLabels(m_window, m_controller.Panels());
        m_labels->show();
    }
    auto* s = new CTransStatic(m_window);
    s->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    // The caption shows text and ignores the bitmap argument; the other items show a bitmap and no
    // text.
    if (item == GpsItem::Caption) {
        s->setFont(QtGpsInfoLabels::AreaFont());
        s->SetTextColor(0xFFFFFF);
    } else {
        s->SetBitmapId(static_cast<unsigned>(bitmap));
    }
    // Stays hidden until ShowGpsItem asks for it.
    s->hide();
    // Creating an item again replaces its static. The first time, the map adds a null entry here
    // and the delete does nothing.
    delete m_items[item].data();
    m_items[item] = s;
}

void QtMainPanels::ShowGpsItem(GpsItem item, bool show)
{
    if (CTransStatic* s = GpsItemWidget(item)) s->setVisible(show);
    if (m_labels) m_labels->update();
}

void QtMainPanels::SetGpsItemBitmap(GpsItem item, int bitmap)
{
    if (CTransStatic* s = GpsItemWidget(item)) s->SetBitmapId(static_cast<unsigned>(bitmap));
}

void QtMainPanels::SetGpsCaption(const std::string& text)
{
    if (CTransStatic* s = GpsItemWidget(GpsItem::Caption)) {
        s->SetWindowText(QString::fromStdString(text));
        // The caption's room is fixed; a longer translation gets a narrower
        // or smaller area font.
        ControlTextFit::Fit(s, QtGpsInfoLabels::AreaFont());
    }
}

// Both unit buttons go to the same place, each keeping its own size. The current rectangle is read
// only for that size, and a button the layout doesn't have is skipped.
void QtMainPanels::MoveUnitButtons(int x, int y)
{
    if (!m_layoutOwner) return;
    for (int id : {MainCtl::SpeedKmh, MainCtl::SpeedMph}) {
        if (LayoutButton* b = m_layoutOwner->LayoutSkinButton(id)) {
            const LayoutRect now = b->ScreenRect();
            b->Move(LayoutRect::FromXYWH(x, y, now.Width(), now.Height()), true);
        }
    }
}

// ------------------------------------------------------------ map owner

int QtMainPanels::RecordCount() const
{
    // The last index plus one, held between 0 and the number of stored records. With last index 4
    // and 3 records, min(5, 3) gives 3; with last index -1 the count is 0.
    const int listed = m_controller.Recordings().LastFileIndx() + 1;
    return std::max(0, std::min(listed, static_cast<int>(m_controller.Recordings().Records().size())));
}

// The index isn't checked, so it must be from 0 to RecordCount() - 1. RecordFrames has the same
// rule.
int QtMainPanels::RecordGroup(int i) const
{
    return m_controller.Recordings().Records()[static_cast<size_t>(i)].m_nGroup;
}

uint32_t QtMainPanels::RecordFrames(int i) const
{
    return m_controller.Recordings().Records()[static_cast<size_t>(i)].m_dwFrames;
}

int QtMainPanels::CurrentGroup() const { return m_controller.Recordings().SelItem(); }

int QtMainPanels::CurrentFileNumber() const { return m_controller.Recordings().CurFileIndx(); }

// Reads through the transport part's player and hands back the engine's result unchanged.
bool QtMainPanels::ReadGpsTrack(std::vector<_GpsValEntry>* out, int first, int count)
{
    return m_controller.Engine().GetGpsTrackByGroup(m_controller.Transport().Player(), out, first, count);
}

// A direct call, not a posted one: the controller has handled the message by the time this
// returns.
void QtMainPanels::SendMapMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    m_controller.OnEngineMessage(message, wParam, lParam);
}

void QtMainPanels::ToggleMapWindow(int mode, int option) { m_controller.Panels().ToggleMapWindow(mode, option); }

void QtMainPanels::RebuildMap() { m_controller.Panels().RebuildMap(); }
