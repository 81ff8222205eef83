// The colour adjustment window against a scripted owner: what opening,
// slider moves, Reset and Cancel hand to the engine and store.
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/UiText.h"
#include "ui/widgets/CBitmapSlider.h"
#include "ui/widgets/CColorAdjustDlg.h"
#include "ui/widgets/CLmSkinButton.h"
#include "ui/logic/ColorAdjustOwner.h"

namespace {

// Runs CColorAdjustDlg against a fake owner that holds three stored values, in the order
// brightness, contrast, saturation, and logs each adjust and redraw request as text. One vector
// comparison therefore checks the values, the number of calls and their order. Storing leaves no
// log entry, so the tests read stored[] directly. Take() hands out the log and empties it, which
// limits each expectation to what happened since the last Take().
struct FakeOwner : ColorAdjustOwner {
    int stored[3] = {0, 0, 0};
    std::vector<std::string> calls;
    void GetColorAdjust(int* b, int* c, int* s) const override
    {
        *b = stored[0];
        *c = stored[1];
        *s = stored[2];
    }
    void StoreColorAdjust(int b, int c, int s) override
    {
        stored[0] = b;
        stored[1] = c;
        stored[2] = s;
    }
    void SetColorAdjust(int b, int c, int s) override
    {
        calls.push_back("adjust " + std::to_string(b) + " " + std::to_string(c) + " " + std::to_string(s));
    }
    void RedrawVideo() override { calls.push_back("redraw"); }
    std::vector<std::string> Take() { return std::exchange(calls, {}); }
};

using Calls = std::vector<std::string>;

class CColorAdjustDlgTest : public testing::Test {
protected:
    // The captions compared below are those of this interface language, so it is set before a test
    // builds its dialog.
    void SetUp() override { SetUiLangId(1033); }
};

}  // namespace

TEST_F(CColorAdjustDlgTest, OpeningAppliesTheStoredPositions)
{
    FakeOwner owner;
    owner.stored[0] = 10;
    owner.stored[1] = -20;
    owner.stored[2] = 30;
    CColorAdjustDlg dlg(&owner);
    // The constructor alone does this; the window is not shown yet. The exact match also rules out
    // a separate adjust for each slider while the three are being positioned.
    EXPECT_EQ(owner.Take(), (Calls{"adjust 10 -20 30", "redraw"}));
    EXPECT_EQ(dlg.Slider(IDC_SLIDER_BRIGHTNESS)->GetPos(), 10);
    EXPECT_EQ(dlg.Slider(IDC_SLIDER_CONTRAST)->GetPos(), -20);
    EXPECT_EQ(dlg.Slider(IDC_SLIDER_SATURATION)->GetPos(), 30);
    struct Range {
        int id, min, max;
    };
    for (const Range r : {Range{IDC_SLIDER_BRIGHTNESS, -100, 100}, Range{IDC_SLIDER_CONTRAST, -80, 100},
                          Range{IDC_SLIDER_SATURATION, -100, 100}}) {
        EXPECT_EQ(dlg.Slider(r.id)->GetRangeMin(), r.min);
        EXPECT_EQ(dlg.Slider(r.id)->GetRangeMax(), r.max);
        EXPECT_EQ(dlg.Slider(r.id)->GetPageSize(), 25);
    }
    // A stored position outside a range comes in clamped.
    owner.stored[1] = -100;
    CColorAdjustDlg second(&owner);
    // -100 lies below the contrast minimum of -80, so the engine receives -80, while 10 and 30
    // pass unchanged.
    EXPECT_EQ(owner.Take(), (Calls{"adjust 10 -80 30", "redraw"}));
}

TEST_F(CColorAdjustDlgTest, TextsColoursAndHiddenCancel)
{
    FakeOwner owner;
    CColorAdjustDlg dlg(&owner);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Color Adjust"));
    EXPECT_EQ(dlg.Label(IDC_LABEL_BRIGHTNESS)->text(), QStringLiteral("Brightness"));
    EXPECT_EQ(dlg.Label(IDC_LABEL_CONTRAST)->text(), QStringLiteral("Contrast"));
    EXPECT_EQ(dlg.Label(IDC_LABEL_SATURATION)->text(), QStringLiteral("Saturation"));
    EXPECT_EQ(dlg.Label(IDC_LABEL_RESET)->text(), QStringLiteral("Reset"));
    // A child of an unshown window is never visible: without show() the check on Cancel would
    // prove nothing and the one on Reset would fail.
    dlg.show();
    EXPECT_FALSE(dlg.CancelButton()->isVisible());
    EXPECT_TRUE(dlg.ResetButton()->isVisible());
    EXPECT_EQ(dlg.ResetButton()->size(), QSize(45, 24));
    const QImage shot = dlg.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shot.pixel(dlg.width() - 3, 3), qRgb(0, 0, 0));
    EXPECT_EQ(dlg.Label(IDC_LABEL_BRIGHTNESS)->palette().color(QPalette::WindowText), QColor(Qt::white));
}

TEST_F(CColorAdjustDlgTest, SliderMovesApplyAndStore)
{
    FakeOwner owner;
    CColorAdjustDlg dlg(&owner);
    dlg.show();
    owner.Take();
    CBitmapSlider* contrast = dlg.Slider(IDC_SLIDER_CONTRAST);
    contrast->setFocus();
    // Page Down raises the value by the page size: 0 + 25 = 25.
    QTest::keyClick(contrast, Qt::Key_PageDown);
    // The slider posts its messages, so the dialog reacts only once the event loop has run.
    QCoreApplication::processEvents();
    EXPECT_EQ(owner.Take(), (Calls{"adjust 0 25 0", "redraw"}));
    EXPECT_EQ(owner.stored[1], 25);
    // A drag: the picture follows each move, then the release.
    CBitmapSlider* brightness = dlg.Slider(IDC_SLIDER_BRIGHTNESS);
    // x0 is the thumb's centre at value 0; pressing exactly there grabs the thumb without making
    // it jump.
    const int y = brightness->height() / 2, x0 = brightness->ValueToPixel(0);
    QTest::mousePress(brightness, Qt::LeftButton, {}, QPoint(x0, y));
    QTest::mouseMove(brightness, QPoint(brightness->width() - 1, y));
    QTest::mouseRelease(brightness, Qt::LeftButton, {}, QPoint(brightness->width() - 1, y));
    QCoreApplication::processEvents();
    const Calls calls = owner.Take();
    // At least two adjust and redraw pairs are due, one for the move and one for the release; only
    // the final pair is compared.
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[calls.size() - 2], "adjust 100 25 0");
    EXPECT_EQ(calls.back(), "redraw");
    EXPECT_EQ(owner.stored[0], 100);
}

TEST_F(CColorAdjustDlgTest, ResetAndReopening)
{
    FakeOwner owner;
    owner.stored[0] = 40;
    owner.stored[1] = 50;
    owner.stored[2] = -60;
    {
        CColorAdjustDlg dlg(&owner);
        dlg.show();
        owner.Take();
        QTest::mouseClick(dlg.ResetButton(), Qt::LeftButton);
        // Reset needs no event processing before its calls are seen, unlike the sliders.
        EXPECT_EQ(owner.Take(), (Calls{"adjust 0 0 0", "redraw"}));
        EXPECT_EQ(dlg.Slider(IDC_SLIDER_SATURATION)->GetPos(), 0);
        EXPECT_TRUE(dlg.isVisible());  // Reset leaves it open
        QTest::keyClick(dlg.Slider(IDC_SLIDER_SATURATION), Qt::Key_End);
        // This must run before the dialog goes out of scope, because Qt drops events still posted
        // to a destroyed object.
        QCoreApplication::processEvents();
        // Destroyed without Cancel, as the main window's button does.
    }
    EXPECT_EQ(owner.stored[0], 0);
    EXPECT_EQ(owner.stored[2], 100);
    {
        CColorAdjustDlg dlg(&owner);
        EXPECT_EQ(owner.Take().front(), "adjust 0 0 100");
        dlg.show();
        QTest::keyClick(dlg.Slider(IDC_SLIDER_BRIGHTNESS), Qt::Key_Home);
        QCoreApplication::processEvents();
        QTest::keyClick(&dlg, Qt::Key_Escape);  // Cancel: stores, hides, keeps the adjustment
        EXPECT_FALSE(dlg.isVisible());
    }
    owner.Take();
    CColorAdjustDlg dlg(&owner);
    // Brightness comes from the Home key, contrast from Reset and saturation from the End key in
    // the first dialog.
    EXPECT_EQ(owner.Take(), (Calls{"adjust -100 0 100", "redraw"}));
}
