// Real windows on the xvfb display: the display's full-screen switch seen
// by the X server (xwininfo), and screenshots of the list header, the file
// grid, a sine graph, the full-screen display, the display menu and the
// colour window, for a person to look at.
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItem>

#include <cmath>

#include <gtest/gtest.h>

#include "common/UiText.h"
#include "platform/Surface.h"
#include "ui/widgets/CColorAdjustDlg.h"
#include "ui/widgets/CColorCStatic.h"
#include "ui/widgets/CColorListCtrl.h"
#include "ui/widgets/CGSensor.h"
#include "ui/widgets/CGridCtrl.h"
#include "ui/logic/ColorAdjustOwner.h"
#include "ui/logic/DisplayOwner.h"
#include "ui/widgets/SkinArt.h"

namespace {

// The run has to set VELKOR_ARTIFACTS to an existing folder. Unset, it reads as empty and the path
// starts at the file system root.
QString Artifact(const char* name) { return qEnvironmentVariable("VELKOR_ARTIFACTS") + "/" + name; }

// Window 0 means the whole screen, so popups and overlapping windows appear as the server shows
// them. The result of save is dropped: a failed write here does not fail a test.
void SaveScreen(const char* name) { QGuiApplication::primaryScreen()->grabWindow(0).save(Artifact(name)); }

struct Owner : DisplayOwner, ColorAdjustOwner {
    int state = 3;
    bool full = false;
    int ControlState() const override { return state; }
    bool IsPaused() const override { return true; }
    int SpeedIndex() const override { return 4; }
    bool KeepRatio() const override { return true; }
    void SetFullScreenFlag(bool on) override { full = on; }
    void RedrawVideo() override {}
    void OnDisplayCommand(int) override {}
    // A positive, a negative and a zero value, so the colour window has three different positions
    // to show. The pointers are written without a null test, so callers must pass all three.
    void GetColorAdjust(int* b, int* c, int* s) const override
    {
        *b = 20;
        *c = -10;
        *s = 0;
    }
    void StoreColorAdjust(int, int, int) override {}
    void SetColorAdjust(int, int, int) override {}
};

// x, y, width and height of an X window as the server has it.
QRect XGeometry(WId id)
{
    QProcess p;
    p.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(id)});
    // waitForFinished also returns false when xwininfo cannot be started. The null rectangle
    // returned then differs from the expected screen rectangle, so the comparison fails.
    if (!p.waitForFinished(5000)) return {};
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    // Reads the number after a label, with an optional minus sign, or gives -1 if the label is
    // absent. The match is case sensitive, so "Width" does not pick up the "Border width" line.
    auto field = [&](const char* name) {
        const QRegularExpression re(QString::fromLatin1(name) + QStringLiteral(":\\s*(-?\\d+)"));
        const auto m = re.match(out);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"));
}

class ListsAndGraphsXvfbTest : public testing::Test {
protected:
    void SetUp() override
    {
        // XGeometry passes winId() to an X tool, which needs the xcb platform. A failed ASSERT in
        // SetUp keeps the test body from running.
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        // A fixed language keeps the texts in the screenshots independent of the machine's
        // settings.
        SetUiLangId(1033);
    }
};

}  // namespace

TEST_F(ListsAndGraphsXvfbTest, DisplayDoubleClickCoversTheScreenAndComesBack)
{
    QWidget top;
    top.setGeometry(60, 40, 700, 520);
    top.setStyleSheet(QStringLiteral("background: #303848"));
    // The display is a stack object with a parent. Being declared after top, it is destroyed first
    // and leaves top's child list, so top does not try to delete it.
    CColorCStatic display(&top);
    display.setGeometry(20, 30, 480, 360);
    Owner owner;
    display.SetOwnerDialog(&owner);
    top.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));

    QTest::mouseDClick(&display, Qt::LeftButton, {}, QPoint(100, 100));
    // Exposure alone does not mean the window has its final size, so a further 200 ms follow
    // before the server is asked for its geometry.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&display));
    QTest::qWait(200);
    EXPECT_TRUE(display.isWindow());
    // The expected size is fixed, so the xvfb screen must be 1280 by 1024. Asking the server shows
    // what really happened on screen, not just what Qt has stored.
    EXPECT_EQ(XGeometry(display.winId()), QRect(0, 0, 1280, 1024));
    EXPECT_EQ(display.ScreenSize().width, 1280);
    EXPECT_TRUE(display.IsFullScreen());
    // A picture presented at the display's place on screen fills it.
    velkor::Surface picture(64, 48, 32);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            // Rows are found through Pitch(), not width * 4. The bytes run blue, green, red, and
            // the factors keep values within a byte: 63 * 4 is 252 and 47 * 5 is 235.
            uint8_t* p = picture.Bits() + y * picture.Pitch() + x * 4;
            p[0] = uint8_t(x * 4);
            p[1] = uint8_t(y * 5);
            p[2] = uint8_t(255 - x * 4);
        }
    // The target rectangle is in screen coordinates, so it is taken from the display after the
    // switch, when it spans the whole screen.
    display.Present(picture, {0, 0, 64, 48}, display.ClientRectOnScreen(), false);
    QTest::qWait(200);
    SaveScreen("DisplayFullScreen.png");
    const QImage full = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    // Each picture column is stretched over 1280 / 64 = 20 pixels. Screen column 2 falls in
    // picture column 0, red 255; column 1277 falls in column 63, red 255 - 252 = 3, hence the
    // bound of 16.
    EXPECT_EQ(qRed(full.pixel(2, 2)), 255);
    EXPECT_LT(qRed(full.pixel(1277, 2)), 16);

    // Back by a second double click, then again in and out by Esc.
    QTest::mouseDClick(&display, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::qWait(200);
    // Leaving full screen must undo the change to a separate window: the same parent and the same
    // place within it, not just the old size.
    EXPECT_EQ(display.parentWidget(), &top);
    EXPECT_EQ(display.geometry(), QRect(20, 30, 480, 360));
    EXPECT_FALSE(owner.full);
    // Enters by direct call this time, so the Esc key is tried on a full-screen state that no
    // mouse event produced.
    display.ToggleFullScreen();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&display));
    QTest::qWait(200);
    EXPECT_EQ(XGeometry(display.winId()), QRect(0, 0, 1280, 1024));
    QTest::keyClick(&display, Qt::Key_Escape);
    QTest::qWait(200);
    EXPECT_EQ(display.parentWidget(), &top);
    EXPECT_EQ(display.geometry(), QRect(20, 30, 480, 360));
    const velkor::VRect r = display.ClientRectOnScreen();
    const QPoint origin = display.mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(r.left, origin.x());
    EXPECT_EQ(r.Width(), 480);
}

TEST_F(ListsAndGraphsXvfbTest, DisplayMenuScreenshot)
{
    QWidget top;
    top.setGeometry(60, 40, 520, 400);
    CColorCStatic display(&top);
    display.setGeometry(10, 10, 480, 360);
    Owner owner;
    owner.state = 2;
    display.SetOwnerDialog(&owner);
    top.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
    bool shown = false;
    // The timer has to be armed before the press. The result is read straight after the press with
    // no wait, so the test counts on the open menu running events until it closes.
    QTimer::singleShot(400, [&] {
        QWidget* popup = QApplication::activePopupWidget();
        shown = popup != nullptr;
        SaveScreen("DisplayMenu.png");
        // Closing the menu lets the press return; otherwise the test would hang there.
        if (popup) popup->close();
    });
    QTest::mousePress(&display, Qt::RightButton, {}, QPoint(120, 80));
    EXPECT_TRUE(shown);
}

TEST_F(ListsAndGraphsXvfbTest, ListHeaderGridGraphAndColourWindowScreenshots)
{
    QWidget top;
    top.setGeometry(0, 0, 1280, 720);
    // The #top selector limits the background to this widget, so the children keep their own look.
    // It takes effect through the object name set on the next line.
    top.setStyleSheet(QStringLiteral("QWidget#top { background: #202838 }"));
    top.setObjectName(QStringLiteral("top"));

    CColorListCtrl list(&top);
    list.setGeometry(10, 10, 620, 200);
    list.setColumnCount(5);
    list.setHeaderLabels({"ID", "Resolution", "StartTime", "Length", "Estimate Size"});
    list.setColumnWidth(0, 110);
    list.setColumnWidth(2, 160);
    list.SetHeaderColors(0xACA0A0, 0x646060);
    list.SetHeaderOwnerDraw();
    list.SetColor1(0xFFFFFF);
    list.SetColor2(0x808080);
    list.SetImageList(velkor::skin::LoadSkinBitmap(165), 16);
    const char* rows[][5] = {{"001", "HD", "2021/01/02 03:04:05", "00:03:00", "384 MB"},
                             {"002 -Locked", "HD", "2021/01/02 03:07:05", "00:01:00", "128 MB"},
                             {"003 -Damaged", "VGA", "2021/01/02 04:00:00", "00:02:00", "256 MB"}};
    // The counts 3 and 5 here must match the rows table above.
    for (int i = 0; i < 3; ++i) {
        auto* item = new QTreeWidgetItem(&list);
        for (int c = 0; c < 5; ++c) item->setText(c, QString::fromLatin1(rows[i][c]));
        // A tree item has no check box until a check state is set, so this call is what makes it
        // appear.
        item->setCheckState(0, Qt::Unchecked);
        list.SetItemImage(item, 0, i);
    }

    CGridCtrl grid(&top);
    grid.setGeometry(650, 10, 300, 260);
    grid.SetRowCount(12);
    grid.SetColumnCount(2);
    grid.SetFixedRowCount(1);
    grid.SetColumnWidth(0, 50);
    grid.SetColumnWidth(1, 228);
    grid.SetFixedGradientColors(0x806060, 0x202020);
    grid.SetFixedEdgeColors(0x606060, 0);
    grid.SetImageList(velkor::skin::LoadSkinBitmap(165), 16);
    for (int r = 0; r < 12; ++r) {
        // The rows add up to 21 + 11 * 24 = 285 pixels in a grid 260 high, so they do not all fit.
        grid.SetRowHeight(r, r == 0 ? 21 : 24);
        for (int c = 0; c < 2; ++c) {
            GV_ITEM item;
            item.row = r;
            item.col = c;
            // The mask names the fields that are filled in. The picture bit is added further down
            // for a single cell.
            item.mask = GVIF_TEXT | GVIF_FGCLR | GVIF_BKCLR;
            item.crFgClr = r == 0 ? 0xFFFFFF : 0;
            item.crBkClr = r == 0 ? 0x808080 : r == 3 ? 0xCCFFFF : r == 5 ? 0xCCCCFF : 0xFFFFFF;
            // Rows 1 to 4 read G1-1 to G1-4 and rows 5 to 8 read G2-1 to G2-4, as r - 4 restarts
            // the count. Rows 9 to 11 get colours but no text.
            if (r == 0)
                item.strText = c == 0 ? "ID" : "Date/Time";
            else if (r <= 8 && c == 0)
                item.strText = QString("G%1-%2").arg(r < 5 ? 1 : 2).arg(r < 5 ? r : r - 4);
            else if (r <= 8)
                item.strText = QString("        2021/01/02  03:%1:05 ").arg(r, 2, 10, QChar('0'));
            if (r == 3 && c == 1) {
                item.mask |= GVIF_IMAGE;
                item.iImage = 3;
                item.strText = QString(" 2021/01/02  03:03:05 ");
            }
            grid.SetItem(item);
        }
    }
    grid.SetFocusCell(2, 1);

    CGSensor graph(&top, QSize(1280, 100));
    // Embeds the graph in top instead of leaving it a window of its own. Changing window flags
    // hides a visible widget, so this is done before top.show().
    graph.setWindowFlags(Qt::Widget);
    graph.move(0, 290);
    graph.SetBackColor(0x281414);
    graph.RenderWork();
    GSensorSampleArray sine;
    for (int i = 0; i < 100; ++i) {
        // One period is 50 samples, so 100 samples show two full waves. The second curve is
        // shifted by 2 radians and the third runs at half the frequency.
        const double a = i * 2 * M_PI / 50;
        sine.push_back({uint16_t(i * 3), int16_t(600 * std::sin(a)), int16_t(600 * std::sin(a + 2)),
                        int16_t(300 * std::cos(a * 0.5))});
    }
    GSensorHeader header;
    // A sample is four 16-bit values, 8 bytes, so the size is 100 * 8 = 800. It must follow the
    // sample count, which is why it is set again for the second graph.
    header.size = uint32_t(sine.size() * 8);
    graph.SetHeader(header);
    graph.SetSamples(sine);
    graph.CopySamplesToGraph();
    // Sample times advance by 3, so 114 and 117 are the times of the neighbouring samples 38 and
    // 39.
    graph.ShowCurrentSample(480, 114);
    graph.ShowCurrentSample(480, 117);
    graph.ShowCurrentSample(480, 117);

    CGSensor dense(&top, QSize(1280, 100));
    dense.setWindowFlags(Qt::Widget);
    dense.move(0, 400);
    dense.SetBackColor(0x281414);
    dense.RenderWork();
    GSensorSampleArray many;
    // A thousand samples across 1280 pixels leave little more than a pixel each, testing the
    // drawing of crowded curves. The third curve is constant and gives a flat line.
    for (int i = 0; i < 1000; ++i) {
        const double a = i * 2 * M_PI / 120;
        many.push_back({uint16_t(i), int16_t(700 * std::sin(a)), int16_t(400 * std::sin(3 * a)), int16_t(200)});
    }
    header.size = uint32_t(many.size() * 8);
    dense.SetHeader(header);
    dense.SetSamples(many);
    dense.CopySamplesToGraph();
    dense.ShowCurrentSample(600, 301);
    dense.ShowCurrentSample(600, 302);
    dense.ShowCurrentSample(600, 302);

    Owner owner;
    CColorAdjustDlg colour(&owner, &top);
    colour.setWindowFlags(Qt::Widget);
    colour.move(980, 10);

    top.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
    QTest::qWait(200);
    EXPECT_EQ(list.header()->height(), 25);
    // grab() renders the widget itself, so these pictures do not depend on what covers it on
    // screen, unlike SaveScreen.
    EXPECT_TRUE(list.grab().save(Artifact("ColorListHeader.png")));
    EXPECT_TRUE(grid.grab().save(Artifact("FileGrid.png")));
    EXPECT_TRUE(graph.grab().save(Artifact("GSensorSine.png")));
    EXPECT_TRUE(colour.grab().save(Artifact("ColorAdjustInWindow.png")));
    SaveScreen("ListsAndGraphs.png");

    // The colour window as it opens: a window of its own.
    CColorAdjustDlg own(&owner);
    own.move(900, 500);
    own.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&own));
    QTest::qWait(100);
    const QImage colourShot = own.grab().toImage();
    EXPECT_TRUE(colourShot.save(Artifact("ColorAdjust.png")));
    // Counts bright pixels in the left 80 columns, each comparison adding 0 or 1. The low limit of
    // 20 shows that text is there without depending on the font.
    int white = 0;
    for (int y = 0; y < colourShot.height(); ++y)
        for (int x = 0; x < 80; ++x) white += qGray(colourShot.pixel(x, y)) > 0xC0;
    EXPECT_GT(white, 20);  // the labels' text

    // A click on a file row moves the focus highlight there.
    QRect cell;
    // The click goes to the viewport because a scroll area receives its mouse events there. Row 6
    // starts at 21 + 5 * 24 = 141, so it is visible without scrolling.
    ASSERT_TRUE(grid.GetCellRect(6, 1, &cell));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(grid.GetFocusCell().row, 6);
    grid.Invalidate();
    QTest::qWait(100);
    EXPECT_TRUE(grid.grab().save(Artifact("FileGridAfterClick.png")));
}
