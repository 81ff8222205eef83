// The main window's layout engine.
#include "app/logic/CObjLayout.h"

#include <cstdio>

#include "app/logic/LayoutOwner.h"
#include "app/logic/LayoutWindow.h"
#include "common/UiText.h"

// The two tooltip columns combine. A number alone gives the text in the UI language, a fixed text
// alone is used as it stands, and both together make the fixed text a printf pattern around the
// numbered text, as in the rotate row. The array size is stated in the header as well, so adding a
// row changes both.
const LayoutButtonSkin kLayoutButtonSkins[26] = {
    {LayoutId::kOpen, 162, 106, nullptr},
    {LayoutId::kStop, 149, 109, nullptr},
    {LayoutId::kPause, 152, 107, nullptr},
    {LayoutId::kSlow, 160, 113, nullptr},
    {LayoutId::kFast, 159, 112, nullptr},
    {LayoutId::kSnapshot, 1005, 110, nullptr},
    {LayoutId::kSave, 154, 111, nullptr},
    {LayoutId::kToolBox, 161, 114, nullptr},
    {LayoutId::kMinimize, 155, 0, nullptr},
    {LayoutId::kExit, 151, 0, nullptr},
    {LayoutId::kDelete, 189, 349, nullptr},
    {LayoutId::kUnLock, 198, 32791, nullptr},
    {LayoutId::kGSensor, 196, 32792, nullptr},
    {LayoutId::kMap, 195, 32793, nullptr},
    {LayoutId::kViewLarge, 177, 32796, nullptr},
    {LayoutId::kViewMedium, 178, 32795, nullptr},
    {LayoutId::kViewSmall, 179, 32794, nullptr},
    {LayoutId::kSpeedKmh, 202, 0, nullptr},
    {LayoutId::kSpeedMph, 203, 0, nullptr},
    {LayoutId::kRepair, 204, 450, nullptr},
    {LayoutId::kDockMap, 224, 0, nullptr},
    {LayoutId::kDockGSensor, 224, 0, nullptr},
    {LayoutId::kKml, 246, 0, "KML"},
    {LayoutId::kRotate, 256, 148, "%s 180\u00B0"},
    {LayoutId::kRepeat, 257, 150, nullptr},
    {LayoutId::kColorAdjust, 273, 159, nullptr},
};

namespace {

// The windows of the five button groups, in order.
constexpr int kGroup0[] = {LayoutId::kExit, LayoutId::kMinimize};
constexpr int kGroup1[] = {LayoutId::kViewLarge, LayoutId::kViewMedium, LayoutId::kViewSmall};
constexpr int kGroup2[] = {LayoutId::kSlow, LayoutId::kStop, LayoutId::kPause, LayoutId::kFast};
constexpr int kGroup3[] = {LayoutId::kOpen, LayoutId::kSnapshot, LayoutId::kSave, LayoutId::kDelete,
                           LayoutId::kToolBox};
constexpr int kGroup4[] = {LayoutId::kRepeat,  LayoutId::kRotate, LayoutId::kKml,    LayoutId::kMap,
                           LayoutId::kGSensor, LayoutId::kRepair, LayoutId::kUnLock, LayoutId::kColorAdjust};

struct GroupSpec {
    const int* ids;
    int count;
};

// The counts are written by hand and must match the arrays, because InitElements reads exactly
// that many ids. The position here is the group number, and a group may not grow past kGroupSize,
// or its elements would run into the next group's slots.
constexpr GroupSpec kGroups[] = {{kGroup0, 2}, {kGroup1, 3}, {kGroup2, 4}, {kGroup3, 5}, {kGroup4, 8}};

// The tooltip text of a button: a text number, a fixed text, or a fixed
// pattern around a text number ("%s 180°").
std::string ToolTipText(const LayoutButtonSkin& skin)
{
    if (skin.tooltipText == 0) return skin.tooltipFixed ? skin.tooltipFixed : "";
    const std::string text = LoadUiString(skin.tooltipText);
    if (!skin.tooltipFixed) return text;
    // The pattern must hold exactly one %s, for the one argument passed. A result longer than 255
    // bytes is cut to fit and still ends in a null.
    char buf[256];
    std::snprintf(buf, sizeof buf, skin.tooltipFixed, text.c_str());
    return buf;
}

}  // namespace

// All elements first get this object's own settings record, with no owner or window; Build gives
// them those later. They keep pointers into this object, so a copied layout would still read the
// settings of its source, which is why copying is deleted.
CObjLayout::CObjLayout() : m_uiSet(kCompiledUiSet), m_columns(kCompiledColumnWidths)
{
    CObjLayoutBase* elements[] = {&m_body,     &m_view,   &m_grid,    &m_list,         &m_map,         &m_gsensor,
                                  &m_progress, &m_slider, &m_buttons, &m_volumeSlider, &m_gsensorDock, &m_mapDock};
    for (CObjLayoutBase* e : elements) e->Init(nullptr, nullptr, &m_uiSet, 0);
    for (CObjLayoutBase& e : m_groupItems) e.Init(nullptr, nullptr, &m_uiSet, 0);
}

bool CObjLayout::IsGSensorDocked()
{
    if (!m_owner) return false;
    LayoutWindow* w = m_owner->LayoutGSensorWindow();
    return w && m_gsensor.IsDockedWindow(w);
}

bool CObjLayout::IsMapDocked()
{
    if (!m_owner) return false;
    LayoutWindow* w = m_owner->LayoutMapWindow();
    return w && m_map.IsDockedWindow(w);
}

bool CObjLayout::IsViewButtonScreenSmall() const
{
    // The two limits differ: a width of exactly 1024 counts as small, a height of exactly 768 does
    // not. So 1024 x 768 and 1280 x 720 are small, while 1280 x 768 is not.
    return m_owner && (m_owner->m_nScreenWidth <= 1024 || m_owner->m_nScreenHeight < 768);
}

LayoutRect CObjLayout::AvailableArea() const
{
    if (!m_owner) return LayoutRect{};
    const LayoutRect area = m_owner->LayoutAvailableArea();
    if (!area.IsEmpty()) return area;
    return LayoutRect::FromXYWH(0, 0, m_owner->m_nScreenWidth, m_owner->m_nScreenHeight);
}

bool CObjLayout::ViewFits(int mode) const
{
    if (!m_owner) return true;
    const LayoutRect area = m_owner->LayoutAvailableArea();
    const LayoutSize body = BodySize(mode);
    return body.width <= area.Width() && body.height <= area.Height();
}

bool CObjLayout::IsViewButtonShown(int mode) const
{
    if (IsViewButtonScreenSmall() || !ViewFits(mode)) return false;
    // The count includes the mode asked about. If only the small view fits, it is 1 and no button
    // shows, as there is nothing to switch to; if medium and small fit, it is 2 and both get their
    // button, while the large one was already refused above.
    int fitting = 0;
    for (int m = 0; m < 3; ++m)
        if (ViewFits(m)) ++fitting;
    return fitting > 1;
}

// The steps depend on each other: the elements need their owner and windows before anything is
// placed, and the first Relayout needs all the rest. With a null owner the layout stays unbuilt,
// and the methods that need an owner return early.
void CObjLayout::Build(LayoutOwner* owner)
{
    if (!owner) return;
    m_owner = owner;
    STRUCT_UI_SET* ui = &m_uiSet;

    InitElements(owner, ui);
    PlaceAtStart(owner, ui);
    ApplyColors(owner, ui);

    // 12. Tooltips.
    ApplyToolTips(true);

    // 13. Grid and list by their shown flags.
    m_grid.ShowWindow(m_grid.IsShown());
    m_list.ShowWindow(m_list.IsShown());

    // Stores the screen size in the owner, where IsViewButtonScreenSmall and the fallback in
    // AvailableArea read it, so it has to precede the first pass.
    FitScreen(owner, ui);

    // 15. The G-sensor panel as the settings want it; the map's start square.
    m_gsensor.SetShown(ui->m_bGsensorDef != 0);
    m_map.SetPlacement(ui->m_rcMap.x, ui->m_rcMap.y, 300, 300);

    // 16. The first pass.
    Relayout(true);
}

void CObjLayout::WindowPlaced(LayoutPoint at)
{
    if (!m_owner) return;
    const LayoutRect b = m_body.Rect();
    // When the window landed just where the body already is, there is nothing to follow. Otherwise
    // only the origin changes and the body keeps its size.
    if (b.left == at.x && b.top == at.y) return;
    m_body.SetRect(LayoutRect::FromXYWH(at.x, at.y, b.Width(), b.Height()));
    // Only mode 0 has panels that the layout itself floats beside the window, so the other modes
    // are done once the body's origin is right.
    if (m_owner->m_nLayoutMode != 0) return;
    // A panel the user floated stays where they put it.
    if (m_gsensor.IsShown() && !m_gsensor.IsFloating()) {
        m_gsensor.CalcRect();
        m_gsensor.AttachAndMove(m_owner->LayoutGSensorWindow());
    }
    m_map.CalcRect();
}

void CObjLayout::InitElements(LayoutOwner* owner, STRUCT_UI_SET* ui)
{
    // 1. The elements and their windows.
    m_body.Init(owner, owner->LayoutSelf(), ui, 0);
    m_view.Init(owner, owner->LayoutControl(LayoutId::kDisplay), ui, 0);
    m_progress.Init(owner, owner->LayoutProgressBar(), ui, 0);
    m_slider.Init(owner, owner->LayoutBitmapSlider(LayoutId::kPositionSlider), ui, 0);
    m_grid.Init(owner, owner->LayoutFileGrid(), ui, 0);
    m_list.Init(owner, owner->LayoutRecordList(), ui, 0);
    m_list.SetScale(0.25f);
    m_map.Init(owner, owner->LayoutMapWindow(), ui, 0);
    m_gsensor.Init(owner, owner->LayoutGSensorWindow(), ui, 0);
    m_volumeSlider.Init(owner, owner->LayoutBitmapSlider(LayoutId::kVolumeSlider), ui, 0);
    // This element places many buttons, so it has no window of its own. Its rectangle serves as an
    // offset for them: zero here, and set from the body's height in step 9 of Relayout.
    m_buttons.Init(owner, nullptr, ui, 0);
    m_buttons.SetRect(LayoutRect{});
    m_buttons.SetRepeatState(0);

    // 2. The five button groups.
    for (int g = 0; g < kGroupCount; ++g) m_groupCount[g] = 0;
    // Element k of group g sits in slot g * 10 + k of the flat array: group 3, index 2 is slot 32
    // and gets the Save button. Groups 5 to 9 keep the count of 0 set above.
    for (int g = 0; g < 5; ++g) {
        m_groupCount[g] = kGroups[g].count;
        for (int k = 0; k < kGroups[g].count; ++k)
            GroupElement(g, k).Init(owner, owner->LayoutSkinButton(kGroups[g].ids[k]), ui, 0);
    }

    // 3. The progress bar, empty and hidden.
    if (LayoutProgress* p = owner->LayoutProgressBar()) {
        p->SetRange(0, 100);
        p->SetPos(0);
        p->Show(false);
    }
}

void CObjLayout::PlaceAtStart(LayoutOwner* owner, STRUCT_UI_SET* ui)
{
    // 4. The window at its start placement.
    m_body.SetPlacement(ui->m_rcWindow.x, ui->m_rcWindow.y, ui->m_rcWindow.width, ui->m_rcWindow.height);
    m_body.MoveWindow();

    // 5. A G-sensor window made before the layout loses its caption.
    if (LayoutWindow* gs = owner->LayoutGSensorWindow()) gs->RemoveFrame();

    // 6. The grid at its start rectangle.
    m_grid.SetPlacement(ui->m_rcGrid.x, ui->m_rcGrid.y, ui->m_rcGrid.width, ui->m_rcGrid.height);

    // 7. Minimise and Exit at their start points.
    if (LayoutButton* b = owner->LayoutSkinButton(LayoutId::kMinimize)) {
        // Only the width and height of this rectangle are used. The settings give the position
        // alone, so the button keeps its present size.
        const LayoutRect now = b->ScreenRect();
        b->Move(LayoutRect::FromXYWH(ui->m_ptMinimize.x, ui->m_ptMinimize.y, now.Width(), now.Height()), true);
        b->SetSkin(155);
    }
    if (LayoutButton* b = owner->LayoutSkinButton(LayoutId::kExit)) {
        const LayoutRect now = b->ScreenRect();
        b->Move(LayoutRect::FromXYWH(ui->m_ptExit.x, ui->m_ptExit.y, now.Width(), now.Height()), true);
        b->SetSkin(151);
    }

    // 8. The skin buttons; the speed-unit and docking buttons start hidden.
    m_buttons.CalcRect();
    for (int id : {LayoutId::kSpeedKmh, LayoutId::kSpeedMph, LayoutId::kDockMap, LayoutId::kDockGSensor})
        if (LayoutButton* b = owner->LayoutSkinButton(id)) b->Show(false);

    // 9. The docking buttons, one frame of the four-state strip wide.
    const LayoutSize dock = owner->LayoutBitmapSize(224);
    m_gsensorDock.Init(owner, owner->LayoutSkinButton(LayoutId::kDockGSensor), ui, 0);
    m_gsensorDock.SetRect(LayoutRect{0, 0, dock.width / 4, dock.height});
    m_mapDock.Init(owner, owner->LayoutSkinButton(LayoutId::kDockMap), ui, 0);
    m_mapDock.SetRect(LayoutRect{0, 0, dock.width / 4, dock.height});

    // 10. The title.
    if (LayoutWindow* self = owner->LayoutSelf()) self->SetTitle("VelkorPlayer");
}

void CObjLayout::ApplyColors(LayoutOwner* owner, STRUCT_UI_SET* ui)
{
    // 11. Colours.
    if (LayoutProgress* p = owner->LayoutProgressBar()) {
        p->SetBarColor(ui->m_colors[UI_COLOR_PROGRESS_BAR]);
        p->SetTextColor(ui->m_colors[UI_COLOR_PROGRESS_TEXT]);
        p->SetTextBkColor(ui->m_colors[UI_COLOR_PROGRESS_TEXT_ON_BAR]);
        p->SetBkColor(ui->m_colors[UI_COLOR_PROGRESS_BK]);
    }
    if (LayoutGrid* g = owner->LayoutFileGrid()) {
        // The fixed colours here and for the list below are white or grey, with three equal bytes,
        // so they do not depend on the order of red and blue.
        g->SetBkColor(0xFFFFFF);
        g->SetGridLineColor(0xC0C0C0);
    }
    // This goes to the owner and stands outside the grid check, so it is applied even when there
    // is no grid.
    owner->LayoutSetTextColor(ui->m_colors[UI_COLOR_LIST_TEXT]);
    if (LayoutList* l = owner->LayoutRecordList()) {
        l->SetTextColor(ui->m_colors[UI_COLOR_LIST_TEXT]);
        l->SetBkColor(0xFFFFFF);
        l->SetColor(1, 0xFFFFFF);
        l->SetColor(2, 0x808080);
        l->SetColor(3, ui->m_colors[UI_COLOR_LIST_3]);
        l->SetColor(4, ui->m_colors[UI_COLOR_LIST_4]);
        l->SetColor(5, ui->m_colors[UI_COLOR_LIST_5]);
        l->SetColor(6, ui->m_colors[UI_COLOR_LIST_6]);
    }
}

void CObjLayout::FitScreen(LayoutOwner* owner, STRUCT_UI_SET* ui)
{
    // 14. Screen fit.
    const LayoutSize screen = owner->LayoutScreenSize();
    owner->m_nScreenWidth = screen.width;
    owner->m_nScreenHeight = screen.height;
    // Only exactly 1024 x 768 sets the small-screen flag. Of the others, 1280 x 720 gets a height
    // of 568, the value for the whole range from 600 to 767, and 1280 x 768 gets 736 without the
    // flag. Lower or higher screens, such as 1920 x 1080, keep the height from the settings.
    if (screen.width == 1024 && screen.height == 768) {
        owner->m_bSmallScreen = 1;
        ui->m_rcWindow.height = 736;
    } else {
        owner->m_bSmallScreen = 0;
        if (screen.height >= 600 && screen.height <= 767)
            ui->m_rcWindow.height = 568;
        else if (screen.height == 768)
            ui->m_rcWindow.height = 736;
    }
}

void CObjLayout::ApplyToolTips(bool withFixed)
{
    if (!m_owner) return;
    for (const LayoutButtonSkin& skin : kLayoutButtonSkins) {
        // A language change passes false and so skips rows with only a fixed text, such as KML,
        // which no language alters. The rotate row has a number too and is made anew. Rows with
        // neither are skipped in both cases.
        if (skin.tooltipText == 0 && !(withFixed && skin.tooltipFixed)) continue;
        if (LayoutButton* b = m_owner->LayoutSkinButton(skin.id)) b->SetToolTip(ToolTipText(skin));
    }
}

void CObjLayout::UpdateToolTips() { ApplyToolTips(false); }

void CObjLayout::SetRepeatState(int state)
{
    // The element is told even when there is no owner yet, but Build sets the state back to 0, so
    // a state that should last has to be set after it.
    m_buttons.SetRepeatState(state);
    if (!m_owner) return;
    if (LayoutButton* b = m_owner->LayoutSkinButton(LayoutId::kRepeat)) {
        // State 1 has its own bitmap; every other value shows the one from the skin table.
        b->SetSkin(state == 1 ? 258 : 257);
        b->Invalidate(nullptr, true);
    }
}

void CObjLayout::MoveChild(LayoutWindow* window, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (window) window->Move(LayoutRect::FromXYWH(x, y, width, height), true);
}

void CObjLayout::PlaceStatusItems()
{
    if (!m_owner) return;
    m_map.CalcRect();
    m_gsensor.CalcRect();
    LayoutWindow* volume = m_owner->LayoutBitmapSlider(LayoutId::kVolumeSlider);
    LayoutWindow* icon = m_owner->LayoutVolumeIcon();
    if (volume || icon) {
        LayoutWindow* self = m_owner->LayoutSelf();
        // The items hang from the window's lower edge. At a height of 736 the icon covers 710 to
        // 726 and the slider 711 to 724. The window's real height is preferred, and the body's
        // computed one serves only when there is no window. Relayout calls this twice because the
        // body may change height between the two calls.
        const int32_t h = self ? self->ScreenRect().Height() : m_body.Rect().Height();
        if (icon) icon->Move(LayoutRect::FromXYWH(540, h - 26, 16, 16), true);
        if (volume) volume->Move(LayoutRect::FromXYWH(560, h - 25, 100, 13), true);
        if (LayoutWindow* link = m_owner->LayoutControl(LayoutId::kLinkLabel)) link->Show(false);
    }
}

void CObjLayout::Redraw()
{
    if (!m_owner) return;
    if (LayoutWindow* self = m_owner->LayoutSelf()) {
        // Nothing happens between lock and release; the release is what brings the repaint, as at
        // the end of Relayout.
        self->LockUpdates(true);
        self->LockUpdates(false);
    }
}

// Brings one panel's window in line with the layout mode and the element's floating flag.
// lastAction keeps DockWindow from being called again on each pass for a state already asked for.
// The owner is used without a check, so the caller has to make sure there is one, as Relayout
// does.
void CObjLayout::DockingPass(CObjLayoutBase& element, LayoutWindow* window, int& lastAction)
{
    if (!element.IsShown()) {
        // Forgetting the last action lets a panel that is shown again be docked or floated afresh.
        lastAction = 0;
        return;
    }
    LayoutWindow* parent = m_owner->LayoutSelf();
    bool floating = false;
    // The value in floating counts only when the query succeeds, which is why the test below pairs
    // it with known.
    const bool known = element.QueryFloating(window, floating) != 0;
    const bool docked = element.IsDockedWindow(window);
    if (m_owner->m_nLayoutMode == 0) {
        // The large view has no room for panels: a docked one floats, once.
        if (docked) {
            if (lastAction != 2) CObjLayoutBase::DockWindow(window, parent, false);
            lastAction = 2;
            element.CalcRect();
        }
        element.AttachAndMove(window);
        return;
    }
    const bool wantsFloating = element.IsFloating();
    // Takes in a window that floats against the element's flag, and one already docked that should
    // stay so. Going from medium to large and back, with the flag clear, moves lastAction from 1
    // to 2 and to 1 again, with one DockWindow call for each change. A window that floats as
    // wanted matches neither branch and is left alone.
    if ((known && floating && !wantsFloating) || (docked && !wantsFloating)) {
        if (lastAction != 1) {
            CObjLayoutBase::DockWindow(window, parent, true);
            element.SetFloatingFlag(false);
        }
        lastAction = 1;
        element.CalcRect();
    } else if (docked && wantsFloating) {
        if (lastAction != 2) CObjLayoutBase::DockWindow(window, parent, false);
        lastAction = 2;
        element.CalcRect();
    }
}

void CObjLayout::Relayout(bool dockCheck)
{
    if (!m_owner) return;
    LayoutWindow* self = m_owner->LayoutSelf();
    const int mode = m_owner->m_nLayoutMode;

    // 1. The view; the display moves when the view's width changes.
    m_view.CalcRect();
    // The remembered width starts at 0, so the first pass with a view of any width moves the
    // display.
    if (m_view.Rect().Width() != m_lastViewWidth) {
        if (LayoutWindow* display = m_owner->LayoutControl(LayoutId::kDisplay)) display->Move(m_view.Rect(), true);
        m_lastViewWidth = m_view.Rect().Width();
        // The lock is taken only here but released at step 13 in every pass. A return added in
        // between would leave the window locked.
        if (self) self->LockUpdates(true);
    }

    // 2. The body. Its height here comes from the list's rectangle of the
    // layout before, so the final pass (8) places it again from where the
    // window was: a window that fits the new size stays where it was.
    const LayoutPoint origin = m_body.Origin();
    m_body.CalcRect();
    m_body.MoveWindow();

    // 3. The buttons and the status items.
    m_buttons.CalcRect();
    PlaceStatusItems();

    // 4. The progress bar.
    m_progress.CalcRect();
    m_progress.MoveWindow();

    // 5. Grid and list on or off.
    m_grid.ShowWindow(m_grid.IsShown());
    // The large view hides the list whatever its flag says. The flag itself is not touched, so the
    // list comes back when the mode changes.
    m_list.ShowWindow(m_list.IsShown() && mode != 0);

    // 6. Docking of the map, then of the G-sensor window.
    if (dockCheck) {
        DockingPass(m_map, m_owner->LayoutMapWindow(), m_mapLastAction);
        DockingPass(m_gsensor, m_owner->LayoutGSensorWindow(), m_gsensorLastAction);
    }

    // 7. The G-sensor panel.
    if (m_gsensor.IsShown()) {
        // When dockCheck is false, this is the only step of the pass that moves the G-sensor
        // window.
        m_gsensor.CalcRect();
        m_gsensor.AttachAndMove(m_owner->LayoutGSensorWindow());
    }

    // 8. List, grid and body again.
    m_list.CalcRect();
    // The list goes before the body because the body takes its height from the list's rectangle;
    // in the other order, the body would again use the old one.
    m_list.MoveWindow();
    m_grid.CalcRect();
    m_grid.MoveWindow();
    m_body.StartFrom(origin);
    m_body.CalcRect();
    m_body.MoveWindow();

    // 9. The buttons below the body.
    const int32_t t = m_body.Rect().Height() - 752;
    // The rectangle has no size and only carries the vertical shift: a body 752 high gives 0, one
    // of 736 gives -16 and so moves the buttons up by 16.
    m_buttons.SetRect(LayoutRect{0, t, 0, t});
    m_buttons.CalcRect();

    // 10. The map and the status items.
    m_map.CalcRect();
    PlaceStatusItems();

    // 11. The list's columns.
    if (LayoutList* list = m_owner->LayoutRecordList())
        for (int i = 0; i < 5; ++i) list->SetColumnWidth(i, m_columns.m_nCurrent[i]);

    // 12. A grid of another height shows another number of rows.
    if (m_grid.Rect().Height() != m_lastGridHeight) {
        // Refilling is tied to a change of height, so passes that leave the grid as it was keep
        // its contents. The remembered height starts at 0, which makes the first pass with a
        // visible height fill it.
        m_owner->RefillGrid();
        m_lastGridHeight = m_grid.Rect().Height();
    }

    // 13. Repaint everything at once.
    if (self) self->LockUpdates(false);
    for (LayoutWindow* w : {m_owner->LayoutGSensorWindow(), m_owner->LayoutMapWindow()}) {
        if (!w) continue;
        w->Show(true);
        w->Invalidate(nullptr, true);
    }

    // 14. The slider.
    m_slider.CalcRect();
}
