// Scripted stand-ins for the main window's logic: a view that records the
// controls' states and every box and scales its sliders as the real ones, an engine that logs each call with its
// arguments and answers as scripted, and services with a fixed clock,
// scripted password checks and a drive lister.
#pragma once

#include <algorithm>
#include <array>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/logic/MainEngine.h"
#include "app/logic/MainServices.h"
#include "app/logic/MainView.h"
#include "engine/GpsValEntry.h"
#include "engine/ZTFileInfo.h"
#include "ui/logic/DriveLister.h"
#include "ui/logic/SliderScale.h"

// Stands in for everything the main window's logic reaches outward to: its view, its engine, its
// drives and its services. A test sets the scripted fields first, drives the logic, and then reads
// back the recorded states and logs. The view and the engine write to separate vectors, so an
// order between a view call and an engine call cannot be read from them. Waits can be set among
// the engine's calls by pointing the services' log pointer at the engine's vector. The sliders do
// their arithmetic with the real SliderScale, so pixel results follow the production scale.
class FakeMainView : public MainView {
public:
    // A slider of the skin's channel and thumb widths, unmoved and enabled.
    static SliderScale Slider(int channelWidth, int thumbWidth)
    {
        // The range is left as SliderScale sets it up; a test that depends on particular limits
        // has to have them set through SetSliderRange first.
        SliderScale s;
        s.SetWidth(channelWidth);
        s.SetThumbWidth(thumbWidth);
        return s;
    }

    // One message box exactly as it was asked for. Boxes are kept in the order they were raised,
    // and a test empties the vector itself when it wants to count afresh.
    struct Box {
        std::string text;
        std::string caption;
        Icon icon;
        Buttons buttons;
    };
    // Last state set for each id, with no entry until the logic first sets one. IsControlEnabled
    // reads a missing entry as disabled.
    std::map<int, bool> enabled;
    // Reading this map with square brackets yields false for an id that was never touched, so a
    // check for false does not tell a hidden control from one the logic left alone.
    std::map<int, bool> shown;
    std::map<int, int> bitmaps;
    std::map<int, std::string> tooltips;
    std::map<int, std::string> columns;
    std::vector<Box> boxes;
    // Calls in order, as a name followed by its arguments where they are kept. Setters with a map
    // of their own, the slider moves and the map status calls leave no entry here.
    std::vector<std::string> log;
    std::vector<int> boxAnswers;  // answers of the next boxes, then OK
    bool sourceDialogOk = true;
    bool toolBoxRewrote = false;
    bool saveDialogOk = true;
    std::string savePath;
    bool mapWindow = false;
    bool gsensorWindow = false;
    bool smallScreen = false;
    // Which layout modes fit the screen (0 large, 1 medium, 2 small view).
    std::array<bool, 3> viewFits{true, true, true};
    // Starts at 0, so an EndDialog(0) looks the same as no call; only a nonzero result shows that
    // the dialog was ended.
    int endResult = 0;
    // The position slider (channel 341, thumb 347) and the volume slider
    // (channel 190, thumb 192).
    SliderScale positionSlider = Slider(640, 11);
    SliderScale volumeSlider = Slider(100, 13);
    LayoutRect windowRect = LayoutRect::FromXYWH(64, 75, 936, 625);
    std::vector<LayoutRect> skinButtons;
    LayoutMargins colorAdjustFrame;
    LayoutRect screenArea = LayoutRect::FromXYWH(0, 0, 1920, 1080);
    // Runs inside DrainEngineReports after the log entry, so a test can deliver engine messages at
    // the very point where the logic empties the queue.
    std::function<void()> onDrain;
    std::function<void()> onSourceDialog;

    void EnableControl(int id, bool enable) override { enabled[id] = enable; }
    bool IsControlEnabled(int id) const override
    {
        // A lookup with find keeps the method const and adds no entry for an id that is merely
        // asked about.
        auto it = enabled.find(id);
        return it != enabled.end() && it->second;
    }
    void ShowControl(int id, bool show) override { shown[id] = show; }
    void SetButtonBitmap(int id, int bitmap) override { bitmaps[id] = bitmap; }
    void SetToolTip(int id, const std::string& text) override { tooltips[id] = text; }
    void RepaintControl(int id) override { log.push_back("repaint " + std::to_string(id)); }
    void FocusControl(int id) override { log.push_back("focus " + std::to_string(id)); }
    void SetColumnText(int column, const std::string& text) override { columns[column] = text; }
    void ClearList() override { log.push_back("ClearList"); }
    void ClearGrid() override { log.push_back("ClearGrid"); }
    void HideProgress() override { log.push_back("HideProgress"); }
    // The two ids with a scale behind them. Any other id gives null, which the slider methods
    // below turn into no action or a result of 0.
    SliderScale* SliderOf(int id) { return id == 1088 ? &positionSlider : id == 1090 ? &volumeSlider : nullptr; }
    // Reuses the lookup above so that the ids stand in one place. The cast changes nothing, since
    // the pointer goes back out as a pointer to const.
    const SliderScale* SliderOf(int id) const { return const_cast<FakeMainView*>(this)->SliderOf(id); }
    void SetSliderRange(int id, int minimum, int maximum, bool) override
    {
        if (SliderScale* s = SliderOf(id)) s->SetRange(minimum, maximum);
    }
    void SetSliderRangeMax(int id, int maximum) override
    {
        // Passes the current minimum back in, so only the upper limit moves: a range of 10 to 50
        // with a new maximum of 80 becomes 10 to 80.
        if (SliderScale* s = SliderOf(id)) s->SetRange(s->Minimum(), maximum);
    }
    void ApplySliderRange(int) override { log.push_back("ApplySliderRange"); }
    int SetSliderPos(int id, int position) override
    {
        SliderScale* s = SliderOf(id);
        // Returns what SliderScale gives for the request, not the request itself, so the logic
        // sees the same answer as from the scale it uses in production.
        return s ? s->SetPos(position) : 0;
    }
    int SliderValueToPixel(int id, int value) const override
    {
        const SliderScale* s = SliderOf(id);
        return s ? s->ValueToPixel(value) : 0;
    }
    int SliderPos(int id) const override
    {
        const SliderScale* s = SliderOf(id);
        return s ? s->Pos() : 0;
    }
    void RepaintWindow(bool erase) override { log.push_back(erase ? "RepaintWindow erase" : "RepaintWindow"); }
    void RepaintDisplay(bool) override {}
    void UpdateWindow() override {}
    void SetWindowEnabled(bool enable) override { log.push_back(enable ? "window on" : "window off"); }
    void Minimize() override { log.push_back("Minimize"); }
    void LeaveFullScreen() override { log.push_back("LeaveFullScreen"); }
    void EndDialog(int result) override { endResult = result; }
    LayoutRect WindowScreenRect() const override { return windowRect; }
    std::vector<LayoutRect> SkinButtonsOnScreen() const override { return skinButtons; }
    LayoutRect ScreenWorkArea() const override { return screenArea; }
    int MessageBox(const std::string& text, const std::string& caption, Icon icon, Buttons buttons) override
    {
        // Recorded before the answer is picked, so a box shows up in the list whether or not an
        // answer was scripted for it.
        boxes.push_back({text, caption, icon, buttons});
        if (boxAnswers.empty()) return kOk;
        const int answer = boxAnswers.front();
        // Each answer serves one box and is then taken off the front. With answers {a, b}, the
        // first box gets a, the second b, and the third falls back to kOk.
        boxAnswers.erase(boxAnswers.begin());
        return answer;
    }
    bool SaveFileDialog(const std::string& filter, std::string* path) override
    {
        log.push_back("SaveFileDialog " + filter);
        *path = savePath;
        // The scripted path has been written to the caller's string by now, even when the dialog
        // answers false; a test of the cancelled case can so tell whether the logic uses the path
        // regardless.
        return saveDialogOk;
    }
    bool RunSourceDialog() override
    {
        log.push_back("SourceDialog");
        // The hook plays the user's part while the dialog is open: what it changes is in place
        // before the logic receives the dialog's answer.
        if (onSourceDialog) onSourceDialog();
        return sourceDialogOk;
    }
    bool RunToolBox() override
    {
        log.push_back("ToolBox");
        return toolBoxRewrote;
    }
    void ShowAbout() override { log.push_back("About"); }
    void OpenColorAdjust(int x, int y, int w, int h) override
    {
        log.push_back("OpenColorAdjust " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
                      std::to_string(h));
    }
    void MoveColorAdjust(int x, int y) override
    {
        log.push_back("MoveColorAdjust " + std::to_string(x) + " " + std::to_string(y));
    }
    void CloseColorAdjust() override { log.push_back("CloseColorAdjust"); }
    LayoutMargins ColorAdjustFrameMargins() const override { return colorAdjustFrame; }
    void SetColorAdjustTexts() override { log.push_back("ColorAdjustTexts"); }
    void DrainEngineReports() override
    {
        log.push_back("Drain");
        if (onDrain) onDrain();
    }
    void Relayout(bool) override { log.push_back("Relayout"); }
    void SetRepeatState(bool on) override { log.push_back(on ? "RepeatState 1" : "RepeatState 0"); }
    bool IsSmallScreen() const override { return smallScreen; }
    // A mode outside 0 to 2 is reported as fitting. Those tests come first because the cast to
    // size_t would turn -1 into an index far outside the array of three.
    bool ViewFits(int mode) const override { return mode < 0 || mode > 2 || viewFits[static_cast<size_t>(mode)]; }
    bool HasMapWindow() const override { return mapWindow; }
    bool HasGSensorWindow() const override { return gsensorWindow; }
    void MapCallScript(const std::string& f) override { log.push_back("MapScript " + f); }
    void MapStatusReady() override {}
    void MapStatusPause() override {}
    void MapStatusStop() override {}
    void MapHideAndShow() override {}
    void MapNoSignal() override {}
    void ClearGpsLabels() override {}
    void GSensorShowCurrentSample(double x, int position) override
    {
        // std::to_string writes a double with six decimals, so x = 1.5 at position 20 is logged as
        // "GSensorCursor 1.500000 20"; expected strings need the same form.
        log.push_back("GSensorCursor " + std::to_string(x) + " " + std::to_string(position));
    }
    void GSensorCopySamples() override { log.push_back("GSensorCopySamples"); }
    void GSensorSetLayoutMode(int mode) override { log.push_back("GSensorLayout " + std::to_string(mode)); }
    void DestroyPanels() override { log.push_back("DestroyPanels"); }
};

// Answers from its fields and logs most calls by name. The handles it gives out are bare addresses
// that serve for comparison only: nothing may read through them as a ZTCtrl or MediaPlayCtrl.
class FakeMainEngine : public MainEngine {
public:
    std::vector<std::string> calls;
    int openDriveResult = 0;
    // The count the list loaders answer. It is independent of fileInfos, so a test that changes
    // the number of entries has to change both to keep them in step.
    int loadCount = 2;
    int loadFileResult = 1;
    // Stays as the test sets it: neither OpenSource nor Close touches it.
    bool deviceOpen = true;
    // Follows Play, Stop and Pause. Seek and PlayIndex are logged but leave it as it was, so a
    // test that needs playback running calls Play or sets this itself.
    bool playing = false;
    int timeSettingResult = 8;
    std::vector<std::string> loadedPaths;
    // The player's list that GetFirstFileInfo and GetNextFileInfo walk.
    std::vector<ZTFileInfo> fileInfos = TwoFileInfos();

    // The address of one byte in m_tokens serves as the handle, which gives each index from 0 to
    // 63 a distinct pointer. The index is not checked, so the caller keeps it in that range.
    ZTCtrl* Token(int i) { return reinterpret_cast<ZTCtrl*>(&m_tokens[static_cast<size_t>(i)]); }
    MediaPlayCtrl* Player() { return reinterpret_cast<MediaPlayCtrl*>(&m_player); }
    // Turns a handle back into its index so that logs read the same in every run, where raw
    // addresses would differ. Null or a foreign pointer gives -1, as in "DestroyCtrl -1".
    int IndexOf(ZTCtrl* ctrl)
    {
        for (size_t i = 0; i < m_tokens.size(); ++i)
            if (ctrl == reinterpret_cast<ZTCtrl*>(&m_tokens[i])) return static_cast<int>(i);
        return -1;
    }
    void Log(const std::string& s) { calls.push_back(s); }
    // Building a std::string from a null pointer is undefined, so a null argument is logged as the
    // text "(null)", which also keeps it apart from an empty string.
    static std::string Str(const char* s) { return s == nullptr ? "(null)" : s; }

    ZTCtrl* CreateCtrl() override
    {
        Log("CreateCtrl");
        // Handles are given out in turn and wrap after 64: the first call gets token 0, the second
        // token 1, and the 65th token 0 again. Destroying a handle does not return it to the pool.
        return Token(m_created++ % static_cast<int>(m_tokens.size()));
    }
    int OpenSource(ZTCtrl* ctrl, const char* url) override
    {
        Log("OpenSource " + std::to_string(IndexOf(ctrl)) + " " + Str(url));
        return 1;
    }
    void StopSource(ZTCtrl*) override { Log("StopSource"); }
    void DestroyCtrl(ZTCtrl* ctrl) override { Log("DestroyCtrl " + std::to_string(IndexOf(ctrl))); }
    void SetNotifyWindows(ZTCtrl*, NotifyTarget*, NotifyTarget*) override { Log("SetNotifyWindows"); }
    void SetChannelWindows(ZTCtrl*, velkor::VideoPresenter*, velkor::VideoPresenter*) override
    {
        Log("SetChannelWindows");
    }
    MediaPlayCtrl* GetMediaPlayCtrl(ZTCtrl*) override
    {
        // One player is shared by all controls, so a test can compare any player pointer with
        // Player().
        Log("GetMediaPlayCtrl");
        return Player();
    }
    void ReleaseMediaPlayCtrl(MediaPlayCtrl*) override { Log("ReleaseMediaPlayCtrl"); }
    void SetVolumePath(ZTCtrl*, const char* path) override { Log("SetVolumePath " + Str(path)); }
    int OpenDrive(const char* drive, const char*) override
    {
        // Only the drive goes into the log; the second string is left out, so a check on this
        // entry says nothing about it.
        Log("OpenDrive " + Str(drive));
        return openDriveResult;
    }
    void CloseDisk() override { Log("CloseDisk"); }
    int SetSourceType(MediaPlayCtrl*, int type) override
    {
        Log("SetSourceType " + std::to_string(type));
        return 1;
    }
    int LoadFile(MediaPlayCtrl*, const char* path) override
    {
        Log("LoadFile " + Str(path));
        return loadFileResult;
    }
    int LoadFileList(MediaPlayCtrl*, const char*) override
    {
        Log("LoadFileList");
        return loadCount;
    }
    int LoadFileListFromPaths(MediaPlayCtrl*, const std::vector<std::string>* paths) override
    {
        Log("LoadFileListFromPaths " + std::to_string(paths->size()));
        // Copied, because the caller's vector may be gone by the time the test looks at it.
        loadedPaths = *paths;
        return loadCount;
    }
    const ZTFileInfo* GetFirstFileInfo(MediaPlayCtrl*, int*) override
    {
        Log("GetFirstFileInfo");
        // The pointer leads into fileInfos itself, so a test must not resize that vector while the
        // logic still holds an entry. The int argument is left unwritten.
        return fileInfos.empty() ? nullptr : &fileInfos[0];
    }
    const ZTFileInfo* GetNextFileInfo(MediaPlayCtrl*, const ZTFileInfo* entry) override
    {
        // The walk relies on the vector's contiguous storage. With two entries, the first leads to
        // the second, and the second, being the last, leads to null. A pointer from outside the
        // list also ends the walk. This call is not logged.
        if (fileInfos.empty() || entry < &fileInfos.front() || entry >= &fileInfos.back()) return nullptr;
        return entry + 1;
    }
    // The fixes the map reads, by first list entry; each read is logged
    // with whether it named the player.
    std::map<int, std::vector<_GpsValEntry>> gpsTracks;
    bool GetGpsTrackByGroup(MediaPlayCtrl* player, std::vector<_GpsValEntry>* out, int first, int count) override
    {
        // The leading 1 or 0 tells whether the player matched, so a request for two files from
        // entry 0 on the right player reads "GetGpsTrackByGroup 1 0 2".
        Log("GetGpsTrackByGroup " + std::to_string(player == Player()) + " " + std::to_string(first) + " " +
            std::to_string(count));
        // The track is found by its exact first entry, and count has no part in it: a request that
        // starts inside a group finds nothing unless that index has its own track.
        const auto it = gpsTracks.find(first);
        *out = it == gpsTracks.end() ? std::vector<_GpsValEntry>{} : it->second;
        // An unknown group and a scripted empty track both answer false, with the output emptied
        // either way, so old fixes cannot linger in the caller's vector.
        return !out->empty();
    }
    // Two one-minute files of one group from 2017/03/05 14:30:00 (local).
    static std::vector<ZTFileInfo> TwoFileInfos()
    {
        std::vector<ZTFileInfo> list(2);
        for (int i = 0; i < 2; ++i) {
            // Year, month, day, hour, minute, second. The files start at 14:30:00 and 14:31:00,
            // and 1800 frames at 30 per second last 60 seconds, so the second begins where the
            // first ends.
            const uint8_t start[6] = {17, 3, 5, 14, static_cast<uint8_t>(30 + i), 0};
            std::copy(start, start + 6, list[static_cast<size_t>(i)].startTime);
            list[static_cast<size_t>(i)].frameRate = 30;
            list[static_cast<size_t>(i)].totalFrames = 1800;
        }
        return list;
    }
    bool Play(MediaPlayCtrl*) override
    {
        Log("Play");
        playing = true;
        return true;
    }
    int Stop(MediaPlayCtrl*) override
    {
        Log("Stop");
        playing = false;
        return 1;
    }
    int Pause(MediaPlayCtrl*) override
    {
        Log("Pause");
        // Pause clears the same flag as Stop, so IsPlaying cannot tell the two apart; the log can.
        playing = false;
        return 1;
    }
    bool IsPlaying(MediaPlayCtrl*) override { return playing; }
    bool IsOpen(MediaPlayCtrl*) override { return deviceOpen; }
    int Close(MediaPlayCtrl*) override
    {
        Log("Close");
        return 1;
    }
    int Seek(MediaPlayCtrl*, int position) override
    {
        Log("Seek " + std::to_string(position));
        return 1;
    }
    int PlayIndex(MediaPlayCtrl*, int index) override
    {
        Log("PlayIndex " + std::to_string(index));
        return 1;
    }
    int SetPlayRange(MediaPlayCtrl*, int first, int last) override
    {
        Log("SetPlayRange " + std::to_string(first) + " " + std::to_string(last));
        return 1;
    }
    void SetSpeed(MediaPlayCtrl*, int index) override { Log("SetSpeed " + std::to_string(index)); }
    void SetVolume(ZTCtrl*, int level) override { Log("SetVolume " + std::to_string(level)); }
    // The uint8_t is promoted to int for std::to_string, so a flag of 1 is logged as the digit "1"
    // and not as a control character.
    void SetRotate180(ZTCtrl*, uint8_t flag) override { Log("SetRotate180 " + std::to_string(flag)); }
    void SetDisplayFlag(ZTCtrl*, uint8_t flag) override { Log("SetDisplayFlag " + std::to_string(flag)); }
    void RedrawVideo() override { Log("RedrawVideo"); }
    int RequestSnapshot(int mode, int v1, int v2, const char* path) override
    {
        Log("RequestSnapshot " + std::to_string(mode) + " " + std::to_string(v1) + " " + std::to_string(v2) + " " +
            Str(path));
        return 1;
    }
    int WriteTimeSetting(ZTCtrl*, const char* drive, int hours) override
    {
        Log("WriteTimeSetting " + Str(drive) + " " + std::to_string(hours));
        return timeSettingResult;
    }
    // The ToolBox's card tools: logged; each answers cardToolResult (true
    // for 0).
    int cardToolResult = 0;
    bool FormatCard(ZTCtrl*, const char* drive, const uint8_t*, uint32_t length, CardProgressCallback, void*,
                    int* error) override
    {
        Log("FormatCard " + Str(drive) + " " + std::to_string(length));
        // The error pointer is optional. When given, it receives the same number that decides the
        // result, so cardToolResult = 3 yields false with an error of 3. The progress callback is
        // not called.
        if (error) *error = cardToolResult;
        return cardToolResult == 0;
    }
    bool RemoveCardFormat(ZTCtrl*, const char* drive, CardProgressCallback, void*) override
    {
        Log("RemoveCardFormat " + Str(drive));
        return cardToolResult == 0;
    }
    int SetCardPassword(ZTCtrl*, const char* drive, const char*, const char*) override
    {
        // The two password strings are not part of the entry, so a test sees which drive was
        // addressed but not with which passwords.
        Log("SetCardPassword " + Str(drive));
        return cardToolResult;
    }
    int CheckCardPassword(ZTCtrl*, const char* drive, const char*) override
    {
        Log("CheckCardPassword " + Str(drive));
        return cardToolResult;
    }
    int UploadFirmware(ZTCtrl*, const char* drive, const uint8_t*, uint32_t length, uint32_t, uint32_t,
                       int slot) override
    {
        Log("UploadFirmware " + Str(drive) + " " + std::to_string(length) + " " + std::to_string(slot));
        return cardToolResult;
    }
    int WriteDeviceSetting(ZTCtrl*, const char* drive, int, int, int, int, int, int, int) override
    {
        Log("WriteDeviceSetting " + Str(drive));
        return cardToolResult;
    }
    int TestCardSpeed(ZTCtrl*, const char* drive, CardProgressCallback, void*, int*, int*) override
    {
        Log("TestCardSpeed " + Str(drive));
        // Both speed outputs stay as the caller initialized them; only the result code is
        // scripted.
        return cardToolResult;
    }

private:
    // Only the addresses of these bytes matter, their contents are not used. Handles stay
    // comparable as long as this engine object lives and is not copied.
    std::array<char, 64> m_tokens{};
    char m_player = 0;
    int m_created = 0;
};

class FakeMainDrives : public DriveLister {
public:
    std::vector<Drive> drives;
    // The value is the device number. Two letters with the same number look like two volumes of
    // one device.
    std::map<char, int> devices;  // letters whose device query succeeds
    std::vector<Drive> ListDrives() override { return drives; }
    bool QueryDeviceNumber(char letter, int* device, int* partition) override
    {
        auto it = devices.find(letter);
        // A letter without an entry fails and leaves both outputs untouched. A known letter
        // answers its device number with partition 0.
        if (it == devices.end()) return false;
        *device = it->second;
        *partition = 0;
        return true;
    }
};

class FakeMainServices : public MainServices {
public:
    // Stands still until a test changes it; Sleep does not move it, so logic that waits for time
    // to pass needs the test to advance it.
    std::time_t now = 1700000000;
    std::vector<int> sleeps;
    // The sole source for FileExists, matched by exact string. IsFolder, in contrast, looks at the
    // real disk, so a test of folders needs a real one.
    std::set<std::string> files;
    uint16_t userLang = 1031;
    std::set<std::string> passingRoots;  // roots that pass the empty-password check
    std::vector<std::string> checked;
    bool verifyOk = true;
    FakeMainDrives drives;
    std::vector<std::string>* callLog = nullptr;  // sleeps join the engine's log

    std::time_t Now() override { return now; }
    void Sleep(int ms) override
    {
        // Returns at once, so tests do not wait. The duration is kept here in any case and goes
        // into the shared log only when callLog is set.
        sleeps.push_back(ms);
        if (callLog) callLog->push_back("Sleep " + std::to_string(ms));
    }
    bool FileExists(const std::string& path) override { return files.count(path) != 0; }
    // An empty path is turned away before the disk is asked; is_directory follows the real file
    // system.
    bool IsFolder(const std::string& path) override { return !path.empty() && std::filesystem::is_directory(path); }
    uint16_t UserDefaultLangId() override { return userLang; }
    bool CheckCardPassword(const std::string& root, const std::string&) override
    {
        // Roots are noted in the order they were tried, failing ones included. The password
        // argument is ignored, so passing depends on the root alone.
        checked.push_back(root);
        return passingRoots.count(root) != 0;
    }
    bool VerifyCardPassword(const std::string&, const std::string&) override { return verifyOk; }
    DriveLister& Drives() override { return drives; }
};
