// Scripted stand-ins for the main window and its controls, as the layout
// sees them: each window remembers its place, parent, frame, visibility,
// skin and tooltip, and counts its moves and style changes.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/CObjLayout.h"
#include "app/logic/LayoutOwner.h"
#include "app/logic/LayoutWindow.h"

namespace layout_test {

// Place and style shared by every fake window.
struct FakeState {
    LayoutRect rect;                     // parent client coordinates, or screen for top-level
    LayoutMargins frame;                 // the window system's frame while top-level
    std::optional<FloatingFrame> place;  // the last place asked by client height
    // The parent is kept twice: as the interface pointer that MakeChild received, and as that
    // window's record, so Screen can climb without a cast. MakeChild sets both and MakePopup
    // clears both, so they must change together.
    LayoutWindow* parent = nullptr;
    const FakeState* parentState = nullptr;
    LayoutWindow* owner = nullptr;  // a top-level window's owner
    bool topLevel = false;
    bool thick = false;
    bool shown = false;
    int moves = 0;
    int childChanges = 0;
    int popupChanges = 0;
    int locks = 0;  // held update locks
    std::string title;
    std::string toolTip;

    // Adds up the offsets of the parents until it meets a top-level window or one without a parent
    // record, whose rect is taken as it is. A child at (8, 38) in a main window at (100, 50) gives
    // (108, 88); right and bottom shift by the same amounts, so the size is kept.
    LayoutRect Screen() const
    {
        if (topLevel || !parentState) return rect;
        const LayoutRect p = parentState->Screen();
        return LayoutRect{rect.left + p.left, rect.top + p.top, rect.right + p.left, rect.bottom + p.top};
    }
};

// Implements the window calls once for each control interface. Base has to be LayoutWindow or a
// class derived from it, since the overrides below come from there; the control fakes add just
// their own setters.
template <class Base>
class FakeWindowOf : public Base {
public:
    FakeState s;

    LayoutRect ScreenRect() const override { return s.Screen(); }
    void Move(const LayoutRect& rect, bool) override
    {
        s.rect = rect;
        // A plain move forgets the last floating place, so s.place has a value only if the latest
        // move was a MoveFloating.
        s.place.reset();
        ++s.moves;
    }
    void MoveFloating(const FloatingFrame& place, bool) override
    {
        // The frame is added around the asked client area, and FrameMargins is zero for a child.
        // MakePopup therefore has to come before this call, or the rect lacks the frame.
        s.rect = place.FrameRect(FrameMargins());
        s.place = place;
        ++s.moves;
    }
    LayoutMargins FrameMargins() const override { return s.topLevel ? s.frame : LayoutMargins{}; }
    void Show(bool show) override { s.shown = show; }
    bool HasThickFrame() const override { return s.thick; }
    // Drops the thick style alone: topLevel stays, so s.frame still counts in FrameMargins
    // afterwards.
    void RemoveFrame() override { s.thick = false; }
    void MakeChild(LayoutWindow* parent) override;
    // The rect is not converted. Numbers that were parent coordinates are read as screen
    // coordinates from here on, until the next move.
    void MakePopup(LayoutWindow* owner) override
    {
        s.owner = owner;
        s.parent = nullptr;
        s.parentState = nullptr;
        s.topLevel = true;
        s.thick = true;
        ++s.popupChanges;
    }
    // Locks add up but one unlock releases them all: lock, lock, unlock leaves 0, not 1.
    void LockUpdates(bool lock) override { s.locks = lock ? s.locks + 1 : 0; }
    void SetTitle(const std::string& title) override { s.title = title; }
    void SetToolTip(const std::string& text) override { s.toolTip = text; }
    void Invalidate(const LayoutRect*, bool) override {}
};

// Declared ahead because MakeChild below calls it, while its body needs the complete control fakes
// for its casts.
inline FakeState* StateOf(LayoutWindow* w);

template <class Base>
void FakeWindowOf<Base>::MakeChild(LayoutWindow* parent)
{
    // Mirrors MakePopup, and leaves the rect unconverted too. The parent's record is held by
    // address, so the parent must outlive its use here. A null parent leaves parentState null, and
    // Screen then returns the bare rect.
    s.owner = nullptr;
    s.parent = parent;
    s.parentState = StateOf(parent);
    s.topLevel = false;
    s.thick = false;
    ++s.childChanges;
}

using FakeWindow = FakeWindowOf<LayoutWindow>;

class FakeButton : public FakeWindowOf<LayoutButton> {
public:
    unsigned skin = 0;
    int frameW = 0;
    int frameH = 0;
    void SetSkin(unsigned id) override;  // sizes the button to one frame
    void GetFrameSize(int& w, int& h) const override
    {
        w = frameW;
        h = frameH;
    }
};

class FakeSlider : public FakeWindowOf<LayoutSlider> {
public:
    unsigned channel = 0;
    unsigned activeChannel = 0;
    // Keeps the two bitmap ids, ignores the rest and reports success whatever the ids are.
    bool SetBitmapChannel(unsigned id, unsigned active, bool, uint32_t, int, int) override
    {
        channel = id;
        activeChannel = active;
        return true;
    }
};

class FakeProgress : public FakeWindowOf<LayoutProgress> {
public:
    // The starting -1, like the 1 in the colours, differs from 0, so a test can tell a value set
    // to 0 or black from one that was not set.
    int lower = -1, upper = -1, pos = -1;
    uint32_t bar = 1, text = 1, textBk = 1, bk = 1;
    void SetRange(int l, int u) override
    {
        lower = l;
        upper = u;
    }
    void SetPos(int p) override { pos = p; }
    void SetBarColor(uint32_t c) override { bar = c; }
    void SetTextColor(uint32_t c) override { text = c; }
    void SetTextBkColor(uint32_t c) override { textBk = c; }
    void SetBkColor(uint32_t c) override { bk = c; }
};

class FakeList : public FakeWindowOf<LayoutList> {
public:
    uint32_t text = 1, bk = 1;
    std::array<uint32_t, 7> colors{1, 1, 1, 1, 1, 1, 1};
    std::array<int, 5> columns{};
    void SetTextColor(uint32_t c) override { text = c; }
    void SetBkColor(uint32_t c) override { bk = c; }
    // at() throws std::out_of_range for an index outside 0 to 6, and outside 0 to 4 for the
    // columns, so a wrong index fails the test instead of writing past the array.
    void SetColor(int i, uint32_t c) override { colors.at(i) = c; }
    void SetColumnWidth(int col, int w) override { columns.at(col) = w; }
    // What a cell needs: this many pixels a byte of its text (0: cannot tell).
    int cellPixelsPerByte = 0;
    // Counts bytes, not characters: at 6 pixels a byte "ID" needs 12, and a two-byte UTF-8 letter
    // counts as two. The column is ignored.
    int CellWidthFor(int, const std::string& t) const override
    {
        return cellPixelsPerByte * static_cast<int>(t.size());
    }
};

class FakeGrid : public FakeWindowOf<LayoutGrid> {
public:
    uint32_t bk = 1, line = 1;
    void SetBkColor(uint32_t c) override { bk = c; }
    void SetGridLineColor(uint32_t c) override { line = c; }
};

// Size of a skin bitmap as the generated art has it: strips of four
// 45 x 24 pictures, bitmap 224 100 wide.
inline LayoutSize FakeBitmapSize(unsigned id)
{
    if (id == 224) return LayoutSize{100, 20};
    return LayoutSize{180, 24};
}

class FakeMainWindow : public LayoutOwner {
public:
    // The available area is the whole screen unless it is given.
    explicit FakeMainWindow(LayoutSize screen, std::optional<LayoutSize> available = std::nullopt);

    CObjLayout layout;
    LayoutSize screen;
    LayoutSize available;         // the screen less its panels
    LayoutPoint availableOrigin;  // the area's top-left (a panel on the top or left edge)
    FakeWindow self;
    FakeWindow display;
    FakeWindow link;
    FakeWindow volumeIcon;
    FakeProgress progress;
    FakeList list;
    FakeGrid grid;
    FakeSlider position;
    FakeSlider volume;
    std::map<int, std::unique_ptr<FakeButton>> buttons;
    FakeWindow mapWindow;
    FakeWindow gsensorWindow;
    // The panel objects live as long as this window; these flags decide whether the layout is
    // handed their address or null.
    bool mapExists = false;
    bool gsensorExists = false;
    int refills = 0;
    int playButtonUpdates = 0;
    uint32_t textColor = 1;

    // Set-up as the main window runs it: Build with its own pass, then two
    // more passes.
    void SetUp();
    // Makes the G-sensor window, docked and shown, as its toggle does.
    void CreateGSensor();
    // Makes the map window, shown, as its toggle does.
    void CreateMap();
    // Throws for an id that is not in kLayoutButtonSkins, where LayoutSkinButton answers null.
    FakeButton& Button(int id) { return *buttons.at(id); }

    CObjLayout& GetLayout() override { return layout; }
    LayoutWindow* LayoutSelf() override { return &self; }
    LayoutWindow* LayoutControl(int id) override;
    LayoutButton* LayoutSkinButton(int id) override;
    LayoutSlider* LayoutBitmapSlider(int id) override;
    LayoutProgress* LayoutProgressBar() override { return &progress; }
    LayoutList* LayoutRecordList() override { return &list; }
    LayoutGrid* LayoutFileGrid() override { return &grid; }
    LayoutWindow* LayoutVolumeIcon() override { return &volumeIcon; }
    LayoutWindow* LayoutMapWindow() override { return mapExists ? &mapWindow : nullptr; }
    LayoutWindow* LayoutGSensorWindow() override { return gsensorExists ? &gsensorWindow : nullptr; }
    LayoutSize LayoutScreenSize() override { return screen; }
    // Origin and size are separate so that a test can put a panel on the top or left: origin (0,
    // 30) with 1280 x 994 gives an area from y 30 to y 1024.
    LayoutRect LayoutAvailableArea() override
    {
        return LayoutRect::FromXYWH(availableOrigin.x, availableOrigin.y, available.width, available.height);
    }
    LayoutSize LayoutBitmapSize(unsigned id) override { return FakeBitmapSize(id); }
    void LayoutSetTextColor(uint32_t c) override { textColor = c; }
    void RefillGrid() override { ++refills; }
    void UpdatePlayButton() override { ++playButtonUpdates; }
};

// The instances of FakeWindowOf share no base that holds the state, so each fake type needs its
// own cast. A new fake has to be added here; otherwise its children get no parentState and their
// Screen leaves out its offset.
inline FakeState* StateOf(LayoutWindow* w)
{
    if (!w) return nullptr;
    if (auto* f = dynamic_cast<FakeWindow*>(w)) return &f->s;
    if (auto* f = dynamic_cast<FakeButton*>(w)) return &f->s;
    if (auto* f = dynamic_cast<FakeSlider*>(w)) return &f->s;
    if (auto* f = dynamic_cast<FakeProgress*>(w)) return &f->s;
    if (auto* f = dynamic_cast<FakeList*>(w)) return &f->s;
    if (auto* f = dynamic_cast<FakeGrid*>(w)) return &f->s;
    return nullptr;
}

// A strip holds four pictures side by side, so a button is a quarter of its width: 180 x 24 gives
// 45 x 24, and id 224 gives 25 x 20. The top-left corner stays and the move counter is untouched.
inline void FakeButton::SetSkin(unsigned id)
{
    skin = id;
    const LayoutSize size = FakeBitmapSize(id);
    frameW = size.width / 4;
    frameH = size.height;
    s.rect.right = s.rect.left + frameW;
    s.rect.bottom = s.rect.top + frameH;
}

inline FakeMainWindow::FakeMainWindow(LayoutSize screenSize, std::optional<LayoutSize> availableSize)
    : screen(screenSize), available(availableSize.value_or(screenSize))
{
    // The shown flags are set before Build first runs in SetUp. The map and the G-sensor start
    // hidden and are turned on by CreateMap and CreateGSensor.
    m_p_ui_set = layout.UiSet();
    layout.Grid().SetShown(true);
    layout.List().SetShown(true);
    layout.Map().SetShown(false);
    layout.GSensor().SetShown(false);
    self.s.topLevel = true;
    self.s.rect = LayoutRect::FromXYWH(0, 0, 800, 600);
    FakeWindow* children[] = {&display, &link, &volumeIcon};
    // MakeChild counts, so the controls leave the constructor with childChanges at 1; a test that
    // counts changes of parent has to start from there.
    for (FakeWindow* c : children) c->MakeChild(&self);
    progress.MakeChild(&self);
    list.MakeChild(&self);
    grid.MakeChild(&self);
    position.MakeChild(&self);
    volume.MakeChild(&self);
    for (const LayoutButtonSkin& skin : kLayoutButtonSkins) {
        auto b = std::make_unique<FakeButton>();
        b->MakeChild(&self);
        b->s.rect = LayoutRect::FromXYWH(0, 0, 10, 10);
        b->s.shown = true;  // as the dialog template makes them
        buttons[skin.id] = std::move(b);
    }
    // The panels start as captioned windows of their own.
    mapWindow.s.topLevel = true;
    mapWindow.s.thick = true;
    mapWindow.s.rect = LayoutRect::FromXYWH(100, 100, 300, 300);
    gsensorWindow.s.topLevel = true;
    gsensorWindow.s.thick = true;
    gsensorWindow.s.rect = LayoutRect::FromXYWH(100, 500, 600, 80);
}

inline void FakeMainWindow::SetUp()
{
    layout.Build(this);
    layout.Relayout(true);
    layout.Relayout(true);
}

inline void FakeMainWindow::CreateGSensor()
{
    // The flag comes first, since Relayout asks for the window and would get null without it. The
    // floating flag is cleared before the pass too, so that the pass treats the panel as docked.
    gsensorExists = true;
    gsensorWindow.RemoveFrame();
    layout.GSensor().SetFloatingFlag(false);
    layout.GSensor().SetShown(true);
    layout.Relayout(true);
    gsensorWindow.Show(true);
}

// Unlike CreateGSensor, this leaves the frame and the floating flag alone, so the map goes into
// the pass with the styles it had.
inline void FakeMainWindow::CreateMap()
{
    mapExists = true;
    layout.Map().SetShown(true);
    layout.Relayout(true);
    mapWindow.Show(true);
}

// Knows two ids and answers null for others, button and slider ids included; those have lookups of
// their own.
inline LayoutWindow* FakeMainWindow::LayoutControl(int id)
{
    if (id == LayoutId::kDisplay) return &display;
    if (id == LayoutId::kLinkLabel) return &link;
    return nullptr;
}

inline LayoutButton* FakeMainWindow::LayoutSkinButton(int id)
{
    auto it = buttons.find(id);
    return it == buttons.end() ? nullptr : it->second.get();
}

inline LayoutSlider* FakeMainWindow::LayoutBitmapSlider(int id)
{
    if (id == LayoutId::kPositionSlider) return &position;
    if (id == LayoutId::kVolumeSlider) return &volume;
    return nullptr;
}

}  // namespace layout_test
