// The map and G-sensor panels' logic with a recorded panel view, a scripted
// network probe and engine, and a settings file in a temporary folder: the
// map toggle and its network checks, the GPS area's texts and compass, the
// region switch, the G-sensor window with the held copies, docking, the
// start with the map wanted, and the engine payloads' ownership.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>

#include <fstream>
#include <memory>

#include "PanelFakes.h"
#include "PartState.h"
#include "fixtures/TestFolder.h"
#include "app/windows/EngineReportEvent.h"
#include "app/windows/EngineReportPump.h"
#include "app/logic/MainController.h"
#include "app/logic/SourcesPart.h"
#include "app/logic/MainIds.h"
#include "common/UiText.h"
#include "engine/EngineMessages.h"
#include "ui/logic/ProfileFile.h"

namespace {

using Item = MainPanelView::GpsItem;

// Drives a real MainController through menu commands, skin buttons and engine messages, and checks
// what reaches the fake panel view. The helpers build GPS fixes and G-sensor samples, and the
// fixture writes an ini file, starts the controller on it and clears the logs, so that a test sees
// what follows the start. Most payloads are handed over directly by address and stay with the
// test; the last test posts them as events that own them. The fakes outlive the controller and
// keep their state when a test starts a second one.
_GpsValEntry Fix(double lat, double lng, double speed = 0, double heading = 0, uint8_t valid = 1)
{
    _GpsValEntry e;
    e.index = 5;
    e.valid = valid;
    e.lat = lat;
    e.lng = lng;
    e.speed = speed;
    e.heading = heading;
    return e;
}

// Sample i holds i, i, -i and 2i, so its fields differ and a mixed-up index or axis shows: sample
// 4 reads 4, 4, -4, 8.
GSensorSampleArray Samples(int n)
{
    GSensorSampleArray a(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) a[size_t(i)] = GSensorSample{uint16_t(i), int16_t(i), int16_t(-i), int16_t(2 * i)};
    return a;
}

// The controller is the last member because it works on references to the view, engine, services
// and settings above it, and members are destroyed in reverse order.
class MainPanelsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Expected texts come from LoadUiString, which follows this process-wide language. Setting
        // it for each test keeps a language change in one from reaching the next.
        SetUiLangId(1033);
        m_settings = std::make_unique<ProfileFile>((m_dir / "Default_Folder.ini").string());
    }
    // Ends the controller while the whole fixture is still intact.
    void TearDown() override { ctl.reset(); }
    // The temporary stream is closed at the end of the statement, so the text is on disk before a
    // controller is built. Opening it truncates the file, so no earlier settings remain.
    void WriteIni(const std::string& text) { std::ofstream(m_dir / "Default_Folder.ini") << text; }

    // Set up with the given settings file; boxes and logs emptied after.
    MainController& Started(const std::string& ini = "[GSensor]\nEnable=0\n")
    {
        WriteIni(ini);
        // The new controller is built before the assignment destroys an old one. Loops that start
        // repeatedly therefore reset ctl first, so that two never share the fakes.
        ctl = std::make_unique<MainController>(view, engine, services, *m_settings);
        // The panels belong to the controller, so this pointer has to be renewed with each start.
        // It is set before OnInitDialog, which may already open the map when the settings ask for
        // it.
        view.logic = &ctl->Panels();
        EXPECT_TRUE(ctl->OnInitDialog());
        // Only boxes and logs are emptied. Recorded states such as shown controls, map counters
        // and the engine's calls keep what the start put there.
        view.boxes.clear();
        view.log.clear();
        p().log.clear();
        return *ctl;
    }
    FakePanelView& p() { return view.panels; }
    MainPanels& panels() { return ctl->Panels(); }
    std::string Label(int i) { return panels().GpsLabel(i).Text(); }
    // Hands over the fix by address and synchronously. A temporary argument lives until the call
    // ends, and since it was not allocated with new, the handler must not free it.
    void Sample(const _GpsValEntry& e) { ctl->OnEngineMessage(WM_GPS_SAMPLE, 0, reinterpret_cast<intptr_t>(&e)); }
    // Checks for exactly one box, then empties the list so that the next check counts from zero. A
    // failed ASSERT leaves only this helper: the calling test goes on, with the boxes still there.
    void ExpectOneBox(int text, MainView::Icon icon)
    {
        ASSERT_EQ(view.boxes.size(), 1u);
        EXPECT_EQ(view.boxes[0].text, LoadUiString(text));
        EXPECT_EQ(view.boxes[0].icon, icon);
        view.boxes.clear();
    }

    TestFolder m_dir{"panels"};
    std::unique_ptr<ProfileFile> m_settings;
    PanelMainView view;
    FakeMainEngine engine;
    FakeMainServices services;
    std::unique_ptr<MainController> ctl;
};

}  // namespace

TEST_F(MainPanelsTest, CompassBinsAndStartBitmaps)
{
    // Values at and around the edges of the bins: 314 still gives 255 while 315 gives 248, and 45
    // and 135 belong to the bin they open. Exactly 0 gives 248 but 10 gives 249. Headings outside
    // the circle, -10 and 400, are not wrapped; they give 248 as well.
    const struct {
        double heading;
        int bitmap;
    } cases[] = {{0, 248},   {10, 249},  {30, 249},  {45, 250},  {100, 251}, {135, 252}, {200, 253},
                 {230, 254}, {280, 255}, {314, 255}, {315, 248}, {330, 248}, {-10, 248}, {400, 248}};
    for (const auto& c : cases) EXPECT_EQ(MainPanels::CompassBitmap(c.heading), c.bitmap) << c.heading;

    Started();
    // Before any fix the compass shows 247, a bitmap that no heading in the table yields, so a
    // later change must come from a sample.
    EXPECT_EQ(p().itemBitmap[Item::Compass], 247);
    EXPECT_EQ(panels().CompassSelected(), 252);
    EXPECT_EQ(p().itemRects[Item::Compass], LayoutRect::FromXYWH(658, 9, 27, 27));
    // The area has to be on for a sample to turn the compass; with it off the bitmap stays at 247.
    ctl->Panels().OnGoogleMap();
    Sample(Fix(37.7749, -122.4194, 50, 100));
    EXPECT_EQ(p().itemBitmap[Item::Compass], 251);
}

TEST_F(MainPanelsTest, AreaPlacesMoveTheRecordOnce)
{
    Started();
    EXPECT_EQ(p().ui.m_rcGpsInfo.x, 200);
    EXPECT_EQ(p().ui.m_rcSignal.y, 9);
    EXPECT_EQ(p().itemRects[Item::SatelliteOn], LayoutRect::FromXYWH(200, 12, 36, 24));
    EXPECT_EQ(p().itemRects[Item::Caption], LayoutRect::FromXYWH(406, 20, 60, 16));
    EXPECT_EQ(panels().GpsLabel(MainPanels::Longitude).Rect(), LayoutRect::FromXYWH(246, 20, 70, 16));
    EXPECT_EQ(panels().GpsLabel(MainPanels::Latitude).Rect(), LayoutRect::FromXYWH(326, 20, 70, 16));
    EXPECT_EQ(panels().GpsLabel(MainPanels::Speed).Rect(), LayoutRect::FromXYWH(466, 20, 70, 16));
    // Both button points and the unit share x = 516, which is 50 to the right of the speed label's
    // left edge at 466.
    EXPECT_EQ(p().ui.m_ptButtons[7].x, 516);
    EXPECT_EQ(p().ui.m_ptButtons[8].x, 516);
    EXPECT_EQ(p().unitX, 516);
    EXPECT_EQ(p().caption, LoadUiString(339));
    // A language change labels the caption again.
    SetUiLangId(1041);
    ctl->UpdateLanguageTexts();
    EXPECT_EQ(p().caption, LoadUiString(339));
    // Guards the comparison above: it would also hold if the text lookup had stayed with the
    // English caption.
    EXPECT_NE(p().caption, "Speed : ");
    SetUiLangId(1033);
    // Creating the labels and the compass a second time must not shift the record again, so the
    // two positions have to read the same as at the top of the test.
    panels().CreateGpsInfoLabels();
    panels().CreateCompassIcon();
    EXPECT_EQ(p().ui.m_rcGpsInfo.x, 200);
    EXPECT_EQ(p().ui.m_rcSignal.y, 9);
}

TEST_F(MainPanelsTest, MapToggleOpensOnTheChosenPageAndCloses)
{
    Started("[GoogleMap]\nSelect=1\n[GSensor]\nEnable=0\n");
    // Opened by the menu command here and closed by the skin button below, which shows that both
    // reach the same toggle.
    ctl->OnCommand(MainMenu::GoogleMap);
    ASSERT_TRUE(p().map.exists);
    EXPECT_EQ(p().mapPage, 1);
    EXPECT_EQ(p().mapOption, 1);
    EXPECT_TRUE(p().map.shown);
    EXPECT_TRUE(p().mapElement.shown);
    // Exactly one reach check, for the address the panel view names.
    EXPECT_EQ(p().probe.asked, std::vector<std::string>{p().address});
    EXPECT_EQ(ctl->Panels().MapOn(), 1);
    EXPECT_TRUE(panels().InfoShown());
    // No fix has arrived yet, so the area opens with the sign for no satellite.
    EXPECT_TRUE(p().itemShown[Item::SatelliteOff]);
    EXPECT_TRUE(view.shown[MainCtl::SpeedKmh]);
    EXPECT_FALSE(view.shown[MainCtl::SpeedMph]);

    ctl->OnSkinButton(MainCtl::Map);
    EXPECT_FALSE(p().map.exists);
    EXPECT_FALSE(p().mapElement.shown);
    EXPECT_EQ(ctl->Panels().MapOn(), 0);
    EXPECT_FALSE(panels().InfoShown());
    EXPECT_FALSE(p().itemShown[Item::SatelliteOff]);
    EXPECT_FALSE(view.shown[MainCtl::SpeedKmh]);
    EXPECT_TRUE(view.boxes.empty());
}

TEST_F(MainPanelsTest, NetworkOrServiceDownKeepsTheAreaUntilTheNextToggle)
{
    // With both down the text is 329, the same as for a missing network alone: the connection is
    // judged first, and 157 appears only when the network is there but the service is not.
    const struct {
        bool connected, reachable;
        int text;
    } cases[] = {{false, true, 329}, {true, false, 157}, {false, false, 329}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Started();
        // Set after the start, so the outage meets only the toggle under test.
        p().probe.connected = c.connected;
        p().probe.reachable = c.reachable;
        ctl->Panels().OnGoogleMap();
        EXPECT_FALSE(p().map.exists);
        ExpectOneBox(c.text, MainView::Icon::Exclamation);
        // The area is switched on although no map opened, so the state counts as on and the next
        // press has to switch it off rather than try again.
        EXPECT_EQ(ctl->Panels().MapOn(), 1);
        EXPECT_TRUE(panels().InfoShown());
        // The next press switches both off and opens nothing.
        ctl->Panels().OnGoogleMap();
        EXPECT_EQ(ctl->Panels().MapOn(), 0);
        EXPECT_FALSE(panels().InfoShown());
        EXPECT_FALSE(p().map.exists);
        EXPECT_TRUE(view.boxes.empty());
        // Ends this controller before the next round builds one on the same view.
        ctl.reset();
    }
}

// The reach check answers later: the toggle ends then, on the answer, and
// every map press meanwhile does nothing; an answer after the window's end
// opens nothing.
TEST_F(MainPanelsTest, MapCheckAnswersLaterAndPressesMeanwhileDoNothing)
{
    Started();
    // The probe now holds its answer until the test calls Answer, which leaves the toggle half
    // done: area on, check running, no map.
    p().probe.answerLater = true;
    ctl->Panels().OnGoogleMap();
    EXPECT_TRUE(panels().MapCheckRunning());
    EXPECT_FALSE(p().map.exists);
    EXPECT_EQ(ctl->Panels().MapOn(), 1);
    EXPECT_TRUE(panels().InfoShown());
    // Three ways into the toggle while the check runs: the direct call, the menu command and
    // ToggleMapWindow itself. None may ask the probe again or flip the area.
    ctl->Panels().OnGoogleMap();
    ctl->OnCommand(MainMenu::GoogleMap);
    panels().ToggleMapWindow(5, 0);
    EXPECT_EQ(p().probe.asked.size(), 1u);
    EXPECT_EQ(ctl->Panels().MapOn(), 1);
    EXPECT_TRUE(panels().InfoShown());
    p().probe.Answer(true);
    EXPECT_FALSE(panels().MapCheckRunning());
    EXPECT_TRUE(p().map.exists);
    EXPECT_TRUE(p().map.shown);
    EXPECT_TRUE(p().mapElement.shown);
    EXPECT_EQ(p().mapOption, 1);
    EXPECT_TRUE(view.boxes.empty());

    ctl->Panels().OnGoogleMap();  // closes
    ctl->Panels().OnGoogleMap();
    // A late refusal ends like an immediate one: box 157, no map, and the area still on.
    p().probe.Answer(false);
    ExpectOneBox(157, MainView::Icon::Exclamation);
    EXPECT_FALSE(p().map.exists);
    EXPECT_EQ(ctl->Panels().MapOn(), 1);

    // The area was left on by the refusal, so this press only switches it off; the one after it
    // starts a new check.
    ctl->Panels().OnGoogleMap();  // the area off
    ctl->Panels().OnGoogleMap();
    ASSERT_TRUE(panels().MapCheckRunning());
    // The window ends with the check still pending. The answer that follows must find nothing to
    // act on: no map and no box.
    ctl->OnDestroy();
    p().probe.Answer(true);
    EXPECT_FALSE(p().map.exists);
    EXPECT_TRUE(view.boxes.empty());
}

TEST_F(MainPanelsTest, OpenMapClosesWhenTheNetworkGoesOnASample)
{
    Started();
    ctl->Panels().OnGoogleMap();
    ASSERT_TRUE(p().map.exists);
    Sample(Fix(37.7749, -122.4194, 10));
    ASSERT_EQ(p().positions.size(), 1u);
    EXPECT_EQ(p().positionShowInfo[0], 1);
    p().probe.connected = false;
    // The connection is looked at again when a sample arrives. This fix closes the map instead of
    // reaching it, so the recorded positions stay at one.
    Sample(Fix(37.7750, -122.4195, 10));
    EXPECT_FALSE(p().map.exists);
    EXPECT_EQ(p().positions.size(), 1u);
    ExpectOneBox(329, MainView::Icon::Exclamation);
    // The reach check ran once, when the map opened.
    EXPECT_EQ(p().probe.asked.size(), 1u);
}

TEST_F(MainPanelsTest, ValidSampleInTheRegionSwitchesToThePageOfTheFirstService)
{
    Started("[GoogleMap]\nSelect=1\n[GSensor]\nEnable=0\n");
    ctl->Panels().OnGoogleMap();
    ASSERT_EQ(p().mapPage, 1);
    // The position lies in the region, but the fix is marked invalid and must not decide the page.
    Sample(Fix(23, 121, 30, 0, 0));  // invalid: no switch
    EXPECT_EQ(ctl->Panels().MapSelect(), 1);
    Sample(Fix(23, 121, 30));
    EXPECT_EQ(ctl->Panels().MapSelect(), 0);
    EXPECT_TRUE(p().map.exists);
    // The switch closes the map and opens it anew on page 0, hence one destroyed map while a map
    // still exists.
    EXPECT_EQ(p().map.destroyed, 1);
    EXPECT_EQ(p().mapPage, 0);
    // The new map got the fix; the area goes on.
    EXPECT_EQ(p().positions.back().lat, 23);
    EXPECT_EQ(Label(MainPanels::Latitude), "23.0000 N        ");
    // Still in the region and already on page 0: the map must not be rebuilt with each further
    // fix, so the count stays at one.
    Sample(Fix(24, 121.5, 30));
    EXPECT_EQ(p().map.destroyed, 1);
}

TEST_F(MainPanelsTest, AreaTextsForFixesAndSpeedUnits)
{
    Started();
    ctl->Panels().OnGoogleMap();
    Sample(Fix(37.7749, -122.4194, 100, 0));
    // The sign stays beside the letter. Longitude ends in six blanks and latitude in eight,
    // whatever the number's length; the comparison covers the blanks too.
    EXPECT_EQ(Label(MainPanels::Longitude), "-122.4194 W      ");
    EXPECT_EQ(Label(MainPanels::Latitude), "37.7749 N        ");
    EXPECT_EQ(Label(MainPanels::Speed), "100.0" + std::string(19, ' '));
    EXPECT_TRUE(p().itemShown[Item::SatelliteOn]);
    EXPECT_FALSE(p().itemShown[Item::SatelliteOff]);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(panels().GpsLabel(i).TextColor(), MainPanels::kOrange);

    // Coordinates and speed are filled in but the fix is void, so the labels must show dashes and
    // not these numbers.
    Sample(Fix(-33.8688, 151.2093, 80, 0, 0));  // void: no data
    EXPECT_EQ(Label(MainPanels::Longitude), "-");
    EXPECT_EQ(Label(MainPanels::Latitude), "-");
    EXPECT_EQ(Label(MainPanels::Speed), "    -    ");
    EXPECT_FALSE(p().itemShown[Item::SatelliteOn]);
    EXPECT_TRUE(p().itemShown[Item::SatelliteOff]);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(panels().GpsLabel(i).TextColor(), MainPanels::kGrey);
    // The map gets the fix as it came.
    EXPECT_EQ(p().positions.back().lat, -33.8688);

    // Pressing the unit on show hides it and shows the other, so the two buttons work as one
    // switch.
    ctl->OnSkinButton(MainCtl::SpeedKmh);
    EXPECT_FALSE(view.shown[MainCtl::SpeedKmh]);
    EXPECT_TRUE(view.shown[MainCtl::SpeedMph]);
    Sample(Fix(-33.8688, 151.2093, 100));
    EXPECT_EQ(Label(MainPanels::Longitude), "151.2093 E      ");
    EXPECT_EQ(Label(MainPanels::Latitude), "-33.8688 S        ");
    // 100 km/h divided by 1.609 is 62.15, shown with one decimal as 62.1. The sample's speed is in
    // km/h whichever unit is on show.
    EXPECT_EQ(Label(MainPanels::Speed), "62.1" + std::string(19, ' '));
    ctl->OnSkinButton(MainCtl::SpeedMph);
    EXPECT_TRUE(view.shown[MainCtl::SpeedKmh]);
    Sample(Fix(-33.8688, 151.2093, 100));
    EXPECT_EQ(Label(MainPanels::Speed), "100.0" + std::string(19, ' '));

    // A lost source blanks the texts and shows no signal.
    ctl->Sources().OnSourceLost();
    // A single blank, unlike the dashes of a void fix.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Label(i), " ");
}

TEST_F(MainPanelsTest, SamplesWithTheAreaOffOnlyFeedTheMap)
{
    // Opens the map at the start with the area off, a state in which the map exists but MapOn is
    // 0.
    Started("[GoogleMap]\nEnable=1\nShowInfo=0\n[GSensor]\nEnable=0\n");
    ASSERT_TRUE(p().map.exists);
    ASSERT_EQ(ctl->Panels().MapOn(), 0);
    // The label's text is compared with itself, so the test does not depend on what the label
    // holds after the start.
    const std::string before = Label(MainPanels::Speed);
    Sample(Fix(37.7749, -122.4194, 100, 100));
    EXPECT_EQ(Label(MainPanels::Speed), before);
    EXPECT_EQ(p().itemBitmap[Item::Compass], 247);
    ASSERT_EQ(p().positions.size(), 1u);
    // The fix reaches the map all the same, with the flag that tells it not to show the
    // information.
    EXPECT_EQ(p().positionShowInfo[0], 0);
}

TEST_F(MainPanelsTest, MapWantedAtStartFollowsTheInformationSetting)
{
    // With 1 the area comes with the map, with 0 the map stands alone; option, labels, unit button
    // and MapOn all have to follow that one setting.
    for (int showInfo : {1, 0}) {
        SCOPED_TRACE(showInfo);
        Started("[GoogleMap]\nEnable=1\nShowInfo=" + std::to_string(showInfo) + "\n[GSensor]\nEnable=0\n");
        EXPECT_TRUE(p().map.exists);
        EXPECT_TRUE(p().map.shown);
        EXPECT_EQ(p().mapOption, showInfo);
        EXPECT_EQ(panels().InfoShown(), showInfo == 1);
        EXPECT_EQ(ctl->Panels().MapOn(), showInfo);
        EXPECT_EQ(p().itemShown[Item::Caption], showInfo == 1);
        EXPECT_EQ(view.shown[MainCtl::SpeedKmh], showInfo == 1);
        // One press closes the map.
        ctl->Panels().OnGoogleMap();
        EXPECT_FALSE(p().map.exists);
        ctl.reset();
    }
}

TEST_F(MainPanelsTest, GSensorWindowOpensWithTheHeldCopies)
{
    Started();
    ASSERT_FALSE(p().gsensor.exists);
    // Received before the window exists: kept.
    GSensorHeader header;
    // The size counts bytes at 8 per sample: 5 * 8 = 40 announces five samples.
    header.size = 5 * 8;
    header.x = 3;
    ctl->OnEngineMessage(WM_GSENSOR_HEADER, 0, reinterpret_cast<intptr_t>(&header));
    // Nine arrive where five were announced, so the held copy has to stop at five.
    GSensorSampleArray first = Samples(9);
    ctl->OnEngineMessage(WM_GSENSOR_DATA, 0, reinterpret_cast<intptr_t>(&first));
    ASSERT_TRUE(ctl->Panels().GSensorCopy());
    EXPECT_EQ(ctl->Panels().GSensorCopy()->size(), 5u);  // as announced, not as given
    // Empties the source array. The samples checked further down can then only come from the
    // controller's own copy.
    first.clear();

    ctl->OnSkinButton(MainCtl::GSensor);
    ASSERT_TRUE(p().gsensor.exists);
    EXPECT_TRUE(p().gsensor.shown);
    EXPECT_EQ(p().gsensorBack, 0x281414u);
    EXPECT_TRUE(p().gsensorElement.shown);
    EXPECT_FALSE(p().gsensorElement.floatingFlag);
    EXPECT_EQ(p().layoutMode, 2);
    EXPECT_EQ(p().placeStatus, 1);
    ASSERT_EQ(p().headers.size(), 1u);
    EXPECT_EQ(p().headers[0].size, 40u);
    EXPECT_EQ(p().headers[0].x, 3);
    ASSERT_EQ(p().sampleSets.size(), 1u);
    ASSERT_EQ(p().sampleSets[0].size(), 5u);
    // The last sample kept has index 4 and holds 2 * 4 = 8 in z, which shows that the right five
    // survived.
    EXPECT_EQ(p().sampleSets[0][4].z, 8);
    EXPECT_EQ(p().copies, 1);

    // With the window open both go to it; a header that announces more than
    // the array brings keeps only what came.
    header.size = 100 * 8;
    // 800 bytes announce a hundred samples but three follow; the smaller number wins, so nothing
    // is read past the end of the array.
    ctl->OnEngineMessage(WM_GSENSOR_HEADER, 0, reinterpret_cast<intptr_t>(&header));
    const GSensorSampleArray second = Samples(3);
    ctl->OnEngineMessage(WM_GSENSOR_DATA, 0, reinterpret_cast<intptr_t>(&second));
    EXPECT_EQ(p().headers.size(), 2u);
    EXPECT_EQ(p().sampleSets.back().size(), 3u);
    EXPECT_EQ(ctl->Panels().GSensorCopy()->size(), 3u);

    // Its own close box closes it; the copies stay for the next window.
    ctl->OnEngineMessage(WM_GSENSOR_CLOSED, 0, 0);
    EXPECT_FALSE(p().gsensor.exists);
    EXPECT_FALSE(p().gsensorElement.shown);
    EXPECT_TRUE(ctl->Panels().GSensorCopy());
    // A lost source drops them, and an open graph goes blank: no samples,
    // no readout.
    ctl->Sources().OnSourceLost();
    EXPECT_FALSE(ctl->Panels().GSensorCopy());
    EXPECT_EQ(ctl->Panels().GSensorHeld().size, 0u);
    // With no window open there is no readout to clear, so losing the source only drops the held
    // data.
    EXPECT_EQ(std::count(p().log.begin(), p().log.end(), "ClearReadout"), 0);
    ctl->Panels().OnGSensor();
    // Counted after the window has opened, so that the one further header below must come from the
    // lost source.
    const size_t headers = p().headers.size();
    ctl->Sources().OnSourceLost();
    ASSERT_EQ(p().headers.size(), headers + 1);
    EXPECT_EQ(p().headers.back().size, 0u);
    // The clearing of the readout has to be the last thing logged, after the empty header.
    EXPECT_EQ(p().log.back(), "ClearReadout");
}

TEST_F(MainPanelsTest, LowScreenWarnsAndOpensTheGraphAnyway)
{
    Started();
    // Smaller than the 1024 by 768 used below, which is enough to open without a box. The warning
    // does not stop the graph.
    p().screen = {1000, 700};
    ctl->Panels().OnGSensor();
    ExpectOneBox(333, MainView::Icon::Information);
    EXPECT_TRUE(p().gsensor.exists);
    p().screen = {1024, 768};
    // Closes the graph left open by the first half; the next call opens it again on the larger
    // screen.
    ctl->Panels().OnGSensor();
    ctl->Panels().OnGSensor();
    EXPECT_TRUE(p().gsensor.exists);
    EXPECT_TRUE(view.boxes.empty());
}

TEST_F(MainPanelsTest, DockMessagesToggleFloatingExceptInTheLargeView)
{
    Started();
    ctl->Panels().OnGoogleMap();
    ctl->Panels().OnGSensor();
    ASSERT_TRUE(p().map.exists && p().gsensor.exists);
    // The steps build on one another, as each starts from the state the last one left. 165 as a
    // message and 1122 as a button toggle the map, 183 and 1123 the graph. In layout mode 0 both
    // messages are ignored. The last three send numbers that are no dock message, among them 1123,
    // which counts only as a button.
    const struct {
        int layoutMode;
        bool viaButton;
        int which;
        bool mapFloats, gsensorFloats;
    } steps[] = {
        {2, false, 165, true, false},  {2, false, 165, false, false}, {1, false, 183, false, true},
        {1, true, 1123, false, false}, {1, true, 1122, true, false},  {0, false, 165, true, false},
        {0, false, 183, true, false},  {2, false, 0, true, false},    {2, false, 1123, true, false},
        {2, false, 8042, true, false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(std::to_string(s.layoutMode) + " " + std::to_string(s.which));
        // Written straight into the controller's state, so the mode changes without a relayout
        // that could move the panels itself.
        PartState::LayoutMode(*ctl) = s.layoutMode;
        if (s.viaButton)
            ctl->OnSkinButton(s.which);
        else
            ctl->OnEngineMessage(WM_DOCK_CHILD, static_cast<uintptr_t>(s.which), 0);
        EXPECT_EQ(p().map.floating, s.mapFloats);
        EXPECT_EQ(p().gsensor.floating, s.gsensorFloats);
    }
    // Without the window nothing happens.
    ctl->Panels().OnGoogleMap();
    ctl->OnEngineMessage(WM_DOCK_CHILD, 165, 0);
    // The closing of the map is still the last entry, so the dock message reached no window.
    EXPECT_EQ(p().log.back(), "DestroyMap");
}

TEST_F(MainPanelsTest, MapMessagesCloseAndRefreshTheMap)
{
    Started();
    ctl->Panels().OnGoogleMap();
    ctl->OnEngineMessage(WM_GPS_CLEAR, 0, 0);
    EXPECT_EQ(p().statusReady, 1);
    ctl->OnEngineMessage(WM_SAVE_STARTED, 0, 0);
    // Only the last two entries count: the map is hidden first and then shown again, in that
    // order.
    EXPECT_EQ(std::vector<std::string>(p().log.end() - 2, p().log.end()),
              (std::vector<std::string>{"HideMap", "ShowMap"}));
    ctl->OnEngineMessage(WM_MAP_CLOSED, 0, 0);
    EXPECT_FALSE(p().map.exists);
    EXPECT_EQ(ctl->Panels().MapOn(), 0);
    // The page's refresh with no map only stores the choice; with one it
    // reopens the map on the new page.
    panels().RefreshMapSelect(1);
    EXPECT_EQ(ctl->Panels().MapSelect(), 1);
    // Still the one map from the start of the test; storing the choice made no new one.
    EXPECT_EQ(p().map.made, 1);
    ctl->Panels().OnGoogleMap();
    panels().RefreshMapSelect(0);
    EXPECT_EQ(p().mapPage, 0);
    // The press made the second map and the page change the third, since a new page means a new
    // map.
    EXPECT_EQ(p().map.made, 3);
    // A lost page: the map command twice.
    panels().RebuildMap();
    EXPECT_TRUE(p().map.exists);
    EXPECT_EQ(p().map.made, 4);
}

// The engine's payloads arrive as posted events that own them: handled,
// dropped by a drain or never delivered, each is freed once, and the held
// G-sensor copy outlives the array it came from (run under ASan).
TEST_F(MainPanelsTest, PostedPayloadsAreFreedAndTheCopyIsOwn)
{
    Started();
    ctl->Panels().OnGoogleMap();
    QObject receiver;
    // Catches events before the receiver handles them and passes them to the pump, whose answer
    // decides whether they stop there.
    struct Filter : QObject {
        EngineReportPump* pump = nullptr;
        bool eventFilter(QObject*, QEvent* e) override { return pump->Deliver(e); }
    } filter;
    EngineReportPump pump(&receiver, [this](uint32_t m, uintptr_t w, intptr_t l) { ctl->OnEngineMessage(m, w, l); });
    // The filter exists before the pump, so its pointer is filled in here, before any event can be
    // delivered.
    filter.pump = &pump;
    receiver.installEventFilter(&filter);
    auto post = [&](uint32_t message, intptr_t payload) {
        // Qt owns a posted event from here on and deletes it after delivery or removal; the test
        // must not free the event or its payload.
        QCoreApplication::postEvent(&receiver, new EngineReportEvent(message, 0, payload));
    };
    auto* header = new GSensorHeader;
    header->size = 4 * 8;
    // The header goes ahead of the data because its size, 4 * 8 = 32 bytes, decides how many
    // samples are kept. Events of equal priority arrive in the order they were posted.
    post(WM_GSENSOR_HEADER, reinterpret_cast<intptr_t>(header));
    post(WM_GSENSOR_DATA, reinterpret_cast<intptr_t>(new GSensorSampleArray(Samples(4))));
    for (int i = 0; i < 3; ++i) post(WM_GPS_SAMPLE, reinterpret_cast<intptr_t>(new _GpsValEntry(Fix(40, 8, i))));
    // Delivers everything waiting right here, without an event loop. When it returns, the payloads
    // of those events are gone.
    QCoreApplication::sendPostedEvents(&receiver);
    EXPECT_EQ(p().positions.size(), 3u);
    ASSERT_TRUE(ctl->Panels().GSensorCopy());
    // The window opens only now, after the posted array has been freed, so its samples have to
    // come from the held copy. Reading sample 3 would otherwise touch freed memory.
    ctl->Panels().OnGSensor();
    ASSERT_EQ(p().sampleSets.size(), 1u);
    EXPECT_EQ(p().sampleSets[0][3].x, 3);
    // Waiting when the receiver goes: freed with their events.
    post(WM_GPS_SAMPLE, reinterpret_cast<intptr_t>(new _GpsValEntry(Fix(40, 8))));
    post(WM_GSENSOR_DATA, reinterpret_cast<intptr_t>(new GSensorSampleArray(Samples(2))));
    // Deletes the two waiting events without delivering them, so their payloads have to be freed
    // by the events and not by the handler.
    QCoreApplication::removePostedEvents(&receiver);
}
