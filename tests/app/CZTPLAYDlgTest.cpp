// The main window on Qt with the real engine and no drive: its title, the
// sixteen skin buttons, the focus on the list, control state 0; Escape ends
// it and the settings are written when it is deleted.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/windows/CZTPLAYDlg.h"
#include "app/logic/MainIds.h"
#include "common/UiText.h"
#include "app/samplecard/RecordingCardBuilder.h"
#include "ui/widgets/CGridCtrl.h"
#include "ui/widgets/CColorListCtrl.h"
#include "ui/logic/ProfileFile.h"

namespace fs = std::filesystem;

TEST(CZTPLAYDlgTest, StartsWithoutDrivesAndEscapeClosesAndWritesTheSettings)
{
    const fs::path dir = fs::path(testing::TempDir()) / "main-window";
    fs::remove_all(dir);
    fs::create_directories(dir);
    // No card image (and no removable disk on a test machine): no drive.
    unsetenv("VELKOR_CARD_IMAGES");
    const std::string ini = (dir / "Default_Folder.ini").string();

    auto window = std::make_unique<CZTPLAYDlg>(ini);
    window->open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QApplication::processEvents();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("VelkorPlayer"));
    EXPECT_EQ(window->SkinButtonCount(), 16);
    EXPECT_EQ(window->Controller().ControlState(), 0);
    EXPECT_TRUE(window->IsControlEnabled(MainCtl::Open));
    EXPECT_FALSE(window->IsControlEnabled(MainCtl::PausePlay));
    EXPECT_EQ(QApplication::focusWidget(), window->Control(MainCtl::List));

    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_TRUE(window->isVisible());
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), QDialog::Rejected);
    window.reset();
    ProfileFile settings(ini);
    EXPECT_NE(settings.GetString("System", "LanguageID", ""), "");
    // An empty key takes the default: the graph opened at start and was open at exit.
    EXPECT_EQ(settings.GetString("GSensor", "Enable", ""), "1");
}

// With a card image as the only drive, the start opens it by itself: the
// card listed, its first frame shown paused, the card's controls enabled.
TEST(CZTPLAYDlgTest, OpensACardImageAtStart)
{
    const fs::path dir = fs::path(testing::TempDir()) / "main-window-card";
    fs::remove_all(dir);
    fs::create_directories(dir);
    RecordingCardBuilder card;
    RecordingSpec spec;
    card.AddGroup(1, 2, spec);
    const std::string image = (dir / "card.img").string();
    ASSERT_TRUE(card.Save(image));
    setenv("VELKOR_CARD_IMAGES", image.c_str(), 1);

    auto window = std::make_unique<CZTPLAYDlg>((dir / "Default_Folder.ini").string());
    window->open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QApplication::processEvents();
    MainController& c = window->Controller();
    EXPECT_EQ(c.ControlState(), 3);
    EXPECT_EQ(c.Transport().Paused(), 1);
    EXPECT_EQ(c.Sources().Status(), "Working");
    EXPECT_EQ(c.Source().m_strVolumePath, "\\\\.\\D:");
    EXPECT_TRUE(window->IsControlEnabled(MainCtl::PausePlay));
    EXPECT_TRUE(window->IsControlEnabled(MainCtl::Delete));
    window->reject();
    window.reset();
    unsetenv("VELKOR_CARD_IMAGES");
}

// In the small view the list's ID column shows every group number with its
// mark whole, by Qt's own measure of the rows (a fit to contents), in English
// and after the ToolBox's change to the language of the longest marks; the
// columns still fill the list.
TEST(CZTPLAYDlgTest, ListShowsGroupMarksWholeInTheSmallView)
{
    const fs::path dir = fs::path(testing::TempDir()) / "main-window-marks";
    fs::remove_all(dir);
    fs::create_directories(dir);
    RecordingCardBuilder card;
    RecordingSpec spec;
    card.AddGroup(1, 1, spec);
    spec.group = 2;
    RecordingCardBuilder::AddSeconds(spec.startTime, 600);
    card.AddGroup(2, 1, spec, 0x02);
    spec.group = 3;
    spec.writeIndex = false;  // never closed: no index, no frame count
    spec.avihTotalFrames = 0;
    RecordingCardBuilder::AddSeconds(spec.startTime, 600);
    card.AddRecording(spec);
    const std::string image = (dir / "card.img").string();
    ASSERT_TRUE(card.Save(image));
    setenv("VELKOR_CARD_IMAGES", image.c_str(), 1);
    const std::string ini = (dir / "Default_Folder.ini").string();
    ASSERT_TRUE(ProfileFile(ini).WriteString("System", "LanguageID", "1033"));

    auto window = std::make_unique<CZTPLAYDlg>(ini);
    window->open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QApplication::processEvents();
    ASSERT_EQ(window->Controller().LayoutMode(), 2);
    CColorListCtrl* list = window->RecordList();
    for (uint16_t language : {1033, 1049}) {
        SCOPED_TRACE(language);
        if (language != GetUiLangId()) {
            SetUiLangId(language);
            window->UpdateLanguageTexts();
        }
        ASSERT_EQ(list->topLevelItemCount(), 3);
        EXPECT_EQ(list->topLevelItem(1)->text(0), QString::fromStdString("002" + LoadUiString(MainText::MarkLocked)));
        EXPECT_EQ(list->topLevelItem(2)->text(0), QString::fromStdString("003" + LoadUiString(MainText::MarkDamaged)));
        int sum = 0;
        for (int c = 0; c < 5; ++c) sum += list->columnWidth(c);
        EXPECT_EQ(sum, 101 + 101 + 181 + 121 + 131);
        // What Qt finds the rows need.
        const int width = list->columnWidth(0);
        list->resizeColumnToContents(0);
        EXPECT_LE(list->columnWidth(0), width);
        list->setColumnWidth(0, width);
    }
    window->reject();
    window.reset();
    SetUiLangId(1033);
    unsetenv("VELKOR_CARD_IMAGES");
}

namespace {

// Counts the paints a widget gets and the pixels they cover.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;
    double pixels = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region()) pixels += double(r.width()) * r.height();
        }
        return false;
    }
};

}  // namespace

// Each presented frame posts a position report; the window then paints
// what the report changed (the slider, the display), not itself whole: its
// skin, the list and the grid, which nothing in playing changes, stay
// unpainted.
TEST(CZTPLAYDlgTest, PlayingPaintsWhatChangesNotTheWholeWindow)
{
    const fs::path dir = fs::path(testing::TempDir()) / "main-window-play-paints";
    fs::remove_all(dir);
    fs::create_directories(dir);
    RecordingCardBuilder card;
    RecordingSpec spec;
    spec.fps = 30;
    spec.seconds = 4;
    spec.width = 640;
    spec.height = 240;
    card.AddGroup(1, 1, spec);
    const std::string image = (dir / "card.img").string();
    ASSERT_TRUE(card.Save(image));
    setenv("VELKOR_CARD_IMAGES", image.c_str(), 1);

    auto window = std::make_unique<CZTPLAYDlg>((dir / "Default_Folder.ini").string());
    window->open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QApplication::processEvents();
    ASSERT_EQ(window->Controller().ControlState(), 3);
    QTest::qWait(300);
    PaintCounter skin(window.get());
    PaintCounter list(window->RecordList()->viewport());
    PaintCounter grid(window->FileGrid()->viewport());
    PaintCounter display(window->Control(MainCtl::Display1));

    window->Controller().OnCommand(MainCtl::PausePlay);
    QTest::qWait(1500);
    window->Controller().OnCommand(MainCtl::PausePlay);
    const double windowPixels = double(window->width()) * window->height();
    EXPECT_GE(display.paints, 15);
    // About 40 frames: the skin around the controls painted for each would
    // add up to several windows.
    EXPECT_LT(skin.pixels, windowPixels);
    EXPECT_LE(list.paints, 2);
    EXPECT_LE(grid.paints, 2);
    window->reject();
    window.reset();
    unsetenv("VELKOR_CARD_IMAGES");
}
