// The skin buttons' bitmaps, visibility and places.
#include "app/logic/CiButton.h"

#include "app/logic/CObjLayout.h"
#include "app/logic/LayoutOwner.h"
#include "app/logic/LayoutWindow.h"
#include "platform/Trace.h"

namespace {

// Gives the first row of kLayoutButtonSkins with this id, or null when there is none.
const LayoutButtonSkin* FindSkin(int id)
{
    for (const LayoutButtonSkin& s : kLayoutButtonSkins)
        if (s.id == id) return &s;
    return nullptr;
}

// The buttons below the skin-button range that get their bitmaps here.
constexpr int kMainButtons[] = {LayoutId::kOpen, LayoutId::kStop,     LayoutId::kPause, LayoutId::kSlow,
                                LayoutId::kFast, LayoutId::kSnapshot, LayoutId::kSave,  LayoutId::kToolBox};

}  // namespace

// Works in passes whose order counts: bitmaps and visibility first, then the size of each group
// element at 0,0, then the positions, which keep that size. Reads the body's and the view's
// rectangles as they stand, so both must be computed before.
void CiButton::CalcRect()
{
    if (!m_owner || !m_uiSet) return;
    CObjLayout& layout = m_owner->GetLayout();
    const STRUCT_UI_SET& ui = *m_uiSet;
    const int32_t t = m_rect.top;

    // Each id in kMainButtons must have a row in kLayoutButtonSkins, because the result is
    // dereferenced directly.
    for (int id : kMainButtons)
        if (LayoutButton* b = m_owner->LayoutSkinButton(id)) b->SetSkin(FindSkin(id)->bitmap);

    for (int i = 0; i < 16; ++i) {
        const int id = CObjLayout::ButtonId(i);
        LayoutButton* b = m_owner->LayoutSkinButton(id);
        if (!b) continue;
        if (i == 7 || i == 8) {
            // The speed-unit buttons share one remembered point sum: they
            // move only when their point has changed since the last move.
            const int32_t sum = ui.m_ptButtons[i].x + ui.m_ptButtons[i].y;
            if (sum != layout.LastButtonSum()) {
                const LayoutRect now = b->ScreenRect();
                // Only the position comes from the record; the button keeps the size it has on
                // screen.
                b->Move(LayoutRect::FromXYWH(ui.m_ptButtons[i].x, ui.m_ptButtons[i].y, now.Width(), now.Height()),
                        true);
                layout.SetLastButtonSum(sum);
            }
        }
        // An id without a row keeps the bitmap it has.
        if (const LayoutButtonSkin* skin = FindSkin(id)) b->SetSkin(skin->bitmap);
        switch (id) {
        case LayoutId::kGSensor:
            b->Show(ui.m_bGsensorEnable != 0);
            break;
        case LayoutId::kMap:
        case LayoutId::kKml:
            b->Show(ui.m_bMapEnable != 0);
            break;
        case LayoutId::kViewLarge:
        case LayoutId::kViewMedium:
        case LayoutId::kViewSmall:
            // The distance from kViewLarge is the index asked for, 0 for the large view, so the
            // three ids must stay consecutive.
            b->Show(layout.IsViewButtonShown(id - LayoutId::kViewLarge));
            break;
        case LayoutId::kSpeedKmh:
        case LayoutId::kSpeedMph:
        case LayoutId::kDockMap:
        case LayoutId::kDockGSensor:
            // Hidden at Build; the map panel shows the unit buttons.
            break;
        default:
            // Ids above kColorAdjust keep the visibility they have.
            if (id <= LayoutId::kColorAdjust) b->Show(true);
            break;
        }
    }
    // Runs after the loops so that the repeat state has the last word on this button's bitmap; any
    // state but 1 counts as off.
    if (LayoutButton* repeat = m_owner->LayoutSkinButton(LayoutId::kRepeat))
        repeat->SetSkin(m_repeatState == 1 ? 258 : 257);

    for (int g = 0; g < CObjLayout::kGroupCount; ++g) {
        for (int k = 0; k < layout.GroupCount(g); ++k) {
            CObjLayoutBase& e = layout.GroupElement(g, k);
            // A skinned button is one frame of its strip; any other window
            // keeps its own size.
            int w = 0;
            int h = 0;
            // The cast gives null for an element without a window, which then stays 0 by 0.
            if (auto* b = dynamic_cast<LayoutButton*>(e.Window())) b->GetFrameSize(w, h);
            if ((w <= 0 || h <= 0) && e.Window()) {
                const LayoutRect size = e.Window()->ScreenRect();
                w = size.Width();
                h = size.Height();
            }
            e.SetPlacement(0, 0, w, h);
        }
    }

    const LayoutRect ex = layout.GroupElement(0, 0).Rect();
    VTRACE("ZTPLAYDlgUI Width=%d Height=%d right=%d left=%d top=%d bottom=%d\n", ex.Width(), ex.Height(), ex.right,
           ex.left, ex.top, ex.bottom);

    auto place = [](CObjLayoutBase& e, int32_t x, int32_t y) {
        e.SetPlacement(x, y, e.Rect().Width(), e.Rect().Height());
        e.MoveWindow();
    };
    const int32_t w = layout.Body().Rect().Width();
    const LayoutRect v = layout.View().Rect();
    // With a body 932 wide the pair stands at 882 and 857; a single element is left unplaced.
    if (layout.GroupCount(0) >= 2) {
        place(layout.GroupElement(0, 0), w - 50, 1);
        place(layout.GroupElement(0, 1), w - 75, 1);
    }
    // The group runs leftwards from here: outside mode 0, a view ending at 640 gives 607, 582,
    // 557.
    const int32_t x1 = v.right - (m_owner->m_nLayoutMode == 0 ? 253 : 33);
    for (int k = 0; k < layout.GroupCount(1); ++k) place(layout.GroupElement(1, k), x1 - 25 * k, v.top - 16);
    for (int k = 0; k < layout.GroupCount(2); ++k) place(layout.GroupElement(2, k), 298 + 45 * k, t + 720);
    for (int k = 0; k < layout.GroupCount(3); ++k) place(layout.GroupElement(3, k), 16 + 45 * k, t + 720);
    // Eight slots of 24 end 16 before the body's right edge: at width 932 they start at 724 and
    // end at 916.
    for (int k = 0; k < layout.GroupCount(4); ++k)
        place(layout.GroupElement(4, k), w - 24 * 8 - 16 + 24 * k, t + ui.m_ptButtons[1].y);

    m_owner->UpdatePlayButton();
}
