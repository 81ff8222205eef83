// The map and G-sensor panels of the main window.
#include "app/logic/MainPanels.h"

#include <algorithm>
#include <cstdio>

#include "app/logic/MainController.h"
#include "app/logic/MainIds.h"
#include "app/logic/MainView.h"
#include "app/logic/NetworkProbe.h"
#include "app/logic/RecordingsPart.h"
#include "app/logic/StructUiSet.h"
#include "common/UiText.h"

namespace {

namespace Text {
constexpr int Warning = 147;
constexpr int ServiceUnreachable = 157;
constexpr int NoNetwork = 329;
constexpr int LowResolution = 333;
constexpr int SpeedCaption = 339;
}  // namespace Text

constexpr double kMph = 0.6214;

std::string Format(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

// Only the two references are stored, so the controller and the view must outlive this object.
MainPanels::MainPanels(MainController& controller, MainView& view) : m_ctl(controller), m_view(view) {}

// Asked of the view on each use and never cached. The answer may be null, so callers test it or go
// through HasMap and HasGSensor, which are false without a panel view.
MainPanelView* MainPanels::Panel() const { return m_view.PanelView(); }

bool MainPanels::HasMap() const
{
    MainPanelView* p = Panel();
    return p != nullptr && p->HasMapWindow();
}

bool MainPanels::HasGSensor() const
{
    MainPanelView* p = Panel();
    return p != nullptr && p->HasGSensorWindow();
}

// The icon argument indexes the array below, so it must be 0 (information) or 1 (exclamation). A
// caption of 0 gives an empty title instead of a text lookup.
void MainPanels::Box(int text, int caption, int icon)
{
    const MainView::Icon icons[] = {MainView::Icon::Information, MainView::Icon::Exclamation};
    m_view.MessageBox(LoadUiString(text), caption == 0 ? std::string() : LoadUiString(caption), icons[icon],
                      MainView::Buttons::Ok);
}

bool MainPanels::PaintsGpsInfo() const { return m_bMapOn != 0; }

// ------------------------------------------------------------------ start

void MainPanels::OpenPanelsAtStart()
{
    if (m_bMapEnable) {
        CreateGpsInfoLabels();
        CreateCompassIcon();
        if (m_bMapWindowWanted) {
            // The toggle starts from the hidden area; the information
            // setting then shows or hides the area of the open map.
            const int showInfo = m_bMapOn;
            // The setting was saved above because the toggle overwrites m_bMapOn. Since
            // CreateGpsInfoLabels left m_bInfoShown at 0, this makes a mode-5 toggle take its
            // opening path; with a setting of 1 left in place it would only hide the area and open
            // no map.
            m_bMapOn = m_bInfoShown;
            ToggleMapWindow(5, showInfo);
            ShowMapInfoArea(showInfo != 0);
        }
    }
    if (m_bGSensorWindowWanted) CreateGSensorWindow(5);
}

void MainPanels::OnSpeedUnit(int id)
{
    // A press counts only when its button matches the current unit, so a repeated command changes
    // nothing. The new unit reaches the speed text with the next UpdateGpsInfo.
    if (id == MainCtl::SpeedKmh && m_bSpeedMph == 0) {
        m_bSpeedMph = 1;
        m_view.ShowControl(MainCtl::SpeedKmh, false);
        m_view.ShowControl(MainCtl::SpeedMph, true);
    } else if (id == MainCtl::SpeedMph && m_bSpeedMph == 1) {
        m_bSpeedMph = 0;
        m_view.ShowControl(MainCtl::SpeedKmh, true);
        m_view.ShowControl(MainCtl::SpeedMph, false);
    }
}

// -------------------------------------------------------------------- map

void MainPanels::ToggleMapWindow(int mode, int option)
{
    // Mode 5 turns the information area on and starts opening the map, or turns the area off if it
    // was on. Other modes close an open map window and don't read option. The opening has two
    // halves: this one up to the reach check, and FinishMapToggle once the answer is there.
    MainPanelView* p = Panel();
    if (p == nullptr) return;
    if (mode == 5) {
        if (MapCheckRunning()) return;
        const bool wasOn = m_bMapOn != 0;
        m_bMapOn = wasOn ? 0 : 1;
        // Only the area goes here; a map window stays as it is. After an opening that failed for
        // lack of a network m_bMapOn is still set, so the next mode-5 call ends here too.
        if (wasOn) {
            ShowMapInfoArea(false);
            return;
        }
        ShowMapInfoArea(true);
        if (!p->Network().IsConnected()) {
            Box(Text::NoNetwork, Text::Warning, 1);
            return;
        }
        // The connect may take the check's whole time: the window goes on
        // meanwhile, and the toggle ends when the answer comes.
        auto check = std::make_shared<int>(0);
        m_mapCheck = check;
        // The callback holds only a weak pointer. Once this method has returned, m_mapCheck is the
        // sole owner, so AbandonMapCheck or the end of this object expires it and a late answer
        // returns before it touches this.
        std::weak_ptr<int> current = check;
        // Set only around the call, so FinishMapToggle can tell an answer given inside CheckReach,
        // where the caller still does its own focus update, from one that comes later.
        m_bInReachCall = true;
        p->Network().CheckReach(p->MapServiceAddress(), [this, current, option](bool reached) {
            if (current.expired()) return;
            FinishMapToggle(option, reached);
        });
        m_bInReachCall = false;
        return;
    }
    if (!p->HasMapWindow()) return;
    // Cleared here as well because ShowMapInfoArea sets m_bMapOn only when the area's visibility
    // changes. With the area already hidden a leftover 1 would make the next mode-5 toggle hide
    // instead of open.
    m_bMapOn = 0;
    // The script-statement limit has nothing to remove here.
    p->ShowMapWindow(false);
    ShowMapInfoArea(false);
    p->DestroyMapWindow();
    // Must come before Relayout, which would otherwise still find the destroyed window's panel
    // marked as shown.
    p->SetPanelShown(MainPanelView::Panel::Map, false);
    m_view.Relayout(true);
}

void MainPanels::FinishMapToggle(int option, bool reached)
{
    // Ends the check on success and failure alike, and before the box; while m_mapCheck is set,
    // map presses and mode-5 toggles return at once.
    m_mapCheck.reset();
    MainPanelView* p = Panel();
    if (p == nullptr) return;
    if (!reached) {
        Box(Text::ServiceUnreachable, Text::Warning, 1);
        return;
    }
    if (!p->HasMapWindow()) {
        SetScriptStatementLimit();
        p->CreateMapWindow(option, m_nMapSelect);
    }
    p->SetPanelShown(MainPanelView::Panel::Map, true);
    m_view.Relayout(true);
    p->ShowMapWindow(true);
    // A later answer: the callers' focus update again, now that the map can
    // take its mark.
    if (!m_bInReachCall) m_ctl.Recordings().UpdateFileFocus();
}

void MainPanels::OnGoogleMap()
{
    if (MapCheckRunning()) return;
    // The choice follows the window and not m_bMapOn, so an open map is closed even when its
    // information area is hidden.
    if (HasMap())
        ToggleMapWindow(0, 0);
    else
        ToggleMapWindow(5, 1);
    m_ctl.Recordings().UpdateFileFocus();
}

void MainPanels::RebuildMap()
{
    // Meant for an open map: the first press closes it and clears m_bMapOn, which lets the second
    // take the opening path. With no map open the first press starts the opening, and a check
    // still running swallows the second.
    OnGoogleMap();
    OnGoogleMap();
}

void MainPanels::RefreshMapSelect(int page)
{
    // Samples can ask for the same page again and again; without this return each would close and
    // reopen the map.
    if (page == m_nMapSelect) return;
    // Stored before the reopening because FinishMapToggle passes it to CreateMapWindow. With no
    // map open this is all that happens, and the next opening uses the page.
    m_nMapSelect = page;
    if (!HasMap()) return;
    ToggleMapWindow(0, 0);
    m_ctl.Recordings().UpdateFileFocus();
    ToggleMapWindow(5, 1);
    m_ctl.Recordings().UpdateFileFocus();
}

// The heading is counted in steps of 22.5 degrees, two steps to a bitmap. A heading of 200 gives d
// = 8.9, which k = 4 matches (8 to below 10), so the result is 248 + 5 = 253. Values outside the
// tested ranges, such as 0 or a negative heading, give kCompassNorth.
int MainPanels::CompassBitmap(double heading)
{
    const double d = heading / 22.5;
    if (d > 0 && d < 2) return kCompassNorth + 1;
    for (int k = 1; k < 7; ++k)
        if (d >= 2 * k && d < 2 * k + 2) return kCompassNorth + 1 + k;
    return kCompassNorth;
}

void MainPanels::SetCompassIcon(int k)
{
    // Takes an offset from kCompassNorth, not a bitmap id; the clamp keeps the result within 248
    // to 255. The state is updated even when the compass item hasn't been made.
    m_nCompassSelected = kCompassNorth + std::clamp(k, 0, 7);
    m_nCompassShown = m_nCompassSelected;
    if (MainPanelView* p = Panel(); p != nullptr && m_bCompassMade)
        p->SetGpsItemBitmap(MainPanelView::GpsItem::Compass, m_nCompassShown);
}

void MainPanels::OnGpsSample(const _GpsValEntry* entry)
{
    if (entry == nullptr) return;
    // Changes for the value texts go into a copy, because the entry is borrowed and the map is
    // given the original below.
    _GpsValEntry copy = *entry;
    if (m_bMapOn) {
        // A valid fix in this range asks for page 0; any other fix leaves the page alone. The
        // refresh may close the map and wait for a new reach check, which is why the window is
        // tested again further down.
        if (copy.valid && copy.lat >= 22 && copy.lat <= 25 && copy.lng >= 120 && copy.lng <= 122) RefreshMapSelect(0);
        // Zeros are what UpdateGpsInfo takes for no data: the texts become dashes and the
        // satellite goes to its off picture.
        if (!copy.valid) copy.lat = copy.lng = copy.speed = 0;
        UpdateGpsInfo(copy);
        SetCompassIcon(CompassBitmap(copy.heading) - kCompassNorth);
    }
    MainPanelView* p = Panel();
    if (p == nullptr || !p->HasMapWindow()) return;
    if (!p->Network().IsConnected()) {
        // Closed before the box, so that later samples find no map window, return above and don't
        // bring the box up again.
        ToggleMapWindow(0, 0);
        Box(Text::NoNetwork, Text::Warning, 1);
        return;
    }
    p->MapUpdatePosition(*entry, m_bMapOn);
}

void MainPanels::UpdateGpsInfo(const _GpsValEntry& entry)
{
    DlgTextLabel& lng = m_labels[Longitude];
    DlgTextLabel& lat = m_labels[Latitude];
    if (entry.lng == 0) {
        lng.SetTextColor(kGrey);
        lng.SetText("-");
    } else {
        ShowGpsIcons(true);
        lng.SetText(Format(entry.lng > 0 ? "%.4f E      " : "%.4f W      ", entry.lng));
    }
    if (entry.lat == 0) {
        lat.SetTextColor(kGrey);
        lat.SetText("-");
    } else {
        ShowGpsIcons(true);
        lat.SetText(Format(entry.lat > 0 ? "%.4f N        " : "%.4f S        ", entry.lat));
    }
    // Only when all three values are zero does the area count as without signal. A speed without a
    // position still turns the satellite on and is shown next to two dashes.
    if (entry.speed == 0 && entry.lng == 0 && entry.lat == 0) {
        ShowGpsIcons(false);
        m_labels[Speed].SetText("    -    ");
        return;
    }
    ShowGpsIcons(true);
    // Samples carry km/h; the factor is applied for display only. A speed of 100 becomes 62.14 and
    // is shown as 62.1.
    const double speed = m_bSpeedMph ? entry.speed * kMph : entry.speed;
    m_labels[Speed].SetText(Format("%3.1f                   ", speed));
}

void MainPanels::SetAllLabelColors(uint32_t color)
{
    for (DlgTextLabel& label : m_labels) label.SetTextColor(color);
}

void MainPanels::ShowGpsIcons(bool data)
{
    MainPanelView* p = Panel();
    // While the area is hidden nothing is switched and m_bGpsIconOn keeps its value. The branches
    // below act only on a change, so a steady stream of samples doesn't redraw the items or
    // recolour the texts.
    if (!m_bInfoShown || !m_bGpsItemsMade || p == nullptr) return;
    if (!m_bGpsIconOn && data) {
        p->ShowGpsItem(MainPanelView::GpsItem::SatelliteOn, true);
        p->ShowGpsItem(MainPanelView::GpsItem::SatelliteOff, false);
        SetAllLabelColors(kOrange);
        m_bGpsIconOn = 1;
    } else if (m_bGpsIconOn && !data) {
        p->ShowGpsItem(MainPanelView::GpsItem::SatelliteOn, false);
        p->ShowGpsItem(MainPanelView::GpsItem::SatelliteOff, true);
        SetAllLabelColors(kGrey);
        m_bGpsIconOn = 0;
    }
}

void MainPanels::ShowMapInfoArea(bool show)
{
    MainPanelView* p = Panel();
    using Item = MainPanelView::GpsItem;
    if ((show ? 1 : 0) != m_bInfoShown) {
        if (p != nullptr && m_bGpsItemsMade) p->ShowGpsItem(Item::Caption, show);
        for (DlgTextLabel& label : m_labels) label.Show(show);
        if (p != nullptr && m_bCompassMade) p->ShowGpsItem(Item::Compass, show);
        m_view.ShowControl(MainCtl::SpeedMph, m_bSpeedMph != 0);
        m_view.ShowControl(MainCtl::SpeedKmh, m_bSpeedMph == 0);
        // Set before ShowGpsIcons is called below, which returns at once while this is 0. m_bMapOn
        // follows it, so hiding the area also stops the painting of the value texts.
        m_bInfoShown = show ? 1 : 0;
        m_bMapOn = m_bInfoShown;
    }
    if (show) {
        ShowGpsIcons(false);
        if (p != nullptr && m_bGpsItemsMade) {
            // Needed besides ShowGpsIcons(false), which does nothing if the signal was already
            // off, whereas hiding the area took both satellites away.
            p->ShowGpsItem(Item::SatelliteOn, false);
            p->ShowGpsItem(Item::SatelliteOff, true);
        }
    } else {
        if (p != nullptr && m_bGpsItemsMade) {
            p->ShowGpsItem(Item::SatelliteOn, false);
            p->ShowGpsItem(Item::SatelliteOff, false);
        }
        // Hides both unit buttons, one of which the block above has just shown according to the
        // current unit.
        m_view.ShowControl(MainCtl::SpeedKmh, false);
        m_view.ShowControl(MainCtl::SpeedMph, false);
    }
}

void MainPanels::CreateGpsInfoLabels()
{
    MainPanelView* p = Panel();
    // Once per window: the places move fields of the settings record.
    if (p == nullptr || m_bGpsItemsMade || p->UiSet() == nullptr) return;
    m_bGpsItemsMade = true;
    STRUCT_UI_SET& ui = *p->UiSet();
    using Item = MainPanelView::GpsItem;
    ui.m_rcGpsInfo.x += 30;
    const UiSetRect& g = ui.m_rcGpsInfo;
    const LayoutRect satellite = LayoutRect::FromXYWH(g.x, g.y, g.width, g.height);
    p->CreateGpsItem(Item::SatelliteOn, satellite, kSatelliteOn);
    p->CreateGpsItem(Item::SatelliteOff, satellite, kSatelliteOff);
    // The rest of the area is placed from m. With a record x of 100 and a width of 40, x becomes
    // 130 and m is 150: the texts start at 180, 260 and 400, the caption at 340 and the unit
    // buttons at 450.
    const int m = g.x + g.width - 20;
    p->CreateGpsItem(Item::Caption, LayoutRect::FromXYWH(m + 190, 20, 60, 16), 0);
    static constexpr int kLabelX[3] = {30, 110, 250};
    for (int i = 0; i < 3; ++i) {
        m_labels[i].SetOwner(p->GpsLabelOwner());
        m_labels[i].SetTextColor(kGrey);
        m_labels[i].SetRect(m + kLabelX[i], 20, 70, 16);
    }
    // Entries 7 and 8 are the two unit buttons. Both get the same x since only one shows at a
    // time, and the record is changed along with the controls so that the two agree.
    ui.m_ptButtons[7].x = m + 300;
    ui.m_ptButtons[8].x = m + 300;
    p->MoveUnitButtons(m + 300, ui.m_ptButtons[7].y);
    p->SetGpsCaption(LoadUiString(Text::SpeedCaption));
    m_bSpeedMph = 0;
    // Matches the items just made hidden, so the first ShowMapInfoArea(true) sees a change and
    // shows them.
    m_bInfoShown = 0;
    m_bGpsIconOn = 0;
    UpdateGpsInfo(_GpsValEntry{});
}

void MainPanels::CreateCompassIcon()
{
    MainPanelView* p = Panel();
    if (p == nullptr || m_bCompassMade || p->UiSet() == nullptr) return;
    // Guards the shift of m_rcSignal below, which would otherwise move up by one more on each
    // call.
    m_bCompassMade = true;
    STRUCT_UI_SET& ui = *p->UiSet();
    ui.m_rcSignal.y -= 1;
    const UiSetRect& s = ui.m_rcSignal;
    p->CreateGpsItem(MainPanelView::GpsItem::Compass, LayoutRect::FromXYWH(s.x, s.y, s.width, s.height), kCompassNone);
    m_nCompassShown = kCompassNone;
    m_nCompassSelected = kCompassSouth;
}

void MainPanels::ClearGpsLabels()
{
    for (DlgTextLabel& label : m_labels) label.SetText(" ");
}

// Empties the open window only; the held header and sample copy stay until FreeGSensorCopy.
void MainPanels::ClearGSensor()
{
    if (!HasGSensor()) return;
    // A header without samples empties the graph.
    Panel()->GSensorSetHeader(GSensorHeader{});
    Panel()->GSensorClearReadout();
}

void MainPanels::UpdateLanguageTexts()
{
    if (MainPanelView* p = Panel(); p != nullptr && m_bGpsItemsMade) p->SetGpsCaption(LoadUiString(Text::SpeedCaption));
}

void MainPanels::OnGpsClear()
{
    if (HasMap()) Panel()->MapSetStatusReady();
}

void MainPanels::OnMapClosed()
{
    if (!HasMap()) return;
    ToggleMapWindow(0, m_bMapOn);
    m_view.Relayout(true);
}

void MainPanels::OnSaveStarted()
{
    if (!HasMap()) return;
    Panel()->ShowMapWindow(false);
    Panel()->ShowMapWindow(true);
}

// --------------------------------------------------------------- G-sensor

void MainPanels::OnGSensor()
{
    MainPanelView* p = Panel();
    if (p == nullptr) return;
    if (p->HasGSensorWindow()) {
        CreateGSensorWindow(0);
        p->PlaceStatusItems();
    } else {
        const LayoutSize screen = p->ScreenSize();
        // Either side being too small is enough: 1280 by 720 brings the box. It only informs, and
        // the window opens all the same.
        if (screen.width < 1024 || screen.height < 768) Box(Text::LowResolution, 0, 0);
        CreateGSensorWindow(5);
        p->PlaceStatusItems();
        p->GSensorSetLayoutMode(m_ctl.LayoutMode());
    }
    // m_bVista is 0 here: no extra video redraw.
    m_ctl.Recordings().UpdateFileFocus();
}

void MainPanels::CreateGSensorWindow(int mode)
{
    MainPanelView* p = Panel();
    if (p == nullptr) return;
    using P = MainPanelView::Panel;
    if (mode == 5) {
        if (p->HasGSensorWindow()) return;
        const STRUCT_UI_SET* ui = p->UiSet();
        p->CreateGSensorWindow(ui ? ui->m_colors[UI_COLOR_GSENSOR_BK] : kCompiledUiSet.m_colors[UI_COLOR_GSENSOR_BK]);
        p->SetPanelFloatingFlag(P::GSensor, false);
        p->SetPanelShown(P::GSensor, true);
        m_view.Relayout(true);
        p->ShowGSensorWindow(true);
        // A window opened in the middle of playback gets the data that was reported before it
        // existed.
        if (m_pGSensorCopy) {
            p->GSensorSetHeader(m_GSensorHeader);
            p->GSensorSetSamples(*m_pGSensorCopy);
            p->GSensorCopySamplesToGraph();
        }
        return;
    }
    if (!p->HasGSensorWindow()) return;
    p->ShowGSensorWindow(false);
    p->DestroyGSensorWindow();
    p->SetPanelShown(P::GSensor, false);
    m_view.Relayout(true);
}

void MainPanels::OnGSensorHeader(const GSensorHeader* header)
{
    if (header == nullptr) return;
    if (HasGSensor()) Panel()->GSensorSetHeader(*header);
    // Kept even with no window open: OnGSensorData reads its size to count the samples, so a
    // header must come before its data.
    m_GSensorHeader = *header;
}

void MainPanels::FreeGSensorCopy()
{
    m_pGSensorCopy.reset();
    // With a size of 0 the next OnGSensorData computes no announced samples and keeps an empty
    // copy until a new header arrives.
    m_GSensorHeader.size = 0;
}

void MainPanels::SetWindowsWanted(bool map, bool gsensor)
{
    m_bMapWindowWanted = map;
    m_bGSensorWindowWanted = gsensor;
}

void MainPanels::OnGSensorData(const GSensorSampleArray* samples)
{
    if (samples == nullptr) return;
    if (HasGSensor()) Panel()->GSensorSetSamples(*samples);
    // The copy holds what the held header announces, never more than the
    // array brings.
    const size_t announced = m_GSensorHeader.size / GSensorSample::kFileSize;
    // If the header announces 100 samples and the array holds 80, 80 are copied; with 120 in the
    // array, 100 are. An open window is handed the whole array, only the copy is cut.
    const size_t n = std::min(announced, samples->size());
    m_pGSensorCopy = std::make_unique<GSensorSampleArray>(samples->begin(), samples->begin() + long(n));
}

// ---------------------------------------------------------------- docking

void MainPanels::OnDockChildWindow(int which)
{
    MainPanelView* p = Panel();
    if (p == nullptr || m_ctl.LayoutMode() == 0) return;
    MainPanelView::Panel panel;
    if (which == kMapDialog && p->HasMapWindow())
        panel = MainPanelView::Panel::Map;
    else if (which == kGSensorDialog && p->HasGSensorWindow())
        panel = MainPanelView::Panel::GSensor;
    else
        return;
    bool floating = false;
    if (!p->QueryPanelFloating(panel, &floating)) return;
    // Passes the opposite of the present state, so a floating panel is docked and a docked one
    // floats.
    p->SetPanelDocking(panel, !floating);
    m_view.Relayout(false);
}
