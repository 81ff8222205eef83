// The ToolBox (CFormatDlg) without its widgets: the opening, the texts, the
// language, map and backup-folder settings, and the card operations, three
// of which (format, remove format, speed test) run on a worker thread.
//
// Threads: every member runs on the UI thread except the worker bodies and
// ProgressCallback. A worker never touches the view: its progress goes to
// the UI thread by queued calls, its messages by blocking calls (the worker
// waits until the box is closed), then it posts its end message, whose
// handler joins it. So the UI thread sees, in this order, the progress, the
// messages and the end. While a worker runs (the worker cell is set) no
// other card operation starts and the ToolBox cannot be closed.
//
// Owns nothing but the worker; the view, engine, owner, message boxes,
// choosers, settings, drives and hand-off are the caller's and outlive it.
// The view is used only once the ToolBox has opened (OnInitDialog): the
// main window runs the password checks, the backup-folder choice and the
// repair on a ToolBox it never shows.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/LanguageTable.h"
#include "ui/logic/ToolBoxMessages.h"

struct CardToolText;
class DriveLister;
class FormatDlgView;
class ProfileFile;
class ToolBoxChooser;
class ToolBoxHandOff;
class ToolBoxOwner;
class ZTCtrl;
class ZtEngine;

class FormatDlgLogic {
public:
    struct Services {
        FormatDlgView* view;  // may be null for a ToolBox never shown
        ZtEngine& engine;     // called on the owner's engine control 0
        ToolBoxOwner& owner;
        ToolBoxMessages& messages;
        ToolBoxChooser& chooser;
        ProfileFile& settings;  // "Default_Folder.ini"
        DriveLister& drives;
        ToolBoxHandOff& handOff;
    };

    explicit FormatDlgLogic(const Services& services);
    ~FormatDlgLogic();
    FormatDlgLogic(const FormatDlgLogic&) = delete;
    FormatDlgLogic& operator=(const FormatDlgLogic&) = delete;

    // --- opening and texts ---
    void OnInitDialog();
    void SetTexts();
    void FillDriveCombo();
    void LoadBackupFolder();
    void LoadMapFlags();

    // --- card operations ---
    bool SaveMapEnable();
    void OnFormatCard();
    void OnRemoveCardFormat();
    void OnFwUpload();
    void OnFwUpload120M();
    void OnFwUpload125M();
    void OnPasswordSetting();
    void OnSpeedTest();
    void OnDeviceSetting();
    void OnTimeZoneSetting();
    void OnSliderChanged(int sliderId);
    void OnClose();
    // The end messages of the workers (WM_FORMAT_DONE, WM_SPEEDTEST_DONE).
    void OnMessage(uint32_t message, uintptr_t wParam);

    // Silent check: true when the card accepts the password. Verify: the
    // same with a message when it does not.
    bool CheckCardPassword(const std::string& root, const std::string& password);
    bool VerifyCardPassword(const std::string& root, const std::string& password);

    // --- settings ---
    void OnLanguageSetting();
    void OnMapSelect();
    void OnRepair();
    void OnAbout();
    void SelectBackupFolder();
    void OnMapShowWindow();
    void OnMapDefaultVisible();
    void OnMapShowInfo();

    // The progress function of the card tools; user is the logic.
    static void ProgressCallback(void* user, int percent);

    // 1 once a format or remove-format worker has run (read by the main
    // window after the modal ToolBox has returned).
    int CardRewritten() const { return m_cardRewritten.load(); }
    bool WorkerRunning() const { return m_workerCell != nullptr; }
    bool EmptyPassword() const { return m_emptyPassword; }
    const std::vector<LanguageRow>& LanguageRows() const { return m_languageRows; }

    // The card image that Format Card writes (default: CardImage::Build()).
    void SetCardImageSource(std::function<std::vector<uint8_t>()> source) { m_imageSource = std::move(source); }

private:
    using WorkerBody = void (FormatDlgLogic::*)();

    // The caption of a box with this icon.
    std::string Caption(ToolBoxMessages::Icon icon) const;
    ToolBoxMessages::Answer Show(int textId, ToolBoxMessages::Icon icon,
                                 ToolBoxMessages::Buttons buttons = ToolBoxMessages::Buttons::Ok);
    void ShowText(int textId, const std::string& text, ToolBoxMessages::Icon icon);
    // The message of a card tool's result (its row of a result table; none:
    // nothing is shown).
    void ShowResult(const CardToolText* row, const std::string& drive);
    // From a worker: shown on the UI thread; returns once closed.
    void WorkerShow(int textId, const std::string& text, ToolBoxMessages::Icon icon);
    void StartWorker(WorkerBody body);
    void EndWorker();
    void StartFormat(int question, WorkerBody body, bool moveBar);
    void UploadFirmware(const char* filter, int slot);
    void SetTimeZoneText();
    void FillMapList();
    void PostProgress(int percent);
    // The owner's engine control 0, which every card tool call uses.
    ZTCtrl* Ctrl() const;

    void FormatCardThread();
    void RemoveFormatThread();
    void SpeedTestThread();

    FormatDlgView* m_view;
    ZtEngine& m_engine;
    ToolBoxOwner& m_owner;
    ToolBoxMessages& m_messages;
    ToolBoxChooser& m_chooser;
    ProfileFile& m_settings;
    DriveLister& m_drives;
    ToolBoxHandOff& m_handOff;

    std::thread m_worker;
    uintptr_t m_workerId = 0;
    // Holds the ToolBox's address while a worker runs.
    std::unique_ptr<FormatDlgLogic*> m_workerCell;
    std::atomic<int> m_lastProgress{-1};
    std::string m_selectedDrive;
    // The control a worker calls, taken on the UI thread before it starts.
    ZTCtrl* m_workerCtrl = nullptr;
    std::atomic<int> m_cardRewritten{0};
    bool m_emptyPassword = false;
    bool m_opened = false;
    std::vector<LanguageRow> m_languageRows;
    std::function<std::vector<uint8_t>()> m_imageSource;
};
