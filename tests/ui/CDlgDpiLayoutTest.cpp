// Dialog re-layout: font heights, base units and dialog units to pixels as
// pure arithmetic, then the pass over a real widget tree with pinned font
// metrics (extent 299, height 13: base units 6 x 13).
#include "ui/widgets/CDlgDpiLayout.h"
#include "ui/logic/DlgLayoutMath.h"
#include "ui/logic/DlgTemplates.h"
#include "ui/logic/SourcegetDlgTemplate.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <vector>

#include <gtest/gtest.h>

namespace {

// Settles the arithmetic first and then uses it to judge the pass over the widgets. The widget
// tests create buttons with known ids and a marker geometry, hand their dialog to Apply, and read
// back sizes, places and fonts. The layout holds one window at a time: Restore, or an Apply to
// another window, gives the held one its earlier font back. The measuring function ignores the
// font it gets, so places don't depend on installed fonts; the last test alone measures a real
// one.
CDlgDpiLayout::FontMetrics Pinned(const QFont&) { return {299, 13}; }

// The order counts, since the pass looks for the items one after another. At 6 x 13 the first item
// lands at x 4 * 6 / 4 = 6 and y 8 * 13 / 8 = 13, 60 wide and 22.75, rounded to 23, high.
constexpr DlgItemTemplate kThree[] = {
    {10, "Button", 4, 8, 40, 14, 0, "", 0},
    {20, "Edit", 50, 8, 60, 12, 0, "", 0},
    {30, "Button", 4, 30, 40, 14, 0, "", 0},
};
const DlgTemplate kSmall{900, "Small", DlgStyle::kSetFont, 0, 0, 0, 120, 50, {9, 700, true, "DejaVu Sans"}, kThree};
// The style lacks kSetFont, so the 12-point bold italic font stored here must be ignored in favour
// of the default.
const DlgTemplate kNoFont{901, "No font", 0, 0, 0, 0, 120, 50, {12, 700, true, "DejaVu Sans"}, kThree};

// A dialog with one push button per id, created in the given order.
struct TestDialog {
    explicit TestDialog(const std::vector<int>& ids)
    {
        for (int id : ids) {
            auto* b = new QPushButton(&dialog);
            CDlgDpiLayout::SetControlId(b, id);
            // A marker that no item of kThree maps to, so a changed geometry proves that the pass
            // reached this button.
            b->setGeometry(1, 2, 3, 4);
            controls.push_back(b);
        }
    }
    QDialog dialog;
    // The dialog owns the buttons as their parent; entry i belongs to ids[i].
    std::vector<QWidget*> controls;
};

}  // namespace

TEST(DlgLayoutMathTest, FontHeightsFromPointSizes)
{
    struct Case {
        int pointSize;
        double dpi;
        int dialog, control;
    };
    // The height is points * dpi / 72, rounded and negated, and a control's font is one pixel
    // larger: 9 * 96 / 72 = 12 gives -12 and -13. The low 16 bits of 0xFFF8 read as -8, which
    // counts as 8 points.
    const Case cases[] = {
        {8, 96, -11, -12},      {9, 96, -12, -13},  {3, 84, -4, -5},  // 3.5 and 4.5 round up
        {10, 72, -10, -11},     {-8, 96, -11, -12},                   // below 0: negated
        {0xFFF8, 96, -11, -12},                                       // above 0x7FFF: negated as 16 bits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DlgLayoutMath::DialogFontHeight(c.pointSize, c.dpi), c.dialog) << c.pointSize << " pt " << c.dpi;
        EXPECT_EQ(DlgLayoutMath::ControlFontHeight(c.pointSize, c.dpi), c.control) << c.pointSize << " pt " << c.dpi;
    }
}

TEST(DlgLayoutMathTest, BaseUnitsAndDialogUnitsToPixels)
{
    struct UnitCase {
        int extent, height, x, y;
    };
    // The x unit is the extent divided by 52 and rounded: 299 / 52 = 5.75 gives 6, 338 / 52 = 6.5
    // gives 7. The height becomes y unchanged.
    for (const UnitCase& c :
         {UnitCase{299, 13, 6, 13}, UnitCase{311, 12, 6, 12}, UnitCase{338, 13, 7, 13}, UnitCase{363, 16, 7, 16}}) {
        const DlgLayoutMath::BaseUnits u = DlgLayoutMath::BaseUnitsFor(c.extent, c.height);
        EXPECT_EQ(u.x, c.x) << c.extent;
        EXPECT_EQ(u.y, c.y) << c.height;
    }
    struct RectCase {
        int x, y, cx, cy;
        DlgLayoutMath::PixelRect expected;
    };
    const DlgLayoutMath::BaseUnits u{6, 13};
    // A horizontal dialog unit is a quarter of the x base unit, a vertical one an eighth of y. In
    // the last row 62 * 6 / 4 is exactly 93, while 9 * 13 / 8 = 14.625 rounds to 15.
    const RectCase rects[] = {
        {0, 0, 251, 114, {0, 0, 377, 185}},  // 376.5 and 185.25
        {1, 1, 3, 4, {2, 2, 5, 7}},          // 1.5, 1.625, 4.5, 6.5: .5 rounds up
        {62, 9, 120, 12, {93, 15, 180, 20}},
    };
    for (const RectCase& c : rects) EXPECT_EQ(DlgLayoutMath::ToPixels(u, c.x, c.y, c.cx, c.cy), c.expected) << c.x;
}

TEST(CDlgDpiLayoutTest, TemplateWithoutFontIsEightPointRegular)
{
    const DlgTemplateFont f = DlgLayoutMath::TemplateFont(kNoFont);
    EXPECT_EQ(f.pointSize, 8);
    EXPECT_EQ(f.weight, 400);
    EXPECT_FALSE(f.italic);
    EXPECT_STREQ(f.typeface, "Microsoft Sans Serif");

    TestDialog t({10, 20, 30});
    // Declared after the dialog, so the layout is destroyed before the window it may still hold.
    CDlgDpiLayout layout(Pinned);
    layout.Reset();
    layout.Apply(&t.dialog, kNoFont, 96.0);
    EXPECT_EQ(t.dialog.font().pixelSize(), 11);
    EXPECT_EQ(t.dialog.font().weight(), QFont::Normal);
    EXPECT_FALSE(t.dialog.font().italic());
    EXPECT_EQ(t.dialog.font().family(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(t.controls[0]->font().pixelSize(), 12);

    // With its own font: 9 pt bold italic.
    layout.Apply(&t.dialog, kSmall, 96.0);
    EXPECT_EQ(t.dialog.font().pixelSize(), 12);
    EXPECT_EQ(t.dialog.font().weight(), QFont::Bold);
    EXPECT_TRUE(t.dialog.font().italic());
    EXPECT_EQ(t.controls[2]->font().pixelSize(), 13);
    layout.Restore();
}

TEST(CDlgDpiLayoutTest, SourceTemplateWithPinnedMetrics)
{
    const DlgTemplate* tmpl = FindDlgTemplate(kSourcegetDlgTemplateId);
    ASSERT_NE(tmpl, nullptr);
    EXPECT_STREQ(tmpl->title, "Select Disk");
    EXPECT_EQ(tmpl->cx, 251);
    EXPECT_EQ(tmpl->cy, 114);
    EXPECT_EQ(DlgLayoutMath::TemplateFont(*tmpl).pointSize, 8);
    EXPECT_EQ(FindDlgTemplate(12345), nullptr);

    std::vector<int> ids;
    for (const DlgItemTemplate& item : tmpl->items) ids.push_back(item.id);
    // TestDialog creates its buttons in this order, which the sequential search needs; the item
    // with id -1 is placed like the rest.
    EXPECT_EQ(ids, (std::vector<int>{1025, 1038, 1049, 1109, 1093, 1000, 1094, 1036, 1001, 1005, -1}));
    TestDialog t(ids);
    CDlgDpiLayout layout(Pinned);
    layout.Reset();
    layout.Apply(&t.dialog, kSourcegetDlgTemplateId, 96.0);
    EXPECT_EQ(t.dialog.size(), QSize(377, 185));
    EXPECT_EQ(layout.TemplateId(), 210);
    for (size_t i = 0; i < ids.size(); ++i) {
        const DlgItemTemplate& item = tmpl->items[i];
        const DlgLayoutMath::PixelRect r = DlgLayoutMath::ToPixels({6, 13}, item.x, item.y, item.cx, item.cy);
        EXPECT_EQ(t.controls[i]->geometry(), QRect(r.x, r.y, r.width, r.height)) << item.id;
        // Inside the client area.
        EXPECT_LE(r.x + r.width, 377) << item.id;
        EXPECT_LE(r.y + r.height, 185) << item.id;
    }
    layout.Restore();
}

TEST(CDlgDpiLayoutTest, PassStopsAtTheFirstMissingControl)
{
    struct Case {
        const char* what;
        std::vector<int> children;
        std::vector<bool> moved;  // per child
    };
    const Case cases[] = {
        {"all present", {10, 20, 30}, {true, true, true}},
        {"second missing", {10, 30}, {true, false}},
        {"first missing", {20, 30}, {false, false}},
        // The search goes on after the previous match: 20 created before 10
        // is never reached again.
        {"out of order", {20, 10, 30}, {false, true, false}},
        {"other widgets between", {10, 99, 20, 99, 30}, {true, false, true, false, true}},
    };
    // With children 10 and 30 the search for 20 finds nothing, so the pass ends and 30 stays put
    // although it is present. Id 99 belongs to no item and is merely passed over.
    for (const Case& c : cases) {
        TestDialog t(c.children);
        CDlgDpiLayout layout(Pinned);
        layout.Apply(&t.dialog, kSmall, 96.0);
        for (size_t i = 0; i < c.children.size(); ++i)
            EXPECT_EQ(t.controls[i]->geometry() != QRect(1, 2, 3, 4), c.moved[i]) << c.what << " child " << i;
        layout.Restore();
    }
}

TEST(CDlgDpiLayoutTest, RestoreAndSecondApplyGiveThePreviousFontBack)
{
    TestDialog first({10, 20, 30});
    TestDialog second({10, 20, 30});
    QFont own(QStringLiteral("DejaVu Serif"));
    own.setPixelSize(20);
    // An explicit font gives the later check an exact value to compare with; the second dialog has
    // only its inherited font, so there just a difference is tested.
    first.dialog.setFont(own);

    CDlgDpiLayout layout(Pinned);
    layout.Reset();
    layout.Apply(&first.dialog, kSmall, 96.0);
    EXPECT_EQ(first.dialog.font().pixelSize(), 12);
    layout.Apply(&second.dialog, kSmall, 96.0);
    EXPECT_EQ(first.dialog.font(), own);  // restored before the second window
    EXPECT_EQ(second.dialog.font().pixelSize(), 12);
    EXPECT_EQ(layout.Window(), &second.dialog);

    const QFont before = second.dialog.font();
    layout.Restore();
    EXPECT_EQ(layout.Window(), nullptr);
    EXPECT_NE(second.dialog.font(), before);
    EXPECT_EQ(second.controls[1]->font().pixelSize(), 13);  // controls keep theirs
    EXPECT_EQ(first.controls[1]->font().pixelSize(), 13);
    layout.Restore();  // nothing held: nothing happens
}

TEST(CDlgDpiLayoutTest, RealMetricsOfTheSubstituteFont)
{
    // Liberation Sans keeps the template font's widths: 6 units across at
    // 8 points; its height gives 12 or 13 down.
    const QFont font = CDlgDpiLayout::MakeFont(DlgTemplateFont{}, -11);
    const CDlgDpiLayout::FontMetrics m = CDlgDpiLayout::MeasureFont(font);
    // An extent of 338 would already give 7, as the unit cases above show, so this limits how wide
    // the substitute may run.
    const DlgLayoutMath::BaseUnits u = DlgLayoutMath::BaseUnitsFor(m.extent52, m.height);
    EXPECT_EQ(u.x, 6) << m.extent52;
    EXPECT_GE(u.y, 12);
    EXPECT_LE(u.y, 13);
}
