// Fakes of everything the ToolBox's logic talks to: a table of controls for
// its window, a scripted card-tool engine that can hold a worker on a
// latch, message boxes that answer from a script (and may spin a nested
// event loop), choosers, settings, drives and a main window. They share one
// journal, so tests can check the order in which things reached the UI.
#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QTest>
#include <QThread>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ui/logic/FormatDlgIds.h"
#include "ui/logic/FormatDlgView.h"
#include "ui/logic/ToolBoxChooser.h"
#include "ui/logic/DriveLister.h"
#include "ui/logic/ProfileFile.h"
#include "ui/logic/SourceState.h"
#include "ui/logic/ToolBoxMessages.h"
#include "ui/logic/ToolBoxOwner.h"
#include "ui/logic/ZtEngine.h"

namespace toolbox_test {

// Collects entries from the UI thread and workers in one list, in the order they take the lock.
// The fakes that report here hold the journal by reference, so it must outlive them. A test
// scripts results in their public fields, runs the ToolBox logic, then compares the journal with
// the recorded state. Those public fields have no lock: set them before a worker starts, or while
// the latch holds it, and read them once it has finished.
class Journal {
public:
    void Add(const std::string& entry)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.push_back(entry);
    }
    // Returns a copy made under the lock, so a test can walk it while a worker is still adding.
    std::vector<std::string> Entries() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entries;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_entries;
};

// The defaults are also what Get reports for an id that nothing has written yet.
struct Control {
    bool visible = true;
    bool enabled = true;
    // A value of -1 shows that the control was never placed or sized. MoveControl leaves the size
    // alone, so a control that was moved but not sized keeps -1 there.
    int x = -1, y = -1, width = -1, height = -1;
    std::string text;
    std::vector<std::string> items;
    int selection = -1;
    bool checked = false;
    int lower = 0, upper = 100, position = 0;
};

// Setters store state by control id and getters read it back, with no real widget behind them.
// Caption, progress, layout, window enabling and closing also go to the journal; changes to single
// controls do not, so their order cannot be checked there.
class FakeView : public FormatDlgView {
public:
    explicit FakeView(Journal& journal) : m_journal(journal) {}

    void SetCaption(const std::string& text) override
    {
        caption = text;
        m_journal.Add("caption " + text);
    }
    void SetControlText(int id, const std::string& text) override { controls[id].text = text; }
    std::string ControlText(int id) const override
    {
        const Control& c = Get(id);
        // A list answers with its chosen item: with two items, selection 1 gives the second, while
        // -1 or 2 gives an empty string. The drive list takes this path even when it has no items,
        // so it never falls back to its text.
        if (!c.items.empty() || id == FormatDlgId::kDriveList)
            return c.selection >= 0 && c.selection < static_cast<int>(c.items.size()) ? c.items[c.selection] : "";
        return c.text;
    }
    void ShowControl(int id, bool show) override { controls[id].visible = show; }
    void EnableControl(int id, bool enable) override { controls[id].enabled = enable; }
    void MoveControl(int id, int x, int y) override
    {
        controls[id].x = x;
        controls[id].y = y;
    }
    void SetControlGeometry(int id, int x, int y, int width, int height) override
    {
        Control& c = controls[id];
        c.x = x;
        c.y = y;
        c.width = width;
        c.height = height;
    }
    void SetListItems(int id, const std::vector<std::string>& items) override
    {
        controls[id].items = items;
        // New items drop the old choice, so a selection has to be set after the list is filled.
        controls[id].selection = -1;
    }
    // The index is stored unchecked; ControlText does the range check when it reads.
    void SetListSelection(int id, int index) override { controls[id].selection = index; }
    int ListSelection(int id) const override { return Get(id).selection; }
    bool IsChecked(int id) const override { return Get(id).checked; }
    void SetChecked(int id, bool checked) override { controls[id].checked = checked; }
    void SetSliderRange(int id, int lower, int upper) override
    {
        controls[id].lower = lower;
        controls[id].upper = upper;
        // Setting a range moves the slider to its lower end. A test that wants another position
        // must write it to controls after this call.
        controls[id].position = lower;
    }
    int SliderPos(int id) const override { return Get(id).position; }
    void SetProgressPos(int position) override
    {
        progress.push_back(position);
        // Once a single call arrives from another thread the flag stays false, so a test can check
        // it once at the end. It needs a living application object.
        progressOnUiThread = progressOnUiThread && QThread::currentThread() == qApp->thread();
        m_journal.Add("progress " + std::to_string(position));
    }
    void SetProgressBarColor(uint32_t colorRef) override { barColor = colorRef; }
    void ApplyTemplateLayout() override { m_journal.Add("layout"); }
    void RestoreLayout() override { m_journal.Add("restore"); }
    void EnableWindow(bool enable) override
    {
        windowEnabled = enable;
        m_journal.Add(enable ? "window on" : "window off");
    }
    void ResizeWindow(int width, int height) override
    {
        windowWidth = width;
        windowHeight = height;
    }
    // Records the result and returns; the caller's code after this call still runs.
    void EndDialog(int result) override
    {
        endResult = result;
        m_journal.Add("end dialog " + std::to_string(result));
    }

    // Looks ids up with find, because operator[] would insert an entry and cannot be used on a
    // const map. Unknown ids share one default control.
    const Control& Get(int id) const
    {
        static const Control none;
        const auto it = controls.find(id);
        return it == controls.end() ? none : it->second;
    }
    // A drive list as the user sees it, with one item chosen.
    void SetDrives(const std::vector<std::string>& roots, int selection)
    {
        // Items and selection are written directly, since SetListItems would reset the selection.
        controls[FormatDlgId::kDriveList].items = roots;
        controls[FormatDlgId::kDriveList].selection = selection;
    }

    // Entries appear on the first write to an id. References into the map stay valid while other
    // ids are added, which SetControlGeometry and Get rely on.
    std::map<int, Control> controls;
    std::string caption;
    std::vector<int> progress;
    bool progressOnUiThread = true;
    uint32_t barColor = 0;
    bool windowEnabled = true;
    int windowWidth = 0, windowHeight = 0;
    int endResult = 0;

private:
    Journal& m_journal;
};

// Holds a worker inside a card tool until released.
class Latch {
public:
    // Call this before the worker can reach Pass, or the worker runs straight through. Clearing
    // m_entered keeps an earlier pass from being taken for the new one.
    void Arm()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_armed = true;
        m_entered = false;
    }
    // The latch stays open until the next Arm. A release that comes before the worker arrives is
    // not lost, because the flag, not the notification, decides whether Pass waits.
    void Release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_armed = false;
        m_cv.notify_all();
    }
    // Marks the arrival even when the latch is not armed, so Entered also works for runs that are
    // not held.
    void Pass()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_entered = true;
        // Waiting gives up the mutex, so Entered and Release can run meanwhile. The predicate
        // covers spurious wake-ups.
        m_cv.wait(lock, [this] { return !m_armed; });
    }
    // A test can poll this to learn that the worker is inside the tool. It stays true after
    // Release, until the next Arm.
    bool Entered()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entered;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_armed = false;
    bool m_entered = false;
};

// The engine control the fake owner holds as its control 0: a token the
// fake engine expects on every card tool call.
inline ZTCtrl* OwnerControl()
{
    // An inline function has one such static in the whole program, so the address is the same in
    // each source file that includes this header. The pointer is for comparison and must not be
    // dereferenced.
    static char token;
    return reinterpret_cast<ZTCtrl*>(&token);
}

// Card tools first record their arguments. Those with a callback then go through Run, which
// replays the progress and may block on the latch. The answer comes from a result field read after
// that, so a test can still change it while the worker is held.
class FakeEngine : public ZtEngine {
public:
    explicit FakeEngine(Journal& journal) : m_journal(journal) {}

    // The source calls do nothing and are not recorded.
    ZTCtrl* CreateCtrl() override { return nullptr; }
    int OpenSource(ZTCtrl*, const char*) override { return 0; }
    void StopSource(ZTCtrl*) override {}

    bool FormatCard(ZTCtrl* ctrl, const char* drive, const uint8_t*, uint32_t length, CardProgressCallback callback,
                    void* user, int* error) override
    {
        Record(ctrl, "format " + std::string(drive) + " " + std::to_string(length));
        // Lets a test compare the thread that formatted with its own.
        formatThread = std::this_thread::get_id();
        Run(callback, user);
        *error = formatError;
        return formatResult;
    }
    bool RemoveCardFormat(ZTCtrl* ctrl, const char* drive, CardProgressCallback callback, void* user) override
    {
        Record(ctrl, "remove " + std::string(drive));
        Run(callback, user);
        return removeResult;
    }
    int UploadFirmware(ZTCtrl* ctrl, const char* drive, const uint8_t* image, uint32_t length, uint32_t headerValue,
                       uint32_t checkValue, int slot) override
    {
        Record(ctrl, "upload " + std::string(drive) + " " + std::to_string(slot));
        // Takes a copy of the image, so a test can inspect it after the caller's buffer is gone.
        uploaded.assign(image, image + length);
        uploadHeader = headerValue;
        uploadCheck = checkValue;
        return uploadResult;
    }
    int SetCardPassword(ZTCtrl* ctrl, const char* drive, const char* oldPassword, const char* newPassword) override
    {
        // Brackets make an empty password visible: an empty old one appears as "[]".
        Record(ctrl, "password " + std::string(drive) + " [" + oldPassword + "] [" + newPassword + "]");
        return passwordResult;
    }
    int CheckCardPassword(ZTCtrl* ctrl, const char* drive, const char* password) override
    {
        Record(ctrl, "check " + std::string(drive) + " [" + password + "]");
        // A result set for exactly this drive string takes precedence over the general
        // checkResult.
        const auto it = checkResults.find(drive);
        return it == checkResults.end() ? checkResult : it->second;
    }
    int WriteDeviceSetting(ZTCtrl* ctrl, const char* drive, int s1, int s2, int s3, int s4, int s5, int s6,
                           int s7) override
    {
        Record(ctrl, "device " + std::string(drive) + " " + std::to_string(s1) + " " + std::to_string(s2) + " " +
                         std::to_string(s3) + " " + std::to_string(s4) + " " + std::to_string(s5) + " " +
                         std::to_string(s6) + " " + std::to_string(s7));
        return deviceResult;
    }
    int WriteTimeSetting(ZTCtrl* ctrl, const char* drive, int hours) override
    {
        Record(ctrl, "zone " + std::string(drive) + " " + std::to_string(hours));
        // With kEcho the tool answers the hours it was given, so 8 returns 8. With any other
        // timeResult, such as -1, that value is returned whatever the hours.
        return timeResult == kEcho ? hours : timeResult;
    }
    int TestCardSpeed(ZTCtrl* ctrl, const char* drive, CardProgressCallback callback, void* user, int* readRate,
                      int* writeRate) override
    {
        Record(ctrl, "speed " + std::string(drive));
        Run(callback, user);
        *readRate = 21000;
        *writeRate = 9500;
        return speedResult;
    }

    std::vector<std::string> Calls() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }

    void ClearCalls()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.clear();
    }

    // Must stay outside the range of real hour offsets and of results a test wants returned
    // literally.
    static constexpr int kEcho = 1000;
    // The repeated 40 delivers the same percentage twice in a row.
    std::vector<int> progressSteps{5, 40, 40, 98, 100};
    Latch latch;
    bool formatResult = true;
    int formatError = 0;
    bool removeResult = true;
    int uploadResult = 0;
    int passwordResult = 0;
    int checkResult = 0;
    std::map<std::string, int> checkResults;
    int deviceResult = 0;
    int timeResult = kEcho;
    int speedResult = 0;
    std::vector<uint8_t> uploaded;
    uint32_t uploadHeader = 0, uploadCheck = 0;
    std::thread::id formatThread;

private:
    // A call on any control but the owner's control 0 is marked.
    void Record(ZTCtrl* ctrl, std::string call)
    {
        // The mark goes into both the call list and the journal, so a comparison with the expected
        // text fails if the wrong control was used.
        if (ctrl != OwnerControl()) call += " (other control)";
        {
            // The inner scope frees this mutex before the journal takes its own, so the two are
            // never held together.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_calls.push_back(call);
        }
        m_journal.Add("engine " + call);
    }
    void Run(CardProgressCallback callback, void* user)
    {
        // The callback is called without a null check, so these tools need one. The latch comes
        // after the last step: a held worker has already reported 100, but its tool has not
        // returned.
        for (int step : progressSteps) callback(user, step);
        latch.Pass();
    }

    Journal& m_journal;
    // Guards m_calls alone; the public result fields are outside it.
    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

// Plays modal boxes: a call is recorded, may run a nested event loop, and then returns a scripted
// answer.
class FakeMessages : public ToolBoxMessages {
public:
    struct Box {
        int id;
        std::string text;
        Icon icon;
        Buttons buttons;
        std::string caption;
    };

    explicit FakeMessages(Journal& journal) : m_journal(journal) {}

    Answer Show(int textId, const std::string& text, const std::string& caption, Icon icon, Buttons buttons) override
    {
        onUiThread = onUiThread && QThread::currentThread() == qApp->thread();
        // Recorded before the wait, so code run by the nested loop already finds this box in the
        // list.
        boxes.push_back({textId, text, icon, buttons, caption});
        m_journal.Add("box " + std::to_string(textId));
        // Counts boxes up at this moment. An event handled during the wait can show another box,
        // which raises it to 2.
        ++open;
        // A real box runs its own event loop until the user closes it.
        if (spinMs > 0) QTest::qWait(spinMs);
        --open;
        m_journal.Add("closed " + std::to_string(textId));
        // A box with just an Ok button uses up no scripted answer. With one answer queued, an Ok
        // box leaves it for the next question, and the question after that gets Yes.
        if (buttons == Buttons::Ok) return Answer::Ok;
        if (answers.empty()) return Answer::Yes;
        // Taken after the wait, so a question nested inside this one closes first and gets the
        // earlier answer.
        const Answer answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::vector<int> Ids() const
    {
        std::vector<int> ids;
        for (const Box& box : boxes) ids.push_back(box.id);
        return ids;
    }

    std::vector<Box> boxes;
    std::deque<Answer> answers;
    // At zero, Show returns without processing events.
    int spinMs = 0;
    int open = 0;
    bool onUiThread = true;

private:
    Journal& m_journal;
};

// Plays the user's choice in both dialogs and keeps the arguments of the latest call. On a cancel
// the caller's path is left as it was.
class FakeChooser : public ToolBoxChooser {
public:
    bool OpenFile(const std::string& title, const std::string& filter, const std::string& suffix,
                  std::string* path) override
    {
        openTitle = title;
        openFilter = filter;
        openSuffix = suffix;
        ++opened;
        // An empty file name stands for a cancelled dialog.
        if (file.empty()) return false;
        *path = file;
        return true;
    }
    bool ChooseFolder(const std::string& title, const std::string& start, std::string* path) override
    {
        folderTitle = title;
        folderStart = start;
        // A separate flag marks the cancel here, so an empty folder can still be returned as
        // chosen.
        if (!folderChosen) return false;
        *path = folder;
        return true;
    }

    std::string file;
    std::string openTitle, openFilter, openSuffix;
    int opened = 0;
    bool folderChosen = false;
    std::string folder;
    std::string folderTitle, folderStart;
};

// The settings file in the test's folder; a write can be made to fail at
// the file layer, as a full or read-only disk would.
class TestProfile : public ProfileFile {
public:
    // Removes a file left by an earlier run. If there is none, remove fails and the result is
    // ignored.
    explicit TestProfile(const std::string& path) : ProfileFile(path) { std::remove(path.c_str()); }

    std::string Value(const std::string& section, const std::string& key) const
    {
        // The marker tells a missing key from one stored with an empty value.
        return GetString(section, key, "<none>");
    }

    bool failWrites = false;
    int writes = 0;

protected:
    bool WriteFileBytes(const std::string& path, const std::string& bytes, unsigned mode) override
    {
        // Counts attempts, so writes made to fail are included.
        ++writes;
        if (failWrites) return false;
        return ProfileFile::WriteFileBytes(path, bytes, mode);
    }
};

// Lists the drives it was given, but each device query fails and leaves its outputs unwritten.
class FakeLister : public DriveLister {
public:
    std::vector<Drive> ListDrives() override { return drives; }
    bool QueryDeviceNumber(char, int*, int*) override { return false; }

    std::vector<Drive> drives;
};

class FakeOwner : public ToolBoxOwner {
public:
    // Slot 0 gets the token that FakeEngine compares against, so calls made with this control
    // carry no "(other control)" mark.
    explicit FakeOwner(Journal& journal) : m_journal(journal) { source.m_pCtrl[0] = OwnerControl(); }

    // Hands out the public field itself, so changes by the logic and by the test are seen on both
    // sides.
    SourceState& Source() override { return source; }
    void CheckBackupFolder() override { m_journal.Add("owner backup check"); }
    int MapPageChoice() const override { return mapChoice; }
    void RefreshMapPage(int choice) override { m_journal.Add("owner map " + std::to_string(choice)); }
    void ShowGpsInfo(bool show) override { m_journal.Add(show ? "owner gps show" : "owner gps hide"); }
    void ToggleMapWindow() override { m_journal.Add("owner map window"); }
    void UpdateLanguageTexts() override { m_journal.Add("owner texts"); }
    void UpdateToolTips() override { m_journal.Add("owner tooltips"); }
    void RebuildFileGrid() override { m_journal.Add("owner grid"); }
    void SetRepairMode(bool repair) override { m_journal.Add(repair ? "owner repair on" : "owner repair off"); }
    void OnSave() override { m_journal.Add("owner save"); }
    void PostSystemCommand(int command) override { m_journal.Add("owner command " + std::to_string(command)); }
    void ExitProgram() override
    {
        // Nothing quits here: the call is counted and returns, so a test can check for exactly one
        // exit.
        ++exits;
        m_journal.Add("owner exit");
    }
    int TimeZoneHours() const override { return zoneHours; }

    SourceState source;
    int mapChoice = 0;
    int exits = 0;
    int zoneHours = 8;

private:
    Journal& m_journal;
};

}  // namespace toolbox_test
