// The ToolBox's logic with its window, engine, message boxes, choosers,
// settings, drives and main window faked: the opening, the card operations
// (workers on a real thread, handed to the UI thread through Qt's queue),
// the password checks and the settings.
#include <QTest>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "ToolBoxFakes.h"
#include "card/CDiskSystem.h"
#include "common/UiText.h"
#include "ui/logic/FormatDlgLogic.h"
#include "ui/logic/FormatDlgTables.h"
#include "ui/widgets/QtToolBoxHandOff.h"

using namespace toolbox_test;
using namespace FormatDlgId;
using Answer = ToolBoxMessages::Answer;
using Icon = ToolBoxMessages::Icon;

namespace {

std::string TestDir()
{
    // VELKOR_TEST_TMP names the parent folder; without it /tmp is used. mkdir -p also succeeds on
    // an existing folder, so repeated calls do no harm.
    const char* dir = std::getenv("VELKOR_TEST_TMP");
    std::string path = dir ? dir : "/tmp";
    path += "/FormatDlgLogicTest";
    std::system(("mkdir -p '" + path + "'").c_str());
    return path;
}

// A firmware-like file: a byte pattern over the checked range unless zero.
std::string WriteFirmware(const std::string& name, uint64_t length, bool zeroChecked = false)
{
    // One file per test: the tests of this program run in parallel processes.
    const std::string path =
        TestDir() + "/" + testing::UnitTest::GetInstance()->current_test_info()->name() + "-" + name;
    std::vector<uint8_t> bytes(length);
    // The factor 7 is odd, so each run of 256 bytes holds every byte value once. Byte 0 is 3, byte
    // 1 is 10, and byte 0xA0000 is 3 again; the expected sums in the padding test rest on this.
    for (uint64_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>((i * 7 + 3) & 0xFF);
    // Bytes 0x1000 to 0x9FFFF become zero while those before and after keep the pattern, so a
    // refusal can come only from this range and not from an empty file.
    if (zeroChecked)
        for (uint64_t i = 0x1000; i < 0xA0000 && i < length; ++i) bytes[i] = 0;
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // on disk before its path is returned.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// Holds one ToolBox logic together with the fakes it works on. The fakes outlive the logic when a
// test calls Recreate(), so results set on them, recorded boxes and counters carry over until a
// test resets them.
class ToolBox : public testing::Test {
protected:
    ToolBox()
    {
        // The UI language is shared by the whole process. It is set before the logic is built
        // because many tests compare English texts.
        SetUiLangId(1033);
        // D is row 0 and E is row 1, so a test that ends up on E shows that the source path was
        // followed and not merely the first row taken.
        drives.drives = {{"D:\\", DriveLister::Kind::Removable}, {"E:\\", DriveLister::Kind::Removable}};
        Recreate();
    }
    // Some tests switch the language, and the next test in the same process must not inherit that.
    ~ToolBox() override { SetUiLangId(1033); }

    // A new ToolBox on the same fakes (the old one goes first: it lets go
    // of the hand-off).
    void Recreate()
    {
        // Assigning the result of make_unique alone would build the new logic while the old one
        // still exists, hence the separate reset.
        logic.reset();
        logic = std::make_unique<FormatDlgLogic>(
            FormatDlgLogic::Services{&view, engine, owner, messages, chooser, settings, drives, handOff});
    }
    void Open()
    {
        // Opening journals its own entries and asks the engine about the empty password. Both
        // records are cleared afterwards so that a test sees just what its own operation did;
        // recorded message boxes are left alone.
        logic->OnInitDialog();
        journal.Clear();
        engine.ClearCalls();
    }
    // Opens the ToolBox with drive E chosen.
    void OpenOnE()
    {
        // The path has to be in place before Open(), because the drive list picks its selection
        // from the first source path while it is filled.
        owner.source.m_sourcePaths = {"E:\\"};
        Open();
    }
    std::vector<std::string> OwnerCalls() const
    {
        std::vector<std::string> calls;
        // rfind with position 0 can match only at the start, which makes this a prefix test.
        for (const std::string& entry : journal.Entries())
            if (entry.rfind("owner", 0) == 0) calls.push_back(entry);
        return calls;
    }
    void WaitForWorker()
    {
        // Waiting must keep handling events, as the worker's progress, messages and end arrive
        // through Qt's queue. A failed assertion here leaves this helper only; the calling test
        // goes on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !logic->WorkerRunning(); }, 5000));
    }

    // Members are built from top to bottom and destroyed in reverse. The journal comes first
    // because the fakes are constructed with it, and the logic comes last so that it goes while
    // the services it was given still exist.
    Journal journal;
    FakeView view{journal};
    FakeEngine engine{journal};
    FakeOwner owner{journal};
    FakeMessages messages{journal};
    FakeChooser chooser;
    // The file carries the test's name, so tests running in parallel processes do not share
    // settings.
    TestProfile settings{TestDir() + "/" + testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini"};
    FakeLister drives;
    QtToolBoxHandOff handOff;
    std::unique_ptr<FormatDlgLogic> logic;
};

// --- drive list ---------------------------------------------------------------

TEST_F(ToolBox, DriveListPreselectsTheFirstSourcePath)
{
    struct Case {
        std::vector<std::string> paths;
        int selection;
    };
    // E is row 1 of the list. A path that is not listed selects nothing (-1), whereas having no
    // path at all falls back to row 0.
    for (const Case& c : {Case{{"E:\\"}, 1}, Case{{"X:\\"}, -1}, Case{{}, 0}}) {
        owner.source.m_sourcePaths = c.paths;
        logic->FillDriveCombo();
        EXPECT_EQ(view.Get(kDriveList).items, (std::vector<std::string>{"D:\\", "E:\\"}));
        EXPECT_EQ(view.ListSelection(kDriveList), c.selection) << (c.paths.empty() ? "none" : c.paths[0]);
    }
}

TEST_F(ToolBox, DriveListOffersRemovableDrivesButA)
{
    using Kind = DriveLister::Kind;
    // Of these four drives only F remains: A is left out although it is removable, and C and R are
    // left out for their kind.
    drives.drives = {
        {"A:\\", Kind::Removable}, {"C:\\", Kind::Fixed}, {"F:\\", Kind::Removable}, {"R:\\", Kind::RamDisk}};
    logic->FillDriveCombo();
    EXPECT_EQ(view.Get(kDriveList).items, (std::vector<std::string>{"F:\\"}));
    drives.drives.clear();
    logic->FillDriveCombo();
    EXPECT_TRUE(view.Get(kDriveList).items.empty());
    // With no rows there is nothing to preselect, so the selection is -1 and not 0.
    EXPECT_EQ(view.ListSelection(kDriveList), -1);
}

TEST_F(ToolBox, FormatWithoutSelectedDriveDoesNothingAfterTheSettingsWrite)
{
    // X is not in the drive list, so the ToolBox opens with no drive selected.
    owner.source.m_sourcePaths = {"X:\\"};
    Open();
    logic->OnFormatCard();
    logic->OnRemoveCardFormat();
    logic->OnSpeedTest();
    EXPECT_FALSE(logic->WorkerRunning());
    EXPECT_TRUE(messages.boxes.empty());
    EXPECT_TRUE(engine.Calls().empty());
    // Format and remove format each write the settings before they look for a drive, and the speed
    // test writes none, which makes 2 writes for three calls.
    EXPECT_EQ(settings.writes, 2);
}

// --- firmware -------------------------------------------------------------------

TEST_F(ToolBox, FirmwareLengthOutsideTheLimitsIsNotAValidFile)
{
    struct Case {
        uint64_t length;
        bool valid;
    };
    // Both limits are inclusive: 0xA0000 and 0x7FFE00 bytes pass, while one byte less or one byte
    // more is refused.
    for (const Case& c : {Case{0x9FFFF, false}, Case{0xA0000, true}, Case{0x7FFE00, true}, Case{0x7FFE01, false}}) {
        messages.boxes.clear();
        engine.uploaded.clear();
        // The view lives through all rounds, so the result of an accepted file would otherwise
        // still stand when the next file is refused.
        view.endResult = 0;
        OpenOnE();
        chooser.file = WriteFirmware("len.bin", c.length);
        logic->OnFwUpload();
        ASSERT_GE(messages.boxes.size(), 2u);
        EXPECT_EQ(messages.boxes[0].id, 311);
        if (c.valid) {
            // The length is rounded up to whole 512-byte sectors. Both accepted lengths are
            // already multiples, 1280 and 16383 sectors, so nothing is added here.
            EXPECT_EQ(engine.uploaded.size(), (c.length + 511) / 512 * 512) << std::hex << c.length;
            EXPECT_EQ(messages.boxes[1].id, 312);
            EXPECT_EQ(view.endResult, kIdOk);
        } else {
            EXPECT_TRUE(engine.uploaded.empty()) << std::hex << c.length;
            EXPECT_EQ(messages.boxes[1].id, 313);
            EXPECT_EQ(view.endResult, 0) << "the ToolBox stays open";
        }
    }
}

TEST_F(ToolBox, FirmwareWithAZeroCheckedRangeIsRefusedBeforeAnythingIsSent)
{
    OpenOnE();
    chooser.file = WriteFirmware("zero.bin", 0xA0000, true);
    logic->OnFwUpload();
    // The question 311 is still asked first; the content is checked after the answer and before
    // the engine is called.
    EXPECT_EQ(messages.Ids(), (std::vector<int>{311, 313}));
    EXPECT_TRUE(engine.Calls().empty());
}

TEST_F(ToolBox, FirmwareIsPaddedToWholeSectorsWithBothSums)
{
    OpenOnE();
    // One byte more than 1280 sectors needs a 1281st, so 0xA0001 bytes are sent as 0xA0200.
    chooser.file = WriteFirmware("odd.bin", 0xA0001);
    logic->OnFwUpload120M();
    ASSERT_EQ(engine.uploaded.size(), 0xA0200u);
    // The 120M button differs from the plain upload in the number handed to the engine, here 120.
    EXPECT_EQ(engine.Calls(), (std::vector<std::string>{"upload E:\\ 120"}));
    for (size_t i = 0xA0001; i < 0xA0200; ++i) ASSERT_EQ(engine.uploaded[i], 0) << i;
    // This is the last byte of the file itself, value 3. It has to survive next to the zero
    // padding that starts one byte later.
    EXPECT_EQ(engine.uploaded[0xA0000], static_cast<uint8_t>((0xA0000 * 7 + 3) & 0xFF));
    // Sums of the pattern, worked out independently of the code.
    EXPECT_EQ(engine.uploadHeader, 0x7d800003u);  // whole file, odd byte paired with a zero
    // Both sums add little-endian 16-bit words and keep 32 bits. Each 256 bytes of pattern add
    // 0x3FC000, so the file's 0xA00 blocks and the final 3 give 0x27D800003, kept as 0x7D800003.
    // The checked range has 0x9F0 blocks, which give 0x279840000, kept as 0x79840000.
    EXPECT_EQ(engine.uploadCheck, 0x79840000u);   // bytes 0x1000 .. 0xA0000
    EXPECT_EQ(chooser.openFilter, "*.* (*)");
    EXPECT_EQ(chooser.openSuffix, "BIN");
    EXPECT_EQ(chooser.openTitle, LoadUiString(334));
    // An upload leaves this at 0, unlike format and remove format, which set it to 1.
    EXPECT_EQ(logic->CardRewritten(), 0);
}

// The questions before a card is rewritten are plain Yes/No boxes with No
// as the default and no icon; No stops the operation.
TEST_F(ToolBox, CardQuestionsHaveNoIcon)
{
    struct Case {
        void (FormatDlgLogic::*button)();
        int question;
    };
    // The handlers are held as member pointers so that the same checks run on three operations,
    // each with the id of its own question.
    for (const Case& c : {Case{&FormatDlgLogic::OnFormatCard, 308}, Case{&FormatDlgLogic::OnRemoveCardFormat, 325},
                          Case{&FormatDlgLogic::OnFwUpload, 311}}) {
        messages.boxes.clear();
        OpenOnE();
        messages.answers.push_back(Answer::No);
        (logic.get()->*c.button)();
        // Exactly one box means that No ended the operation there, with no result message after
        // the question.
        ASSERT_EQ(messages.boxes.size(), 1u) << c.question;
        EXPECT_EQ(messages.boxes[0].id, c.question);
        EXPECT_EQ(messages.boxes[0].icon, Icon::None) << c.question;
        EXPECT_EQ(messages.boxes[0].buttons, ToolBoxMessages::Buttons::YesNo);
        EXPECT_FALSE(logic->WorkerRunning());
        EXPECT_TRUE(engine.Calls().empty());
    }
}

TEST_F(ToolBox, FirmwareResultsAndTheToolBoxClosesAfterAny)
{
    // An empty message stands for a result that is reported by no box, as with -2; then the
    // question 311 remains the only one.
    struct Case {
        int result;
        std::optional<int> message;
        Icon icon;
    };
    const Case cases[] = {{0, 312, Icon::Information}, {-7, 301, Icon::Error},   {-6, 315, Icon::Error},
                          {-5, 313, Icon::Warning},    {-1, 314, Icon::Warning}, {-2, std::nullopt, Icon::Warning}};
    // One valid file serves for all rounds, because the differing results come from the fake
    // engine and not from the file.
    const std::string file = WriteFirmware("ok.bin", 0xA0000);
    for (const Case& c : cases) {
        messages.boxes.clear();
        view.endResult = 0;
        OpenOnE();
        chooser.file = file;
        engine.uploadResult = c.result;
        logic->OnFwUpload125M();
        // The first box is the question, so a result with a message makes two boxes and one
        // without makes one.
        ASSERT_EQ(messages.boxes.size(), c.message ? 2u : 1u) << c.result;
        if (c.message) {
            EXPECT_EQ(messages.boxes[1].id, *c.message);
            EXPECT_EQ(messages.boxes[1].icon, c.icon);
        }
        // The ToolBox closes whatever the engine answers. Result -5 shows the same box 313 as an
        // invalid file, but an invalid file never reaches the engine and leaves the ToolBox open.
        EXPECT_EQ(view.endResult, kIdOk) << c.result;
        EXPECT_EQ(owner.source.m_sourcePaths, (std::vector<std::string>{"E:\\"}));
    }
    EXPECT_EQ(engine.Calls().back(), "upload E:\\ 125");
    messages.boxes.clear();
    engine.uploadResult = -1;
    logic->OnFwUpload125M();
    // The literal stands for E: followed by two backslashes, one more than the drive name in the
    // list has.
    EXPECT_EQ(messages.boxes.back().text, "Please make sure your disk is E:\\\\ .");
}

TEST_F(ToolBox, ReadOnlyFirmwareFileUploads)
{
    OpenOnE();
    chooser.file = WriteFirmware("readonly.bin", 0xA0000);
    // With mode 0444 an ordinary user cannot open the file for writing, so the upload has to ask
    // for read access alone.
    ASSERT_EQ(std::system(("chmod 0444 '" + chooser.file + "'").c_str()), 0);
    logic->OnFwUpload();
    // Write access is given back so that the next run can truncate and rewrite the same file.
    std::system(("chmod 0644 '" + chooser.file + "'").c_str());
    EXPECT_EQ(engine.uploaded.size(), 0xA0000u);
    // The plain upload offers a BIN filter ahead of the catch-all one; the 120M upload offers just
    // the catch-all.
    EXPECT_EQ(chooser.openFilter, "BIN files(*.bin) (*.bin *.BIN bin);;*.* (*)");
}

TEST_F(ToolBox, FirmwareStopsOnNoOrACancelledChooserAndStaysOpen)
{
    OpenOnE();
    chooser.file = WriteFirmware("ok.bin", 0xA0000);
    // The single No is used up by the first upload, which therefore never opens the chooser.
    messages.answers = {Answer::No};
    logic->OnFwUpload();
    EXPECT_EQ(chooser.opened, 0);
    // An empty file name is what a cancelled chooser returns. The second upload gets past the
    // question, opens the chooser once and stops there without a message.
    chooser.file.clear();
    logic->OnFwUpload();
    EXPECT_EQ(chooser.opened, 1);
    EXPECT_TRUE(engine.Calls().empty());
    EXPECT_EQ(view.endResult, 0);
}

TEST_F(ToolBox, FirmwareThatCannotBeReadIsNotAValidFile)
{
    OpenOnE();
    // This file is never written. A file that cannot be read ends in the same box 313 as one with
    // invalid content.
    chooser.file = TestDir() + "/missing.bin";
    logic->OnFwUpload();
    EXPECT_EQ(messages.Ids(), (std::vector<int>{311, 313}));
    EXPECT_TRUE(engine.Calls().empty());
}

// --- format and remove format -------------------------------------------------

TEST_F(ToolBox, FormatReportsThenEndsTheProgramOnce)
{
    struct Case {
        bool ok;
        int error;
        std::vector<int> messages;
    };
    // Success shows 306 after the question. A failure ends in 328, and error -8 puts the more
    // specific box 332 before it.
    for (const Case& c : {Case{true, 0, {308, 306}}, Case{false, -8, {308, 332, 328}}, Case{false, -1, {308, 328}}}) {
        messages.boxes.clear();
        owner.exits = 0;
        // The previous round has already ended its ToolBox, so each case starts with a new logic
        // and the exit count set back to 0.
        Recreate();
        OpenOnE();
        engine.formatResult = c.ok;
        engine.formatError = c.error;
        logic->OnFormatCard();
        WaitForWorker();
        EXPECT_EQ(messages.Ids(), c.messages);
        EXPECT_EQ(owner.exits, 1);
        EXPECT_EQ(view.endResult, kIdOk);
        EXPECT_EQ(logic->CardRewritten(), 1);
        // The format has to run off the UI thread, while its message boxes have to appear on it;
        // the two checks belong together.
        EXPECT_NE(engine.formatThread, std::this_thread::get_id());
        EXPECT_TRUE(messages.onUiThread);
        const std::vector<std::string> entries = journal.Entries();
        ASSERT_GE(entries.size(), 3u);
        // The order matters: the dialog is ended first and the main window's exit is the very last
        // entry.
        EXPECT_EQ(entries[entries.size() - 2], "end dialog 1");
        EXPECT_EQ(entries.back(), "owner exit");
    }
}

TEST_F(ToolBox, FormatMovesTheBarAndProgressArrivesOnTheUiThreadInOrder)
{
    OpenOnE();
    EXPECT_FALSE(view.Get(kProgress).visible);
    logic->OnFormatCard();
    EXPECT_TRUE(view.Get(kProgress).visible);
    const Control& bar = view.Get(kProgress);
    // Formatting places the bar at x 195, y 242 with a size of 200 by 20; the speed test uses
    // another place.
    EXPECT_EQ((std::vector<int>{bar.x, bar.y, bar.width, bar.height}), (std::vector<int>{195, 242, 200, 20}));
    WaitForWorker();
    // These are the values the fake engine reports, so a lost, doubled or reordered hand-over to
    // the UI thread would show here.
    EXPECT_EQ(view.progress, (std::vector<int>{5, 40, 98, 100}));
    EXPECT_TRUE(view.progressOnUiThread);
    EXPECT_EQ(engine.Calls(), (std::vector<std::string>{"format E:\\ 49152"}));
    // progress, then the message, then the end
    std::vector<std::string> order;
    // Other entries may lie between these three kinds, so they are filtered out before the order
    // is compared.
    for (const std::string& e : journal.Entries())
        if (e.rfind("progress", 0) == 0 || e.rfind("box", 0) == 0 || e.rfind("end", 0) == 0) order.push_back(e);
    EXPECT_EQ(order, (std::vector<std::string>{"box 308", "progress 5", "progress 40", "progress 98", "progress 100",
                                               "box 306", "end dialog 1"}));
}

TEST_F(ToolBox, RemoveFormatReportsAndLeavesTheBarWhereItIs)
{
    for (bool ok : {true, false}) {
        messages.boxes.clear();
        owner.exits = 0;
        Recreate();
        OpenOnE();
        // An unlikely place is set on purpose: if remove format moved the bar as format does, x
        // would no longer be 7.
        view.SetControlGeometry(kProgress, 7, 8, 9, 10);
        engine.removeResult = ok;
        logic->OnRemoveCardFormat();
        EXPECT_EQ(view.Get(kProgress).x, 7);
        EXPECT_TRUE(view.Get(kProgress).visible);
        WaitForWorker();
        EXPECT_EQ(messages.Ids(), (std::vector<int>{325, ok ? 323 : 324}));
        // Unlike the firmware results, success and failure both carry the warning icon here.
        EXPECT_EQ(messages.boxes.back().icon, Icon::Warning);
        EXPECT_EQ(owner.exits, 1);
        EXPECT_EQ(logic->CardRewritten(), 1);
    }
}

TEST_F(ToolBox, AnythingButYesStartsNoFormat)
{
    OpenOnE();
    // Two answers are queued, one for each of the two operations below.
    messages.answers = {Answer::No, Answer::No};
    logic->OnFormatCard();
    logic->OnRemoveCardFormat();
    EXPECT_FALSE(logic->WorkerRunning());
    EXPECT_TRUE(engine.Calls().empty());
    EXPECT_EQ(messages.boxes[0].buttons, ToolBoxMessages::Buttons::YesNo);
}

TEST_F(ToolBox, WhileTheFormatRunsNothingElseStartsAndTheToolBoxStaysOpen)
{
    OpenOnE();
    // The latch holds the fake engine inside the format until Release(), so the checks in between
    // do not depend on timing.
    engine.latch.Arm();
    logic->OnFormatCard();
    // Without this wait the checks could run before the worker has reached the engine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.latch.Entered(); }, 5000));
    for (int id : {kFormatCard, kRemoveFormat, kBackupSelect, kFwUpload, kPasswordSetting, kDeviceSetting})
        EXPECT_FALSE(view.Get(id).enabled) << id;
    // The speed test button stays enabled, so its handler has to refuse by itself while a worker
    // runs; the call to OnSpeedTest() below covers that.
    EXPECT_TRUE(view.Get(kSpeedTest).enabled);
    chooser.file = WriteFirmware("ok.bin", 0xA0000);
    logic->OnClose();
    logic->OnFwUpload120M();
    logic->OnFwUpload125M();
    logic->OnSpeedTest();
    logic->OnFormatCard();
    // Events are handled for a moment so that an operation started by mistake has time to leave a
    // trace.
    QTest::qWait(20);
    EXPECT_EQ(view.endResult, 0);
    EXPECT_EQ(engine.Calls(), (std::vector<std::string>{"format E:\\ 49152"}));
    // Only the first format's question was asked; the second OnFormatCard() stops before asking.
    EXPECT_EQ(messages.Ids(), (std::vector<int>{308}));
    EXPECT_TRUE(logic->WorkerRunning());
    engine.latch.Release();
    WaitForWorker();
    EXPECT_EQ(view.endResult, kIdOk);
    EXPECT_EQ(owner.exits, 1);
}

TEST_F(ToolBox, TheEndNeverRunsWhileAMessageBoxIsOpen)
{
    OpenOnE();
    // The boxes stay open for a while here, which gives an end that was queued too early the
    // chance to overtake them.
    messages.spinMs = 50;
    engine.formatResult = false;
    engine.formatError = -8;
    logic->OnFormatCard();
    WaitForWorker();
    EXPECT_EQ(messages.Ids(), (std::vector<int>{308, 332, 328}));
    const std::vector<std::string> entries = journal.Entries();
    // The last six entries show each box closed before the next step begins, with the end of the
    // dialog and the program's exit after both.
    const std::vector<std::string> tail(entries.end() - 6, entries.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"box 332", "closed 332", "box 328", "closed 328", "end dialog 1",
                                              "owner exit"}));
}

TEST_F(ToolBox, EmptyCardImageFailsTheFormatAndStillEnds)
{
    OpenOnE();
    // A source that yields no bytes fails the format before the engine is called, yet the failure
    // box and the program's exit follow as after any failed format.
    logic->SetCardImageSource([] { return std::vector<uint8_t>(); });
    logic->OnFormatCard();
    WaitForWorker();
    EXPECT_EQ(messages.Ids(), (std::vector<int>{308, 328}));
    EXPECT_TRUE(engine.Calls().empty());
    EXPECT_EQ(owner.exits, 1);
}

// --- speed test -----------------------------------------------------------------

TEST_F(ToolBox, SpeedTestShowsTheRatesBeforeItsEnd)
{
    OpenOnE();
    logic->OnSpeedTest();
    // The whole window is switched off while the test runs, and it must be on again afterwards,
    // also when the test fails.
    EXPECT_FALSE(view.windowEnabled);
    const Control& bar = view.Get(kProgress);
    EXPECT_EQ((std::vector<int>{bar.x, bar.y, bar.width, bar.height}), (std::vector<int>{135, 244, 200, 20}));
    EXPECT_TRUE(bar.visible);
    WaitForWorker();
    EXPECT_TRUE(view.windowEnabled);
    EXPECT_FALSE(view.Get(kProgress).visible);
    ASSERT_EQ(messages.boxes.size(), 1u);
    // 21000 and 9500 are the rates the fake engine reports; the expected text comes from the same
    // formatter the card code offers.
    EXPECT_EQ(messages.boxes[0].text, CDiskSystem::FormatSpeedText(21000, 9500));
    EXPECT_EQ(messages.boxes[0].icon, Icon::Information);
    const std::vector<std::string> entries = journal.Entries();
    EXPECT_EQ(entries.front(), "window off");
    // The box is journalled ahead of the window being enabled, so the rates are shown while the
    // ToolBox is still locked.
    EXPECT_EQ(entries[entries.size() - 3], "box 132");
    EXPECT_EQ(entries.back(), "window on");
    // A speed test leaves the program and the ToolBox open, in contrast to format and remove
    // format.
    EXPECT_EQ(owner.exits, 0);
    EXPECT_EQ(view.endResult, 0);
    EXPECT_EQ(settings.writes, 0) << "the speed test writes no settings";
}

TEST_F(ToolBox, FailedSpeedTestNamesTheDrive)
{
    OpenOnE();
    engine.speedResult = -1;
    logic->OnSpeedTest();
    WaitForWorker();
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].id, 314);
    EXPECT_EQ(messages.boxes[0].text, "Please make sure your disk is E:\\\\ .");
    EXPECT_TRUE(view.windowEnabled);
}

// --- passwords ------------------------------------------------------------------

TEST_F(ToolBox, PasswordSetting)
{
    // "called" says whether the engine is reached at all. "oldEnabledAfter" is compared only when
    // the engine was called and answered 0.
    struct Case {
        bool emptyPasswordCard;
        std::string oldPw, newPw, confirm;
        int result;
        std::optional<int> message;
        bool called;
        bool oldEnabledAfter;
    };
    // On a card with an empty password the new one may not be empty, and this is tested before the
    // two entries are compared: "abc" with an empty confirmation gives 317, not 319. On a card
    // with a password, two empty entries are accepted and remove it.
    const Case cases[] = {
        {true, "", "", "", 0, 317, false, false},        {true, "", "abc", "", 0, 317, false, false},
        {false, "", "", "", -2, 318, true, true},        {false, "x", "abc", "abd", 0, 319, false, true},
        {false, "x", "abc", "abc", 0, 316, true, true},  {true, "", "abc", "abc", 0, 316, true, true},
        {false, "x", "", "", 0, 316, true, false},       {false, "x", "abc", "abc", -3, 320, true, true},
        {false, "x", "abc", "abc", -1, 314, true, true}, {false, "x", "abc", "abc", -9, std::nullopt, true, true},
    };
    for (const Case& c : cases) {
        messages.boxes.clear();
        // This has to be set before the ToolBox opens, as the opening tries the empty password on
        // the drives: 0 means accepted, -4 refused.
        engine.checkResult = c.emptyPasswordCard ? 0 : -4;
        Recreate();
        // The field starts enabled, so finding it disabled after the opening proves that the
        // opening switched it off.
        view.controls[kOldPassword].enabled = true;
        OpenOnE();
        const std::string what = "[" + c.oldPw + "][" + c.newPw + "][" + c.confirm + "] " + std::to_string(c.result);
        EXPECT_EQ(logic->EmptyPassword(), c.emptyPasswordCard);
        EXPECT_EQ(view.Get(kOldPassword).enabled, !c.emptyPasswordCard);
        view.SetControlText(kOldPassword, c.oldPw);
        view.SetControlText(kNewPassword, c.newPw);
        view.SetControlText(kConfirmPassword, c.confirm);
        engine.passwordResult = c.result;
        const size_t callsBefore = engine.Calls().size();
        logic->OnPasswordSetting();
        EXPECT_EQ(engine.Calls().size() > callsBefore, c.called) << what;
        EXPECT_EQ(messages.boxes.empty() ? std::nullopt : std::optional<int>(messages.boxes[0].id), c.message) << what;
        if (c.called) {
            EXPECT_EQ(engine.Calls().back(), "password E:\\ [" + c.oldPw + "] [" + c.newPw + "]");
            // The three fields are emptied after each call to the engine, whether it succeeded or
            // failed.
            for (int edit : {kOldPassword, kNewPassword, kConfirmPassword}) EXPECT_EQ(view.ControlText(edit), "");
            // After success the old-password field follows the new password: it goes off for an
            // empty one and on for "abc".
            if (c.result == 0) {
                EXPECT_EQ(view.Get(kOldPassword).enabled, c.oldEnabledAfter) << what;
            }
        }
    }
}

TEST_F(ToolBox, EmptyPasswordCheckStopsAtTheFirstCardThatAcceptsIt)
{
    using Kind = DriveLister::Kind;
    drives.drives = {
        {"C:\\", Kind::Fixed}, {"D:\\", Kind::Removable}, {"E:\\", Kind::RamDisk}, {"F:\\", Kind::Removable}};
    // Cards refuse the empty password by default, and E alone is made to accept it.
    engine.checkResult = -4;
    engine.checkResults["E:\\"] = 0;
    logic->OnInitDialog();
    EXPECT_TRUE(logic->EmptyPassword());
    EXPECT_FALSE(view.Get(kOldPassword).enabled);
    // C is skipped as a fixed disk and F is not asked because E has already accepted. The RAM disk
    // E is tried here although the drive list would not offer it.
    EXPECT_EQ(engine.Calls(), (std::vector<std::string>{"check D:\\ []", "check E:\\ []"}));
}

TEST_F(ToolBox, PasswordChecks)
{
    struct Case {
        int result;
        std::optional<int> message;
    };
    // -6 has no box of its own: the check still fails, but silently.
    for (const Case& c :
         {Case{0, std::nullopt}, Case{-13, 357}, Case{-8, 332}, Case{-4, 321}, Case{-1, 314}, Case{-6, std::nullopt}}) {
        messages.boxes.clear();
        engine.checkResult = c.result;
        // CheckCardPassword and VerifyCardPassword answer alike; the difference is that only the
        // second one reports a failure in a box.
        EXPECT_EQ(logic->CheckCardPassword("G:\\", "pw"), c.result == 0);
        EXPECT_TRUE(messages.boxes.empty());
        EXPECT_EQ(logic->VerifyCardPassword("G:\\", "pw"), c.result == 0);
        ASSERT_EQ(messages.boxes.size(), c.message ? 1u : 0u) << c.result;
        if (c.message) {
            EXPECT_EQ(messages.boxes[0].id, *c.message);
            EXPECT_EQ(messages.boxes[0].icon, Icon::Warning);
        }
    }
    engine.checkResult = -4;
    messages.boxes.clear();
    logic->VerifyCardPassword("G:\\", "pw");
    // The wrong-password text ends with a quotation mark, so nothing may be cut from or added to
    // its end.
    EXPECT_EQ(messages.boxes[0].text.back(), '"');
    engine.checkResult = -1;
    messages.boxes.clear();
    logic->VerifyCardPassword("G:\\", "pw");
    EXPECT_EQ(messages.boxes[0].text, "Please make sure your disk is G:\\\\ .");
    EXPECT_EQ(engine.Calls().back(), "check G:\\ [pw]");
}

// The open ToolBox's boxes carry its caption; a ToolBox never shown (the
// main window's password checks and backup-folder choice) speaks for the
// main window, whose failures carry "Warning".
TEST_F(ToolBox, BoxCaptionsAreThoseOfTheWindowTheBoxSpeaksFor)
{
    // The actions reach the logic through the fixture, so they act on whichever ToolBox the last
    // Recreate() made.
    const std::function<void()> refusedCard = [&] {
        engine.checkResult = -8;
        logic->VerifyCardPassword("G:\\", "");
    };
    const std::function<void()> wrongPassword = [&] {
        engine.checkResult = -4;
        logic->VerifyCardPassword("G:\\", "pw");
    };
    const std::function<void()> failedFolderWrite = [&] {
        chooser.folderChosen = true;
        chooser.folder = "/media/backup";
        settings.failWrites = true;
        logic->SelectBackupFolder();
        // Writes must work again for the later cases, or the format question would be replaced by
        // the write failure box 310.
        settings.failWrites = false;
    };
    const std::function<void()> differentPasswords = [&] {
        view.SetControlText(kNewPassword, "a");
        view.SetControlText(kConfirmPassword, "b");
        logic->OnPasswordSetting();
    };
    const std::function<void()> formatQuestion = [&] {
        messages.answers = {Answer::No};
        logic->OnFormatCard();
    };
    struct Case {
        bool opened;
        const std::function<void()>* run;
        int box;
        std::string caption;
    };
    const Case cases[] = {
        {false, &refusedCard, 332, "Warning"},       {false, &wrongPassword, 321, "Warning"},
        {false, &failedFolderWrite, 310, "Warning"}, {true, &refusedCard, 332, "ToolBox"},
        {true, &wrongPassword, 321, "ToolBox"},      {true, &failedFolderWrite, 310, "ToolBox"},
        {true, &differentPasswords, 319, "ToolBox"}, {true, &formatQuestion, 308, "ToolBox"},
    };
    for (const Case& c : cases) {
        // A recreated logic has not been opened yet, which is the "never shown" state of the first
        // three cases.
        Recreate();
        if (c.opened) OpenOnE();
        // Clearing after the opening leaves just the box of the action under test.
        messages.boxes.clear();
        (*c.run)();
        ASSERT_EQ(messages.Ids(), std::vector<int>{c.box}) << c.opened;
        EXPECT_EQ(messages.boxes[0].caption, c.caption) << c.box << (c.opened ? " open" : " never shown");
    }
    // In the UI language.
    SetUiLangId(1031);
    Recreate();
    messages.boxes.clear();
    refusedCard();
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].caption, LoadUiString(147));
    // If the German text were missing or equal to the English one, the comparison above could pass
    // without proving a translation.
    EXPECT_NE(messages.boxes[0].caption, "Warning");
}

// --- settings write gate ------------------------------------------------------

TEST_F(ToolBox, FailedSettingsWriteStopsEveryGatedOperation)
{
    OpenOnE();
    // Writes fail only after the opening, so the ToolBox itself is set up normally.
    settings.failWrites = true;
    chooser.file = WriteFirmware("ok.bin", 0xA0000);
    // A valid file and two matching passwords are provided so that nothing except the failed write
    // can stop the operations.
    view.SetControlText(kNewPassword, "a");
    view.SetControlText(kConfirmPassword, "a");
    const std::vector<std::pair<const char*, void (FormatDlgLogic::*)()>> operations = {
        {"format", &FormatDlgLogic::OnFormatCard},       {"remove", &FormatDlgLogic::OnRemoveCardFormat},
        {"upload", &FormatDlgLogic::OnFwUpload},         {"upload 120", &FormatDlgLogic::OnFwUpload120M},
        {"upload 125", &FormatDlgLogic::OnFwUpload125M}, {"password", &FormatDlgLogic::OnPasswordSetting},
        {"device", &FormatDlgLogic::OnDeviceSetting},
    };
    for (const auto& [name, operation] : operations) {
        messages.boxes.clear();
        (logic.get()->*operation)();
        // Box 310 stands alone: the settings are written before the question is asked, so a failed
        // write means no 308, 325 or 311.
        EXPECT_EQ(messages.Ids(), (std::vector<int>{310})) << name;
        EXPECT_TRUE(engine.Calls().empty()) << name;
    }
    EXPECT_FALSE(logic->WorkerRunning());

    messages.boxes.clear();
    // The time zone and the speed test do not depend on the settings write and run even while it
    // fails.
    logic->OnTimeZoneSetting();
    EXPECT_EQ(messages.Ids(), (std::vector<int>{309}));
    logic->OnSpeedTest();
    WaitForWorker();
    // The opening selects row 20 of the time zones, and row 20 minus 12 is the zone 8 sent here.
    EXPECT_EQ(engine.Calls(), (std::vector<std::string>{"zone E:\\ 8", "speed E:\\"}));
}

TEST_F(ToolBox, SettingsWriteStoresTheDefaultVisibleBox)
{
    Open();
    view.SetChecked(kMapDefaultVisible, true);
    EXPECT_TRUE(logic->SaveMapEnable());
    EXPECT_EQ(settings.Value("GoogleMap", "Enable"), "1");
    view.SetChecked(kMapDefaultVisible, false);
    // The box's own handler stores the same value as SaveMapEnable(), here "0" once the box is
    // unchecked.
    logic->OnMapDefaultVisible();
    EXPECT_EQ(settings.Value("GoogleMap", "Enable"), "0");
}

// --- hidden groups, close -------------------------------------------------------

TEST_F(ToolBox, DeviceSettingSendsTheSevenValuesInOrder)
{
    OpenOnE();
    view.SetListSelection(kResolution, 1);
    view.SetListSelection(kFrameRate, 0);
    view.SetListSelection(kTvOut, 1);
    view.SetListSelection(kMicrophone, 1);
    view.controls[kSliderX].position = 3;
    view.controls[kSliderY].position = 17;
    view.controls[kSliderZ].position = 20;
    logic->OnDeviceSetting();
    // The lists are sent as row numbers, not as their texts, followed by the three slider
    // positions: 1 0 1 1, then 3 17 20.
    EXPECT_EQ(engine.Calls(), (std::vector<std::string>{"device E:\\ 1 0 1 1 3 17 20"}));
    EXPECT_EQ(messages.Ids(), (std::vector<int>{309}));
    engine.deviceResult = -1;
    logic->OnDeviceSetting();
    EXPECT_EQ(messages.boxes.back().id, 314);
    EXPECT_EQ(messages.boxes.back().text, "Please make sure your disk is E:\\\\ .");
}

TEST_F(ToolBox, TimeZoneButtonReportsSuccessWhenTheToolAnswersTheZone)
{
    struct Case {
        int row;
        int answer;
        int message;
    };
    // The zone sent is the row minus 12, so rows 20, 0 and 12 mean 8, -12 and 0. Success needs an
    // answer equal to that zone: row 24 sends 12, and the answer 11 counts as a failure although
    // it is not negative.
    for (const Case& c : {Case{20, FakeEngine::kEcho, 309}, Case{0, FakeEngine::kEcho, 309},
                          Case{12, FakeEngine::kEcho, 309}, Case{20, -1, 314}, Case{24, 11, 314}}) {
        messages.boxes.clear();
        OpenOnE();
        view.SetListSelection(kTimeZoneList, c.row);
        engine.timeResult = c.answer;
        logic->OnTimeZoneSetting();
        EXPECT_EQ(engine.Calls().back(), "zone E:\\ " + std::to_string(c.row - 12));
        EXPECT_EQ(messages.Ids(), (std::vector<int>{c.message})) << c.row << " " << c.answer;
    }
}

TEST_F(ToolBox, SliderReadoutsFollowTheirSliders)
{
    Open();
    const std::pair<int, int> pairs[] = {
        {kSliderX, kSliderXValue}, {kSliderY, kSliderYValue}, {kSliderZ, kSliderZValue}};
    // The sliders get 4, 9 and 14, so a readout tied to the wrong slider would show a different
    // number.
    int value = 4;
    for (const auto& [slider, edit] : pairs) {
        view.controls[slider].position = value;
        logic->OnSliderChanged(slider);
        EXPECT_EQ(view.ControlText(edit), std::to_string(value));
        value += 5;
    }
}

TEST_F(ToolBox, CloseMakesTheDisplayedDriveTheOnlySourcePath)
{
    // The second path is there to be dropped: closing replaces the whole list by the displayed
    // drive.
    owner.source.m_sourcePaths = {"E:\\", "/media/clip.avi"};
    Open();
    logic->OnClose();
    EXPECT_EQ(owner.source.m_sourcePaths, (std::vector<std::string>{"E:\\"}));
    EXPECT_EQ(view.endResult, kIdOk);
    owner.source.m_sourcePaths = {"X:\\"};
    Open();
    logic->OnClose();
    // With no drive displayed the list still gets one entry, an empty string, and does not become
    // empty.
    EXPECT_EQ(owner.source.m_sourcePaths, (std::vector<std::string>{""}));
}

// --- opening ----------------------------------------------------------------------

TEST_F(ToolBox, OpeningHidesMovesAndSizes)
{
    Open();
    for (int id : {1031, 1041, 1032, 1034, 1038, 1010, 1104, 1042, 1004, 1043, 1027, 1028, 1039, 1101,     1099,
                   1100, 1044, 1097, 1098, 1026, 1001, 1106, 1108, 1107, 1119, 1112, 1113, 1114, 1122,     1129,
                   1130, 1109, 1110, 1111, 1115, 1036, 1116, 1120, 1117, 1118, 1131, 1135, 1136, kProgress})
        EXPECT_FALSE(view.Get(id).visible) << id;
    for (int id : {1037, 1049, 1029, 1030, 1103, 1040, 1024, 1025, 1033, 1000,
                   1128, 1126, 1127, 1132, 1133, 1137, 1138, 1139, 1134, 1013})
        EXPECT_TRUE(view.Get(id).visible) << id;
    // Each row holds a control id and its new x and y.
    const int moved[][3] = {{1128, 10, 160},  {1126, 15, 180},  {1127, 45, 210},  {1132, 170, 160}, {1133, 225, 195},
                            {1137, 350, 160}, {1138, 355, 180}, {1139, 380, 210}, {1134, 490, 180}, {1013, 540, 210}};
    for (const auto& m : moved) {
        EXPECT_EQ(view.Get(m[0]).x, m[1]) << m[0];
        EXPECT_EQ(view.Get(m[0]).y, m[2]) << m[0];
        EXPECT_EQ(view.Get(m[0]).width, -1) << "size kept";
    }
    EXPECT_EQ(view.windowWidth, 705);
    EXPECT_EQ(view.windowHeight, 290);
    // In the progress bar's colour values red is the low byte, so 0xFF0000 is blue.
    EXPECT_EQ(view.barColor, 0xFF0000u);
}

TEST_F(ToolBox, OpeningFillsTheLists)
{
    // The main window's choice is set to 1 to tell it apart from the other lists, which open on
    // row 0.
    owner.mapChoice = 1;
    Open();
    const Control& zones = view.Get(kTimeZoneList);
    // There are 25 rows for GMT-12 to GMT+12, so a zone's row is its hours plus 12: +8 is row 20
    // and -5 is row 7.
    ASSERT_EQ(zones.items.size(), 25u);
    EXPECT_EQ(zones.selection, 20);
    EXPECT_EQ(zones.items[20], "(GMT+8) China Coast Time");
    // The blank at the end belongs to the text.
    EXPECT_EQ(zones.items[7], "(GMT-5) Eastern Standard Time ");
    EXPECT_EQ(zones.items[0], "(GMT-12) International Date Line West");
    EXPECT_EQ(zones.items[24], "(GMT+12) Wellington Standard Time");
    const std::pair<int, std::vector<std::string>> lists[] = {{kTvOut, {"NTSC", "PAL"}},
                                                              {kResolution, {"720P", "VGA"}},
                                                              {kFrameRate, {"30", "15"}},
                                                              {kMicrophone, {"On", "Off"}},
                                                              {kAutoPlayList, {"Open", "Off"}}};
    for (const auto& [id, items] : lists) {
        EXPECT_EQ(view.Get(id).items, items) << id;
        EXPECT_EQ(view.Get(id).selection, 0) << id;
    }
    EXPECT_EQ(view.Get(kMapList).items, (std::vector<std::string>{"Google Map", "China Map"}));
    EXPECT_EQ(view.Get(kMapList).selection, 1);
    for (int slider : {kSliderX, kSliderY, kSliderZ}) {
        EXPECT_EQ(view.Get(slider).lower, 1);
        EXPECT_EQ(view.Get(slider).upper, 20);
    }
    ASSERT_EQ(view.Get(kLanguageList).items.size(), 14u);
    EXPECT_EQ(view.Get(kLanguageList).items[4], "English");
    // Row 4 is selected because the fixture sets the language to 1033, English.
    EXPECT_EQ(view.Get(kLanguageList).selection, 4);
}

TEST_F(ToolBox, OpeningTexts)
{
    owner.zoneHours = 8;
    Open();
    EXPECT_EQ(view.caption, "ToolBox");
    EXPECT_EQ(view.ControlText(kFrameRateLabel), "Fram Rate :");
    EXPECT_EQ(view.ControlText(kMapShowInfo), "Show GPS infomation");
    EXPECT_EQ(view.ControlText(kFormatGroup), "Format Card and Firmware Upload");
    for (int id : {kDeviceSetting, kPasswordSetting, kTimeZoneSetting})
        EXPECT_EQ(view.ControlText(id), "Setting to card");
    for (int id : {kMapApply, kAutoPlayApply, kLanguageApply}) EXPECT_EQ(view.ControlText(id), "Apply");
    EXPECT_EQ(view.ControlText(kSpeedGroup), "SD card speed test");
    EXPECT_EQ(view.ControlText(kAbout), "About");
    // Positive hours are written with a plus sign and negative ones with their minus. Zero gives
    // an empty text, not "GMT 0".
    const std::pair<int, const char*> zones[] = {
        {8, "The current time zone is GMT +8"}, {-5, "The current time zone is GMT -5"}, {0, ""}};
    for (const auto& [hours, text] : zones) {
        owner.zoneHours = hours;
        // SetTexts() alone has to pick up the new hours, without another opening.
        logic->SetTexts();
        EXPECT_EQ(view.ControlText(kTimeZoneText), text) << hours;
    }
}

TEST_F(ToolBox, OpeningReadsTheBackupFolderAndMapFlags)
{
    settings.WriteString("FolderPath", "Path", "/media/backup/");
    settings.WriteString("GoogleMap", "Enable", "1");
    settings.WriteString("GoogleMap", "ShowInfo", "0");
    // The preparation above has counted as writes, so the counter starts again; the opening may
    // read the settings but not store them.
    settings.writes = 0;
    Open();
    EXPECT_EQ(view.ControlText(kBackupFolder), "/media/backup/");
    EXPECT_TRUE(view.IsChecked(kMapDefaultVisible));
    EXPECT_FALSE(view.IsChecked(kMapShowInfo));
    EXPECT_EQ(settings.writes, 0);
}

TEST_F(ToolBox, LanguageOfTheOpening)
{
    struct Case {
        uint16_t langId;
        const char* lang;
        uint16_t expected;
        const char* selected;
    };
    // A language id of 0 lets the environment decide, where "C" gives English. A known id such as
    // 2052 is kept whatever the environment says, and the unknown 4242 falls back to English.
    const Case cases[] = {
        {0, "de_DE.UTF-8", 1031, "Deutsch(Deutschland)"},
        {0, "C", 1033, "English"},
        {2052, "C", 2052, "中文(简体)"},
        {4242, "C", 1033, "English"},
    };
    for (const Case& c : cases) {
        // LC_ALL and LC_MESSAGES take precedence over LANG, so they are removed for LANG to count.
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        setenv("LANG", c.lang, 1);
        SetUiLangId(c.langId);
        Open();
        EXPECT_EQ(GetUiLangId(), c.expected) << c.langId << " " << c.lang;
        const Control& list = view.Get(kLanguageList);
        // A selection of -1 would index outside the items in the next line.
        ASSERT_GE(list.selection, 0);
        EXPECT_EQ(list.items[list.selection], c.selected);
    }
    // The environment belongs to the process, so the value is not left behind for later tests.
    unsetenv("LANG");
}

// --- settings ----------------------------------------------------------------------

TEST_F(ToolBox, LanguageChangeRelabelsTheToolBoxThenTheMainWindow)
{
    Open();
    // Row 6 is the German entry, language id 1031.
    view.SetListSelection(kLanguageList, 6);
    logic->OnLanguageSetting();
    EXPECT_EQ(GetUiLangId(), 1031);
    const std::vector<std::string> entries = journal.Entries();
    ASSERT_EQ(entries.size(), 4u);
    // The language is already switched here, so LoadUiString gives the new caption. The ToolBox
    // renames itself first, and the main window's texts, tooltips and grid follow.
    EXPECT_EQ(entries[0], "caption " + LoadUiString(431));
    EXPECT_EQ((std::vector<std::string>(entries.begin() + 1, entries.end())),
              (std::vector<std::string>{"owner texts", "owner tooltips", "owner grid"}));
    EXPECT_EQ(view.ControlText(kFormatCard), LoadUiString(433));
    // This rules out that the table merely handed back the English text.
    EXPECT_NE(view.ControlText(kFormatCard), "Format Card");
    EXPECT_EQ(view.endResult, 0) << "the ToolBox stays open";

    journal.Clear();
    // Without a selected row there is no language to switch to, and neither window is touched.
    view.SetListSelection(kLanguageList, -1);
    logic->OnLanguageSetting();
    EXPECT_TRUE(journal.Entries().empty());
}

TEST_F(ToolBox, BackupFolderChoice)
{
    struct Case {
        bool chosen;
        std::string folder;
        bool failWrite;
        std::optional<std::string> stored;
        bool flag;
    };
    // A missing slash at the end is added, an existing one is not doubled, and the root stays "/".
    // A failed write keeps the old folder, but the flag is set all the same because a folder was
    // chosen.
    const Case cases[] = {
        {false, "", false, std::nullopt, false},
        {true, "/media/backup", false, "/media/backup/", true},
        {true, "/media/backup/", false, "/media/backup/", true},
        {true, "/", false, "/", true},
        {true, "/media/other", true, std::nullopt, true},
    };
    for (bool opened : {false, true}) {
        for (const Case& c : cases) {
            journal.Clear();
            messages.boxes.clear();
            // Writes must work for a moment, or "/old/" could not be stored for the next case.
            settings.failWrites = false;
            settings.WriteString("FolderPath", "Path", "/old/");
            settings.failWrites = c.failWrite;
            chooser.folderChosen = c.chosen;
            chooser.folder = c.folder;
            // The flag starts at the opposite of the expected value, so both setting and clearing
            // it are real changes.
            owner.source.m_bFolderChosen = !c.flag;
            view.SetControlText(kBackupFolder, "edit");
            Recreate();
            if (opened) {
                logic->OnInitDialog();
                // The opening has put the stored folder into the field, so the marker text is
                // written once more.
                view.SetControlText(kBackupFolder, "edit");
                journal.Clear();
            }
            logic->SelectBackupFolder();
            EXPECT_EQ(chooser.folderStart, "/old/");
            EXPECT_EQ(chooser.folderTitle, "Select the backup folder");
            EXPECT_EQ(owner.source.m_bFolderChosen, c.flag) << c.folder;
            EXPECT_EQ(settings.Value("FolderPath", "Path"), c.stored.value_or("/old/")) << c.folder;
            // The field changes only in an opened ToolBox and only after the folder was stored;
            // otherwise the marker text stays.
            EXPECT_EQ(view.ControlText(kBackupFolder), opened && c.stored ? *c.stored : "edit") << c.folder;
            // The main window is told to check the backup only if the new folder was stored.
            EXPECT_EQ(OwnerCalls(),
                      c.stored ? std::vector<std::string>{"owner backup check"} : std::vector<std::string>{});
            EXPECT_EQ(messages.Ids(), c.failWrite ? std::vector<int>{310} : std::vector<int>{});
        }
    }
}

TEST_F(ToolBox, MapOptionsRepairAndAbout)
{
    Open();
    view.SetChecked(kMapShowInfo, true);
    logic->OnMapShowInfo();
    // The second click leaves the box unchecked, so "0" remains in the settings and the owner gets
    // show followed by hide.
    view.SetChecked(kMapShowInfo, false);
    logic->OnMapShowInfo();
    EXPECT_EQ(settings.Value("GoogleMap", "ShowInfo"), "0");
    view.SetListSelection(kMapList, 1);
    logic->OnMapSelect();
    logic->OnRepair();
    logic->OnAbout();
    // None of the steps so far closes the ToolBox; showing the map window, next, does.
    EXPECT_EQ(view.endResult, 0);
    logic->OnMapShowWindow();
    EXPECT_EQ(view.endResult, kIdOk);
    // The repair is a bracket around the save: repair mode on, save, repair mode off.
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"owner gps show", "owner gps hide", "owner map 1",
                                                           "owner repair on", "owner save", "owner repair off",
                                                           "owner command 16", "owner map window", "end dialog 1"}));

    journal.Clear();
    view.endResult = 0;
    // When the write fails, both map handlers stop at box 310: the main window hears nothing and
    // the ToolBox stays open.
    settings.failWrites = true;
    logic->OnMapShowInfo();
    logic->OnMapShowWindow();
    EXPECT_EQ(messages.Ids(), (std::vector<int>{310, 310}));
    EXPECT_TRUE(OwnerCalls().empty());
    EXPECT_EQ(view.endResult, 0);
}

}  // namespace
