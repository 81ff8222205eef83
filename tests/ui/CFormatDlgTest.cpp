// The ToolBox's widgets offscreen: what the logic relies on from them (a
// list without a selection, hidden password echo, the close box and Esc
// while a worker runs, the map check boxes' clicks), a real message box
// over the ToolBox that its speed test has disabled, and the texts of every
// UI language shown whole in the opened ToolBox (a screenshot of each is
// kept).
#include <QApplication>
#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "ToolBoxFakes.h"
#include "fixtures/TestFolder.h"
#include "card/CDiskSystem.h"
#include "common/LanguageTable.h"
#include "common/UiText.h"
#include "ui/widgets/CDlgDpiLayout.h"
#include "ui/widgets/CFormatDlg.h"

using namespace toolbox_test;
using namespace FormatDlgId;

namespace {

// The texts of the dialog's visible controls that do not fit the room their
// control gives them, each as "id: text (needed > room)". Group titles must
// end inside the frame, labels inside the label, button texts inside the
// button's contents, every item of a list inside its closed field (when
// chosen) and its popup.
std::vector<std::string> ClippedTexts(QWidget* dialog)
{
    std::vector<std::string> clipped;
    const auto check = [&](const QWidget* w, const QString& text, int needed, int room) {
        if (needed > room)
            clipped.push_back(std::to_string(CDlgDpiLayout::ControlId(w)) + ": " + text.toStdString() + " (" +
                              std::to_string(needed) + " > " + std::to_string(room) + ")");
    };
    for (QWidget* w : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!w->isVisible() || !dialog->rect().intersects(w->geometry())) continue;
        const QFontMetrics fm(w->font());
        if (auto* group = qobject_cast<QGroupBox*>(w)) {
            QStyleOptionGroupBox opt;
            opt.initFrom(group);
            opt.text = group->title();
            opt.lineWidth = 1;
            opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
            const QRect label =
                group->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, group);
            check(group, group->title(), label.left() + fm.horizontalAdvance(group->title()), group->width() - 4);
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            QStyleOptionButton opt;
            opt.initFrom(button);
            opt.text = button->text();
            const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, button);
            check(button, button->text(), fm.horizontalAdvance(button->text()), contents.width() - 4);
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            check(label, label->text(), fm.horizontalAdvance(label->text()), label->contentsRect().width());
        } else if (auto* list = qobject_cast<QComboBox*>(w)) {
            QStyleOptionComboBox opt;
            opt.initFrom(list);
            opt.editable = false;
            opt.frame = true;
            const QRect field =
                list->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, list);
            // Each item as the closed field shows it once chosen, and in
            // the open popup.
            const int shown = list->currentIndex();
            for (int i = 0; i < list->count(); ++i) {
                list->setCurrentIndex(i);
                check(list, list->itemText(i), QFontMetrics(list->font()).horizontalAdvance(list->itemText(i)),
                      field.width() - 2);
            }
            list->setCurrentIndex(shown);
            list->showPopup();
            const int popupRoom = list->view()->viewport()->width() - 8;
            for (int i = 0; i < list->count(); ++i)
                check(list, list->itemText(i) + " in the popup",
                      QFontMetrics(list->view()->font()).horizontalAdvance(list->itemText(i)), popupRoom);
            list->hidePopup();
        }
    }
    return clipped;
}

class ToolBoxWidgets : public testing::Test {
protected:
    ToolBoxWidgets()
    {
        SetUiLangId(1033);
        drives.drives = {{"D:\\", DriveLister::Kind::Removable}, {"E:\\", DriveLister::Kind::Removable}};
    }

    std::unique_ptr<CFormatDlg> Make(ToolBoxMessages* boxes)
    {
        auto dialog = std::make_unique<CFormatDlg>(owner, nullptr,
                                                   CFormatDlg::Services{&engine, boxes, &chooser, &settings, &drives});
        dialog->OnInitDialog();
        dialog->show();
        return dialog;
    }

    TestFolder folder{"format-dlg"};  // first: goes last
    Journal journal;
    FakeEngine engine{journal};
    FakeOwner owner{journal};
    FakeMessages messages{journal};
    FakeChooser chooser;
    TestProfile settings{(folder / "Default_Folder.ini").string()};
    FakeLister drives;
};

TEST_F(ToolBoxWidgets, UnmatchedDriveLeavesTheListWithoutSelection)
{
    owner.source.m_sourcePaths = {"X:\\"};
    auto dialog = Make(&messages);
    auto* list = qobject_cast<QComboBox*>(dialog->Control(kDriveList));
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentIndex(), -1);
    EXPECT_EQ(dialog->ControlText(kDriveList), "");
    QTest::mouseClick(dialog->Control(kFormatCard), Qt::LeftButton);
    EXPECT_TRUE(messages.boxes.empty());
    for (int id : {kOldPassword, kNewPassword, kConfirmPassword})
        EXPECT_EQ(qobject_cast<QLineEdit*>(dialog->Control(id))->echoMode(), QLineEdit::Password) << id;
}

TEST_F(ToolBoxWidgets, CloseBoxAndEscWaitForTheWorker)
{
    owner.source.m_sourcePaths = {"E:\\"};
    auto dialog = Make(&messages);
    engine.latch.Arm();
    QTest::mouseClick(dialog->Control(kRemoveFormat), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.latch.Entered(); }, 5000));
    dialog->close();
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
    owner.source.m_sourcePaths.clear();
    engine.latch.Release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }, 5000));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(owner.source.m_sourcePaths, (std::vector<std::string>{"E:\\"}));
    EXPECT_EQ(owner.exits, 1);
    EXPECT_EQ(dialog->CardRewritten(), 1);
}

TEST_F(ToolBoxWidgets, ClickedMapBoxesWriteTheirKeys)
{
    auto dialog = Make(&messages);
    for (int id : {kMapShowInfo, kMapDefaultVisible}) {
        dialog->Control(id)->show();
        QTest::mouseClick(dialog->Control(id), Qt::LeftButton);
    }
    EXPECT_EQ(settings.Value("GoogleMap", "ShowInfo"), "1");
    EXPECT_EQ(settings.Value("GoogleMap", "Enable"), "1");
    EXPECT_EQ(journal.Entries().back(), "owner gps show");
}

TEST_F(ToolBoxWidgets, SpeedTestMessageBoxIsUsableOverTheDisabledToolBox)
{
    owner.source.m_sourcePaths = {"E:\\"};
    auto dialog = Make(nullptr);
    bool boxEnabled = false;
    QString boxText;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        boxEnabled = box->isEnabled() && box->button(QMessageBox::Ok)->isEnabled();
        boxText = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    poll.start();
    QTest::mouseClick(dialog->Control(kSpeedTest), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->Logic().WorkerRunning(); }, 5000));
    EXPECT_TRUE(boxEnabled);
    EXPECT_EQ(boxText.toStdString(), CDiskSystem::FormatSpeedText(21000, 9500));
    EXPECT_TRUE(dialog->isEnabled());
}

TEST_F(ToolBoxWidgets, EveryLanguageShowsItsTextsWhole)
{
    owner.source.m_sourcePaths = {"E:\\"};
    owner.zoneHours = -12;
    for (const LanguageRow& row : kLanguageTable) {
        SCOPED_TRACE(row.langId);
        SetUiLangId(row.langId);
        auto dialog = Make(&messages);
        EXPECT_EQ(ClippedTexts(dialog.get()), std::vector<std::string>{});
        const QString shot =
            qEnvironmentVariable("VELKOR_ARTIFACTS") + QStringLiteral("/ToolBox-%1.png").arg(row.langId);
        EXPECT_TRUE(dialog->grab().save(shot));
    }
    SetUiLangId(1033);
}

}  // namespace
