// Scripted stand-ins for the map and G-sensor panels: a network probe with
// answers set by the test, a panel view that records the windows, the
// layout elements and the GPS area's items, and a main view that hands that
// panel view out and answers the panel questions from it.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "MainFakes.h"
#include "app/logic/MainPanelView.h"
#include "app/logic/MainPanels.h"
#include "app/logic/NetworkProbe.h"
#include "app/logic/StructUiSet.h"

// Records what the panel logic asks for and feeds it answers a test has set in plain public
// fields. The main view owns the panel view, which owns the probe, so a test reaches all three
// through one object. Window creation, destruction and docking go into one shared text log, which
// gives their order across both panels; most other calls only overwrite a field or add to a
// counter. Two calls run the other way, from the main view back into the logic, and need its
// pointer set first.
class FakeNetworkProbe : public NetworkProbe {
public:
    bool connected = true;
    bool reachable = true;
    // Reach checks answer inside the call, or, with answerLater, when the
    // test calls Answer.
    bool answerLater = false;
    std::vector<std::string> asked;  // addresses of the reach checks
    int connectedChecks = 0;
    // Held in the order asked; filled only while answerLater is set and emptied from the front by
    // Answer.
    std::vector<ReachAnswer> waiting;

    bool IsConnected() override
    {
        ++connectedChecks;
        return connected;
    }
    void CheckReach(const std::string& address, ReachAnswer answer) override
    {
        // Noted before the answer runs, so a check started from inside the answer is listed after
        // this one.
        asked.push_back(address);
        if (answerLater)
            waiting.push_back(std::move(answer));
        else
            answer(reachable);
    }
    // The oldest waiting check answers.
    void Answer(bool reached)
    {
        // With nothing waiting this records a failure and returns, so front() is never called on
        // an empty vector.
        ASSERT_FALSE(waiting.empty());
        // Taken out of the vector before it is called: an answer that starts another check may
        // push to the vector and move its storage.
        ReachAnswer answer = std::move(waiting.front());
        waiting.erase(waiting.begin());
        answer(reached);
    }
};

class FakePanelView : public MainPanelView {
public:
    struct Window {
        bool exists = false;
        bool shown = false;
        bool floating = false;  // the window's own state (has a frame)
        int made = 0;
        int destroyed = 0;
    };
    // The layout's record of a panel, kept apart from the window's own state so that a test can
    // see the two disagree.
    struct Element {
        bool shown = false;
        bool floatingFlag = false;
    };
    Window map, gsensor;
    Element mapElement, gsensorElement;
    int mapOption = -1;
    int mapPage = -1;
    uint32_t gsensorBack = 0;
    std::vector<_GpsValEntry> positions;
    // Filled together with positions: entry i here belongs to fix i there.
    std::vector<int> positionShowInfo;
    int statusReady = 0;
    std::vector<GSensorHeader> headers;
    std::vector<GSensorSampleArray> sampleSets;
    int copies = 0;
    int layoutMode = -1;
    int placeStatus = 0;
    std::map<GpsItem, LayoutRect> itemRects;
    std::map<GpsItem, bool> itemShown;
    std::map<GpsItem, int> itemBitmap;
    std::string caption;
    int unitX = -1, unitY = -1;
    // A copy, so a test can change values without touching the compiled set.
    STRUCT_UI_SET ui = kCompiledUiSet;
    LayoutSize screen{1280, 1024};
    FakeNetworkProbe probe;
    std::string address = "https://maps.example.test/api/js";
    std::vector<std::string> log;

    bool HasMapWindow() const override { return map.exists; }
    void CreateMapWindow(int option, int page) override
    {
        // A new window starts hidden and docked, while the counts carry over: create, destroy,
        // create leaves made 2 and destroyed 1. A create without a destroy before it shows as made
        // 2, destroyed 0.
        map = Window{true, false, false, map.made + 1, map.destroyed};
        mapOption = option;
        mapPage = page;
        log.push_back("CreateMap " + std::to_string(page));
    }
    void ShowMapWindow(bool show) override
    {
        map.shown = show;
        log.push_back(show ? "ShowMap" : "HideMap");
    }
    void DestroyMapWindow() override
    {
        // The floating state stays as it was; QueryPanelFloating tests exists first, so it isn't
        // reported for a destroyed window.
        map.exists = map.shown = false;
        ++map.destroyed;
        log.push_back("DestroyMap");
    }
    void MapUpdatePosition(const _GpsValEntry& fix, int showInfo) override
    {
        positions.push_back(fix);
        positionShowInfo.push_back(showInfo);
    }
    void MapSetStatusReady() override { ++statusReady; }

    bool HasGSensorWindow() const override { return gsensor.exists; }
    void CreateGSensorWindow(uint32_t back) override
    {
        gsensor = Window{true, false, false, gsensor.made + 1, gsensor.destroyed};
        gsensorBack = back;
        log.push_back("CreateGSensor");
    }
    // Leaves no log entry, unlike the map's show and hide, so a test has to read gsensor.shown.
    void ShowGSensorWindow(bool show) override { gsensor.shown = show; }
    void DestroyGSensorWindow() override
    {
        gsensor.exists = gsensor.shown = false;
        ++gsensor.destroyed;
        log.push_back("DestroyGSensor");
    }
    void GSensorSetHeader(const GSensorHeader& h) override { headers.push_back(h); }
    void GSensorSetSamples(const GSensorSampleArray& s) override { sampleSets.push_back(s); }
    void GSensorCopySamplesToGraph() override { ++copies; }
    void GSensorSetLayoutMode(int mode) override { layoutMode = mode; }
    void GSensorClearReadout() override { log.push_back("ClearReadout"); }

    Window& Of(Panel p) { return p == Panel::Map ? map : gsensor; }
    Element& ElementOf(Panel p) { return p == Panel::Map ? mapElement : gsensorElement; }
    void SetPanelShown(Panel p, bool shown) override { ElementOf(p).shown = shown; }
    // Changes the element's flag alone; SetPanelDocking changes the window's state as well.
    void SetPanelFloatingFlag(Panel p, bool f) override { ElementOf(p).floatingFlag = f; }
    bool QueryPanelFloating(Panel p, bool* floating) override
    {
        // Without a window the caller's variable is left untouched, so only the return value
        // tells.
        if (!Of(p).exists) return false;
        *floating = Of(p).floating;
        return true;
    }
    void SetPanelDocking(Panel p, bool floating) override
    {
        // Works without a window too, but a later create sets the window's state back to docked
        // while the element keeps its flag.
        Of(p).floating = floating;
        ElementOf(p).floatingFlag = floating;
        log.push_back(std::string(floating ? "Float " : "Dock ") + (p == Panel::Map ? "map" : "gsensor"));
    }
    void PlaceStatusItems() override { ++placeStatus; }

    void CreateGpsItem(GpsItem item, const LayoutRect& rect, int bitmap) override
    {
        itemRects[item] = rect;
        // Creating an item hides it, even one shown before, so a show has to follow the create to
        // count.
        itemShown[item] = false;
        itemBitmap[item] = bitmap;
    }
    // Adds an entry even for an item that was never created; itemRects tells which ones were.
    void ShowGpsItem(GpsItem item, bool show) override { itemShown[item] = show; }
    void SetGpsItemBitmap(GpsItem item, int bitmap) override { itemBitmap[item] = bitmap; }
    void SetGpsCaption(const std::string& text) override { caption = text; }
    void MoveUnitButtons(int x, int y) override
    {
        unitX = x;
        unitY = y;
    }
    LayoutWindow* GpsLabelOwner() override { return nullptr; }
    STRUCT_UI_SET* UiSet() override { return &ui; }
    LayoutSize ScreenSize() const override { return screen; }
    NetworkProbe& Network() override { return probe; }
    std::string MapServiceAddress() const override { return address; }
};

class PanelMainView : public FakeMainView {
public:
    FakePanelView panels;
    // Not owned, and null until the test sets it; while null, the two forwards below do nothing.
    MainPanels* logic = nullptr;  // the window's own forwards go here

    // Points into this object, so the main view must outlive whatever keeps the pointer.
    MainPanelView* PanelView() override { return &panels; }
    bool HasMapWindow() const override { return panels.map.exists; }
    bool HasGSensorWindow() const override { return panels.gsensor.exists; }
    void ClearGpsLabels() override
    {
        if (logic) logic->ClearGpsLabels();
    }
    void MapNoSignal() override
    {
        if (logic) logic->ShowNoSignal();
    }
};
