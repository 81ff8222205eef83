// The recordings list and the file grid on their real widgets (offscreen,
// TZ=UTC, default layout sizes): the grid shows its header and 21 files
// with the model's texts and fills its rectangle, clicks on both controls
// open files, the player's move to the next file paints the grid once, and
// a card image from the builders is listed through the player's window with
// the real engine. Screenshots are kept.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeWidgetItem>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>

#include "RecordingsFakes.h"
#include "ReportReceiver.h"
#include "app/windows/CZTPLAYDlg.h"
#include "app/windows/EngineNotifySink.h"
#include "app/windows/EngineReportPump.h"
#include "app/logic/FileGridModel.h"
#include "app/logic/MainController.h"
#include "app/logic/TransportPart.h"
#include "app/logic/RecordingsPart.h"
#include "app/windows/QtRecordingsView.h"
#include "app/logic/StructUiSet.h"
#include "common/UiText.h"
#include "engine/EngineMessages.h"
#include "app/samplecard/RecordingCardBuilder.h"
#include "platform/Trace.h"
#include "ui/widgets/CColorListCtrl.h"
#include "ui/widgets/CGridCtrl.h"
#include "ui/widgets/GdiDraw.h"
#include "ui/logic/ProfileFile.h"

namespace fs = std::filesystem;

namespace {

// The list under the view and the grid beside it, at the default layout's
// sizes, on a dark skin-coloured window.
struct Controls {
    Controls()
    {
        top.resize(936, 540);
        top.setAutoFillBackground(true);
        QPalette p = top.palette();
        p.setColor(QPalette::Window, QColor(0x16, 0x1B, 0x3F));
        top.setPalette(p);
        list = new CColorListCtrl(&top);
        list->setGeometry(8, 350, 640, 180);
        list->setColumnCount(5);
        list->setHeaderLabels({"ID", "Resolution", "StartTime", "Length", "Estimate Size"});
        for (int c = 0; c < 5; ++c) list->setColumnWidth(c, kCompiledColumnWidths.m_nInsert[c] * 640 / 672);
        grid = new CGridCtrl(&top);
        grid->setGeometry(648, 0, 280, 530);
        // As the layout colours it.
        grid->SetGridBkColor(0xFFFFFF);
        grid->SetGridLineColor(0xC0C0C0);
    }
    void Save(QWidget* w, const char* name)
    {
        const char* dir = std::getenv("VELKOR_ARTIFACTS");
        if (dir != nullptr) w->grab().save(QString::fromUtf8(dir) + "/" + name);
    }
    QWidget top;
    CColorListCtrl* list = nullptr;
    CGridCtrl* grid = nullptr;
};

class QtRecordingsViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("TZ", "UTC", 1);
        tzset();
        SetUiLangId(1033);
    }
    velkor::TraceCapture quiet;
};

// Counts the paints a widget gets.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

QPoint CellCentre(CGridCtrl* grid, int row, int column)
{
    QRect r;
    EXPECT_TRUE(grid->GetCellRect(row, column, &r)) << row;
    return r.center();
}

}  // namespace

TEST_F(QtRecordingsViewTest, GridAndListShowTheRecordsAndOpenFilesOnClicks)
{
    Controls w;
    FakeMainView view;
    FakeMainEngine engine;
    FakeMainServices services;
    ProfileFile settings(testing::TempDir() + "qt-recordings/Default_Folder.ini");
    MainController ctl(view, engine, services, settings);
    QtRecordingsView adapter(w.list, w.grid, &ctl.Recordings());
    ctl.Recordings().SetView(&adapter);
    ctl.Transport().TakePlayer();
    ctl.Source().m_chSourceKind = 'C';
    engine.fileInfos = MakeGroups({5, 9, 3, 8});
    for (int i = 5; i < 14; ++i) engine.fileInfos[static_cast<size_t>(i)].lockFlags = i < 9 ? 0x02 : 0x08;
    engine.fileInfos[14].emptyFlag = 1;
    w.top.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.top));
    ASSERT_EQ(ctl.Recordings().FillGroupList(), 1);
    ctl.Recordings().SetGridDate();
    QApplication::processEvents();

    // The list: one row per group with its mark, image and totals.
    ASSERT_EQ(w.list->topLevelItemCount(), 4);
    EXPECT_EQ(w.list->topLevelItem(1)->text(0), "002 -Locked");
    EXPECT_EQ(w.list->topLevelItem(2)->text(0), "003 -Damaged");
    EXPECT_EQ(w.list->topLevelItem(3)->text(3), "00:08:00");
    EXPECT_EQ(w.list->topLevelItem(0)->checkState(0), Qt::Unchecked);
    EXPECT_FALSE(w.list->topLevelItem(1)->icon(0).isNull());

    // The grid: the header and 21 files in view, each with the model's text.
    const FileGridModel model(ctl.Recordings().Records(), ctl.Recordings().LastFileIndx(), true, w.grid->height(), 280,
                              kCompiledUiSet.m_colors);
    EXPECT_EQ(w.grid->GetRowCount(), 26);
    const QRect viewport = w.grid->viewport()->rect();
    for (int row = 0; row < 22; ++row) {
        QRect r;
        ASSERT_TRUE(w.grid->GetCellRect(row, 1, &r)) << row;
        EXPECT_TRUE(viewport.contains(r)) << row;
        for (int column = 0; column < 2; ++column)
            EXPECT_EQ(w.grid->GetCell(row, column)->text.toStdString(), model.Cell(row, column).text) << row;
    }
    QRect below;
    EXPECT_FALSE(w.grid->GetCellRect(22, 1, &below) && viewport.contains(below));
    EXPECT_EQ(w.grid->GetCell(6, 1)->image, 3);
    // Nothing of the grid's rectangle is left unpainted: the corner past the
    // columns and below the rows is the white background.
    w.grid->OnPaint();
    const QImage& surface = w.grid->Surface();
    EXPECT_EQ(surface.pixel(surface.width() - 2, surface.height() - 2) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(surface.pixel(surface.width() - 2, 10) & 0xFFFFFF, 0xFFFFFFu);
    w.Save(w.grid, "RecordingsFileGrid.png");
    w.Save(w.list, "RecordingsList.png");
    w.Save(&w.top, "RecordingsListAndGrid.png");

    // A click on a list row opens its group's first file.
    engine.calls.clear();
    QTest::mouseClick(w.list->viewport(), Qt::LeftButton, {}, w.list->visualItemRect(w.list->topLevelItem(2)).center());
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"SetSpeed 4", "Stop", "PlayIndex 14"}));
    EXPECT_EQ(ctl.Recordings().CurFileIndx(), 15);
    // Its double click starts it and nothing reopens it after.
    engine.calls.clear();
    QTest::mouseDClick(w.list->viewport(), Qt::LeftButton, {},
                       w.list->visualItemRect(w.list->topLevelItem(2)).center());
    ASSERT_FALSE(engine.calls.empty());
    EXPECT_EQ(engine.calls.back(), "Play");
    EXPECT_EQ(std::count(engine.calls.begin(), engine.calls.end(), "PlayIndex 14"), 0);

    // A tick of a row's box chooses the group and opens nothing.
    engine.calls.clear();
    const QModelIndex third = w.list->model()->index(3, 0);
    QStyleOptionViewItem option;
    option.initFrom(w.list);
    option.rect = w.list->visualRect(third);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = w.list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, w.list);
    QTest::mouseClick(w.list->viewport(), Qt::LeftButton, {}, box.center());
    EXPECT_EQ(w.list->topLevelItem(3)->checkState(0), Qt::Checked);
    EXPECT_TRUE(engine.calls.empty());

    // A click on a file cell opens that file; on the header nothing.
    engine.calls.clear();
    QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, {}, CellCentre(w.grid, 3, 1));
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"SetSpeed 4", "Stop", "PlayIndex 2"}));
    EXPECT_EQ(ctl.Recordings().CurFileIndx(), 3);
    EXPECT_EQ(w.list->currentItem(), w.list->topLevelItem(0));
    engine.calls.clear();
    QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, {}, CellCentre(w.grid, 0, 1));
    EXPECT_TRUE(engine.calls.empty());
    w.Save(&w.top, "RecordingsListAndGridAfterClick.png");
}

TEST_F(QtRecordingsViewTest, ACardImageIsListedThroughTheEngine)
{
    const fs::path dir = fs::path(testing::TempDir()) / "qt-recordings-card";
    fs::remove_all(dir);
    fs::create_directories(dir);
    RecordingCardBuilder card;
    RecordingSpec spec;
    card.AddGroup(1, 3, spec);
    spec.startTime[3] = 16;
    card.AddGroup(2, 2, spec, 0x08);
    const std::string image = (dir / "card.img").string();
    ASSERT_TRUE(card.Save(image));
    setenv("VELKOR_CARD_IMAGES", image.c_str(), 1);

    // The player's window opens the card by itself at start.
    auto window = std::make_unique<CZTPLAYDlg>((dir / "Default_Folder.ini").string());
    window->open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QApplication::processEvents();
    MainController& ctl = window->Controller();
    CColorListCtrl* list = window->RecordList();
    CGridCtrl* grid = window->FileGrid();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(ctl.Recordings().LastFileIndx(), 4);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "001");
    EXPECT_EQ(list->topLevelItem(0)->text(2), "2017/03/05 14:30:00");
    EXPECT_EQ(list->topLevelItem(0)->text(3), "00:00:06");
    EXPECT_EQ(list->topLevelItem(1)->text(0), "002 -Locked");
    EXPECT_EQ(list->topLevelItem(1)->text(2), "2017/03/05 16:30:00");
    EXPECT_EQ(grid->GetCell(4, 0)->text, "G2-1");
    EXPECT_EQ(grid->GetCell(4, 1)->text, " 2017/03/05  16:30:00 ");
    EXPECT_EQ(grid->GetCell(4, 1)->image, 4);
    EXPECT_EQ(grid->GetCell(6, 0)->text, "");
    EXPECT_EQ(grid->GetFocusCell(), CCellID(1, 1));
    EXPECT_EQ(grid->GetColumnWidth(1), grid->width() - 72);
    EXPECT_GE(grid->GetRowCount(), FileGridModel::VisibleRows(grid->height()) + 1);

    // A click on the second group's row opens its first file.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(1)).center());
    QApplication::processEvents();
    EXPECT_EQ(ctl.Recordings().CurFileIndx(), 4);
    EXPECT_EQ(grid->GetFocusCell(), CCellID(4, 1));
    const char* artifacts = std::getenv("VELKOR_ARTIFACTS");
    if (artifacts != nullptr) window->grab().save(QString::fromUtf8(artifacts) + "/RecordingsCardImage.png");

    window->reject();
    window.reset();
    unsetenv("VELKOR_CARD_IMAGES");
}

// The player's move to the next file, posted as the engine posts it and
// delivered as the window delivers it: the list selects the next group and
// the grid's focus moves to the file, in one paint of the grid.
TEST_F(QtRecordingsViewTest, APlayNextReportRepaintsTheGridOnce)
{
    Controls w;
    FakeMainView view;
    FakeMainEngine engine;
    FakeMainServices services;
    ProfileFile settings(testing::TempDir() + "qt-recordings-next/Default_Folder.ini");
    MainController ctl(view, engine, services, settings);
    QtRecordingsView adapter(w.list, w.grid, &ctl.Recordings());
    ctl.Recordings().SetView(&adapter);
    ctl.Transport().TakePlayer();
    ctl.Source().m_chSourceKind = 'C';
    engine.fileInfos = MakeGroups({3, 4});
    w.top.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.top));
    ASSERT_EQ(ctl.Recordings().FillGroupList(), 1);
    ctl.Recordings().SetGridDate();
    QTest::qWait(50);

    ReportReceiver receiver;
    EngineReportPump pump(&receiver, std::bind_front(&MainController::OnEngineMessage, &ctl));
    receiver.pump = &pump;
    EngineNotifySink sink(&receiver);
    PaintCounter grid(w.grid->viewport());
    sink.PostNotify(WM_PLAY_NEXT, 0, 3);
    QTest::qWait(50);
    EXPECT_EQ(ctl.Recordings().CurFileIndx(), 4);
    EXPECT_EQ(w.grid->GetFocusCell(), CCellID(4, 1));
    EXPECT_EQ(w.list->currentItem(), w.list->topLevelItem(1));
    EXPECT_EQ(grid.paints, 1);
}
