/*
 * Runs the ToolBox: it fills the dialog, sends the card commands to the engine and turns result
 * codes into messages. Formatting, removing the format and the speed test run on a worker thread;
 * the rest runs on the UI thread. A worker reaches the UI through m_handOff, for progress, message
 * boxes and a final message that makes OnMessage join it. m_workerCell is set from StartWorker
 * until EndWorker, and the card commands and OnClose return at once while it is. The object also
 * serves password checks and the backup-folder choice without a dialog, so m_opened and m_view
 * tell whether controls may be used.
 */
#include "ui/logic/FormatDlgLogic.h"

#include "card/CDiskSystem.h"
#include "card/CardImage.h"
#include "common/UiText.h"
#include "common/UserLanguage.h"
#include "platform/Trace.h"
#include "ui/logic/FirmwareFile.h"
#include "ui/logic/FormatDlgIds.h"
#include "ui/logic/FormatDlgTables.h"
#include "ui/logic/FormatDlgView.h"
#include "ui/logic/ProfileFile.h"
#include "ui/logic/SettingsSchema.h"
#include "ui/logic/SourceDriveList.h"
#include "ui/logic/ToolBoxChooser.h"
#include "ui/logic/ZtEngine.h"
#include "ui/logic/ToolBoxHandOff.h"
#include "ui/logic/ToolBoxOwner.h"

using namespace FormatDlgId;
using Icon = ToolBoxMessages::Icon;
using Buttons = ToolBoxMessages::Buttons;
using Answer = ToolBoxMessages::Answer;

namespace {

constexpr uint32_t kBarColor = 0xFF0000;  // red in the low byte: blue
constexpr int kWindowWidth = 705;
constexpr int kWindowHeight = 290;
constexpr uint16_t kEnglish = 1033;
constexpr int kAboutCommand = 16;
// The caption of the main window's failure messages, "Warning".
constexpr int kWarningCaption = 147;

// The settings file's keys (FormatDlgId names the controls alike).
namespace Ini = SettingsSchema;

// The firmware files the three upload buttons offer.
constexpr const char* kBinFilter = "BIN files(*.bin) (*.bin *.BIN bin);;*.* (*)";
constexpr const char* kAnyFilter = "*.* (*)";

// Hidden, not destroyed: the controls keep their contents and are still read. SaveMapEnable takes
// its value from the hidden kMapDefaultVisible, which LoadMapFlags has set from the stored
// setting.
constexpr int kHiddenAtOpening[] = {
    kMapShowWindow,
    kMapWindowGroup,
    kMapDefaultVisible,
    kMapShowInfo,  // map-window options
    kBackupGroup,
    kBackupFolder,
    kBackupSelect,  // backup folder
    kRepairGroup,
    kRepair,  // repair
    kDateTimeGroup,
    kDate,
    kTime,  // date and time
    kDeviceGroup,
    kVideoLabel,
    kResolutionLabel,
    kFrameRateLabel,
    kTvOutLabel,
    kResolution,
    kFrameRate,
    kTvOut,
    kDeviceSetting,
    kAudioLabel,
    kMicrophoneLabel,
    kMicrophone,
    kGSensorLabel,
    kAxisXLabel,
    kAxisYLabel,
    kAxisZLabel,
    kAxisXText,
    kAxisYText,
    kAxisZText,
    kSliderX,
    kSliderY,
    kSliderZ,
    kSliderXValue,
    kSliderYValue,
    kSliderZValue,  // device settings
    kTimeZoneGroup,
    kTimeZoneList,
    kTimeZoneSetting,  // time zone
    kAutoPlayGroup,
    kAutoPlayList,
    kAutoPlayApply,  // auto play
};

struct MovedControl {
    int id, x, y;
};
constexpr MovedControl kMovedAtOpening[] = {
    {kMapOptionsGroup, 10, 160}, {kMapList, 15, 180},        {kMapApply, 45, 210},      {kSpeedGroup, 170, 160},
    {kSpeedTest, 225, 195},      {kLanguageGroup, 350, 160}, {kLanguageList, 355, 180}, {kLanguageApply, 380, 210},
    {kTimeZoneText, 490, 180},   {kAbout, 540, 210},
};

// Disabled once a format starts and not enabled again, because WM_FORMAT_DONE closes the ToolBox.
// An upload button missing here, such as kFwUpload120M, stays enabled but does nothing, since
// UploadFirmware returns while m_workerCell is set.
constexpr int kFormatLocked[] = {kFormatCard, kRemoveFormat,    kBackupSelect,
                                 kFwUpload,   kPasswordSetting, kDeviceSetting};

// A text with "%c" gets the drive letter (nothing for an empty drive).
std::string WithDriveLetter(const std::string& text, const std::string& drive)
{
    // Only the first "%c" is replaced: with drive "D:\" the text "Card %c" becomes "Card D".
    std::string out = text;
    const size_t at = out.find("%c");
    if (at != std::string::npos) out.replace(at, 2, drive.empty() ? std::string() : drive.substr(0, 1));
    return out;
}

std::string ResultMessage(const CardToolText& row, const std::string& drive)
{
    const std::string text = LoadUiString(row.textId);
    return row.withDrive ? WithDriveLetter(text, drive) : text;
}

}  // namespace

FormatDlgLogic::FormatDlgLogic(const Services& services)
    : m_view(services.view), m_engine(services.engine), m_owner(services.owner), m_messages(services.messages),
      m_chooser(services.chooser), m_settings(services.settings), m_drives(services.drives), m_handOff(services.handOff)
{
    // The handler captures this, so the destructor has to take it out again.
    m_handOff.SetMessageHandler([this](uint32_t message, uintptr_t wParam) { OnMessage(message, wParam); });
}

FormatDlgLogic::~FormatDlgLogic()
{
    // The handler goes first, so that no message reaches an object being destroyed. The join
    // follows because the thread's body uses the members, and destroying a joinable std::thread
    // ends the program.
    m_handOff.SetMessageHandler(nullptr);
    if (m_worker.joinable()) m_worker.join();
}

// --- messages -------------------------------------------------------------

// The open ToolBox's boxes carry its caption. The boxes of a ToolBox never
// shown (the main window's password checks and backup-folder choice) speak
// for the main window and carry its captions: "Warning" for a failure, its
// own for the others.
std::string FormatDlgLogic::Caption(Icon icon) const
{
    if (m_opened) return LoadUiString(kFormatDlgCaption);
    if (icon == Icon::Warning || icon == Icon::Error) return LoadUiString(kWarningCaption);
    return std::string();
}

Answer FormatDlgLogic::Show(int textId, Icon icon, Buttons buttons)
{
    return m_messages.Show(textId, LoadUiString(textId), Caption(icon), icon, buttons);
}

void FormatDlgLogic::ShowText(int textId, const std::string& text, Icon icon)
{
    m_messages.Show(textId, text, Caption(icon), icon, Buttons::Ok);
}

void FormatDlgLogic::ShowResult(const CardToolText* row, const std::string& drive)
{
    // A null row means the table has no text for that result, and nothing is shown.
    if (row) ShowText(row->textId, ResultMessage(*row, drive), row->icon);
}

void FormatDlgLogic::WorkerShow(int textId, const std::string& text, Icon icon)
{
    // The lambda refers to the caller's arguments, so this relies on Call returning only after the
    // box has closed; the worker waits that long.
    m_handOff.Call([&] { m_messages.Show(textId, text, Caption(icon), icon, Buttons::Ok); });
}

// --- opening --------------------------------------------------------------

void FormatDlgLogic::OnInitDialog()
{
    // From here on Caption uses the ToolBox's own title and SaveMapEnable reads the check box.
    m_opened = true;
    m_view->ApplyTemplateLayout();

    m_view->ShowControl(kProgress, false);
    FillDriveCombo();
    m_view->SetProgressBarColor(kBarColor);

    // Tries an empty password on the usable drives. At the first card that accepts it the
    // old-password field is locked, and m_emptyPassword tells OnPasswordSetting.
    SourceDriveList usable(m_drives);
    usable.EnumerateDrives();
    for (const STRUCT_SOURCE& drive : usable.UsableDrives()) {
        if (CheckCardPassword(drive.root, "")) {
            m_emptyPassword = true;
            m_view->EnableControl(kOldPassword, false);
            break;
        }
    }

    // OnDeviceSetting sends the selected row numbers, not these texts, so the order of the items
    // is part of what gets written: row 0 of kTvOut is NTSC, row 1 PAL.
    const struct {
        int id;
        std::vector<std::string> items;
    } deviceLists[] = {
        {kTvOut, {"NTSC", "PAL"}},
        {kResolution, {"720P", "VGA"}},
        {kFrameRate, {"30", "15"}},
        {kMicrophone, {"On", "Off"}},
    };
    for (const auto& list : deviceLists) {
        m_view->SetListItems(list.id, list.items);
        m_view->SetListSelection(list.id, 0);
    }
    for (int slider : {kSliderX, kSliderY, kSliderZ}) m_view->SetSliderRange(slider, 1, 20);

    m_view->SetListItems(kTimeZoneList, std::vector<std::string>(kTimeZoneRows.begin(), kTimeZoneRows.end()));
    m_view->SetListSelection(kTimeZoneList, kTimeZoneDefaultRow);

    FillMapList();

    m_view->SetListItems(kAutoPlayList, {LoadUiString(106), LoadUiString(145)});
    m_view->SetListSelection(kAutoPlayList, 0);

    // m_languageRows holds the enabled rows in list order, so OnLanguageSetting can index it with
    // the list's row number. kLanguageTable would not do: if its row 1 is disabled, list row 1 is
    // table row 2.
    m_languageRows.clear();
    std::vector<std::string> names;
    for (const LanguageRow& row : kLanguageTable) {
        if (row.enabled == 0) continue;
        m_languageRows.push_back(row);
        names.emplace_back(row.name);
    }
    m_view->SetListItems(kLanguageList, names);
    if (GetUiLangId() == 0) SetUiLangId(UserLanguage::Default());
    int selected = -1;
    for (size_t i = 0; i < m_languageRows.size() && selected < 0; ++i)
        if (m_languageRows[i].langId == GetUiLangId()) selected = static_cast<int>(i);
    // The current language may be disabled or absent from the table. English then becomes the
    // language of the texts too, not just the selected row. If it has no enabled row either, the
    // list stays without a selection.
    if (selected < 0) {
        SetUiLangId(kEnglish);
        for (size_t i = 0; i < m_languageRows.size() && selected < 0; ++i)
            if (m_languageRows[i].langId == kEnglish) selected = static_cast<int>(i);
    }
    if (selected >= 0) m_view->SetListSelection(kLanguageList, selected);

    // Comes after the language choice, which may just have changed the id that the texts depend
    // on.
    SetTexts();
    LoadBackupFolder();
    LoadMapFlags();

    for (int id : kHiddenAtOpening) m_view->ShowControl(id, false);
    SetTimeZoneText();
    for (const MovedControl& moved : kMovedAtOpening) m_view->MoveControl(moved.id, moved.x, moved.y);
    m_view->ShowControl(kLanguageGroup, true);
    m_view->ShowControl(kLanguageList, true);
    m_view->ResizeWindow(kWindowWidth, kWindowHeight);

    m_view->RestoreLayout();
}

void FormatDlgLogic::SetTexts()
{
    // There is no view when the object works without a dialog.
    if (!m_view) return;
    for (const FormatDlgText& entry : kFormatDlgTexts) {
        if (entry.control == 0) {
            m_view->SetCaption(LoadUiString(entry.textId));
            continue;
        }
        m_view->SetControlText(entry.control, LoadUiString(entry.textId));
        // These two depend on strings outside the table row: the zone line is composed from the
        // hours, and the map list loads its own items. Rebuilding them here lets a language change
        // reach them.
        if (entry.control == kTimeZoneSetting) SetTimeZoneText();
        if (entry.control == kMapOptionsGroup) FillMapList();
    }
}

void FormatDlgLogic::SetTimeZoneText()
{
    // A positive zone needs its plus sign written, as in "GMT +8", while to_string brings the
    // minus itself, as in "GMT -5". Zero leaves the text empty.
    const int hours = m_owner.TimeZoneHours();
    std::string text;
    if (hours > 0)
        text = LoadUiString(134) + " GMT +" + std::to_string(hours);
    else if (hours < 0)
        text = LoadUiString(134) + " GMT " + std::to_string(hours);
    m_view->SetControlText(kTimeZoneText, text);
}

void FormatDlgLogic::FillMapList()
{
    m_view->SetListItems(kMapList, {LoadUiString(446), LoadUiString(118)});
    // The owner holds the choice, so refilling the list after a language change selects the same
    // page again.
    m_view->SetListSelection(kMapList, m_owner.MapPageChoice());
}

void FormatDlgLogic::FillDriveCombo()
{
    // Emptied first, so that a failed listing leaves no stale drives to choose from.
    m_view->SetListItems(kDriveList, {});
    const std::vector<DriveLister::Drive> drives = m_drives.ListDrives();
    if (drives.empty()) {
        velkor::TracePrint(__FILE__, __LINE__, "Disk Error!!\n");
        return;
    }
    const std::vector<std::string>& paths = m_owner.Source().m_sourcePaths;
    std::vector<std::string> items;
    int selected = -1;
    for (const DriveLister::Drive& drive : drives) {
        // RAM disks are not offered here.
        if (drive.kind != DriveLister::Kind::Removable || drive.root.empty() || drive.root[0] == 'A') continue;
        items.push_back(drive.root);
        // The index counts the offered items, not the drives: with C: fixed and D: and E:
        // removable, a source of "E:\" selects row 1.
        if (!paths.empty() && drive.root == paths.front()) selected = static_cast<int>(items.size()) - 1;
    }
    m_view->SetListItems(kDriveList, items);
    // The first drive is the default only when no source is set. A source path missing from the
    // list gets no selection here, so no other card is picked in its place.
    if (paths.empty() && !items.empty()) selected = 0;
    if (selected >= 0) m_view->SetListSelection(kDriveList, selected);
}

void FormatDlgLogic::LoadBackupFolder()
{
    m_view->SetControlText(kBackupFolder, m_settings.GetString(Ini::kBackupFolder));
}

void FormatDlgLogic::LoadMapFlags()
{
    // Only the exact text kOn counts as checked; any other stored text reads as off.
    m_view->SetChecked(kMapDefaultVisible, m_settings.GetString(Ini::kMapEnable) == Ini::kOn);
    m_view->SetChecked(kMapShowInfo, m_settings.GetString(Ini::kMapShowInfo) == Ini::kOn);
}

// --- card operations --------------------------------------------------------

bool FormatDlgLogic::SaveMapEnable()
{
    // Without an open dialog there is no check box to read, and the flag is stored as off. The
    // format, upload, password and device-setting commands call this first and give up when it
    // fails, before the card is touched.
    const bool visible = m_view && m_opened && m_view->IsChecked(kMapDefaultVisible);
    if (!m_settings.WriteString(Ini::kMapEnable, visible ? Ini::kOn : Ini::kOff)) {
        Show(310, Icon::Warning);
        return false;
    }
    m_settings.MarkHidden();
    return true;
}

void FormatDlgLogic::ProgressCallback(void* user, int percent)
{
    // The engine takes a plain function, so the object comes back as the user pointer, and
    // PostProgress moves the value to the UI thread.
    if (user) static_cast<FormatDlgLogic*>(user)->PostProgress(percent);
}

void FormatDlgLogic::PostProgress(int percent)
{
    // The bar redraws only when its filled width changes: equal values in a
    // row need no trip to the UI thread.
    if (m_lastProgress.exchange(percent) == percent) return;
    m_handOff.Post([this, percent] { m_view->SetProgressPos(percent); });
}

void FormatDlgLogic::StartWorker(WorkerBody body)
{
    // The cell marks a worker as running. These members are set before the thread is created, so
    // its body is sure to see them. The -1 lets a first progress value of 0 pass the repeat test
    // in PostProgress.
    m_workerCell = std::make_unique<FormatDlgLogic*>(this);
    m_workerCtrl = Ctrl();
    m_lastProgress = -1;
    ++m_workerId;
    m_worker = std::thread([this, body] { (this->*body)(); });
}

ZTCtrl* FormatDlgLogic::Ctrl() const { return m_owner.Source().m_pCtrl[0]; }

void FormatDlgLogic::EndWorker()
{
    // The thread must have ended before the cell is cleared and another worker is let in:
    // assigning a new thread to a joinable m_worker would end the program.
    if (m_worker.joinable()) m_worker.join();
    m_workerCell.reset();
}

void FormatDlgLogic::StartFormat(int question, WorkerBody body, bool moveBar)
{
    // The refusals come before any change to the controls, and the question comes last, once a
    // drive is known.
    if (m_workerCell) return;
    if (!SaveMapEnable()) return;
    if (m_view->ListSelection(kDriveList) < 0) return;
    // Kept in a member because the worker needs the drive and must not read controls from its own
    // thread.
    m_selectedDrive = m_view->ControlText(kDriveList);
    if (m_selectedDrive.empty()) return;
    if (Show(question, Icon::None, Buttons::YesNo) != Answer::Yes) return;
    if (moveBar) m_view->SetControlGeometry(kProgress, 195, 242, 200, 20);
    for (int id : kFormatLocked) m_view->EnableControl(id, false);
    m_view->ShowControl(kProgress, true);
    StartWorker(body);
}

void FormatDlgLogic::OnFormatCard() { StartFormat(308, &FormatDlgLogic::FormatCardThread, true); }

void FormatDlgLogic::OnRemoveCardFormat() { StartFormat(325, &FormatDlgLogic::RemoveFormatThread, false); }

void FormatDlgLogic::FormatCardThread()
{
    // An empty image never reaches the engine: error stays -1 and only message 328 appears. Error
    // -8 brings two boxes, 332 and then 328.
    const std::vector<uint8_t> image = m_imageSource ? m_imageSource() : CardImage::Build();
    int error = -1;
    const bool formatted = !image.empty() && m_engine.FormatCard(m_workerCtrl, m_selectedDrive.c_str(), image.data(),
                                                                 static_cast<uint32_t>(image.size()),
                                                                 &FormatDlgLogic::ProgressCallback, this, &error);
    if (formatted) {
        WorkerShow(306, LoadUiString(306), Icon::Information);
    } else {
        if (!image.empty() && error == -8) WorkerShow(332, LoadUiString(332), Icon::Error);
        WorkerShow(328, LoadUiString(328), Icon::Error);
    }
    m_cardRewritten = 1;
    // Posted last, because the UI thread answers by joining this thread and closing the dialog. It
    // is sent after a failure too, so a failed format also ends the program.
    m_handOff.PostMessage(WM_FORMAT_DONE, m_workerId);
}

void FormatDlgLogic::RemoveFormatThread()
{
    if (m_engine.RemoveCardFormat(m_workerCtrl, m_selectedDrive.c_str(), &FormatDlgLogic::ProgressCallback, this))
        WorkerShow(323, LoadUiString(323), Icon::Warning);
    else
        WorkerShow(324, LoadUiString(324), Icon::Warning);
    m_cardRewritten = 1;
    m_handOff.PostMessage(WM_FORMAT_DONE, m_workerId);
}

void FormatDlgLogic::OnSpeedTest()
{
    if (m_workerCell) return;
    if (m_view->ListSelection(kDriveList) < 0) return;
    // The whole window is disabled here, where a format locks single controls. The dialog stays
    // open after the test, and OnMessage enables it again.
    m_view->EnableWindow(false);
    m_selectedDrive = m_view->ControlText(kDriveList);
    m_view->SetControlGeometry(kProgress, 135, 244, 200, 20);
    m_view->ShowControl(kProgress, true);
    StartWorker(&FormatDlgLogic::SpeedTestThread);
}

void FormatDlgLogic::SpeedTestThread()
{
    int readRate = 0, writeRate = 0;
    const int result = m_engine.TestCardSpeed(m_workerCtrl, m_selectedDrive.c_str(), &FormatDlgLogic::ProgressCallback,
                                              this, &readRate, &writeRate);
    // The rates are shown only for result 0. A code without a table row shows no box, but the
    // final message still goes out; without it the window would stay disabled.
    if (result == 0)
        WorkerShow(132, CDiskSystem::FormatSpeedText(readRate, writeRate), Icon::Information);
    else if (const CardToolText* row = FindCardToolText(CardTool::SpeedTest, result))
        WorkerShow(row->textId, ResultMessage(*row, m_selectedDrive), row->icon);
    m_handOff.PostMessage(WM_SPEEDTEST_DONE, m_workerId);
}

void FormatDlgLogic::OnMessage(uint32_t message, uintptr_t)
{
    if (message == WM_FORMAT_DONE) {
        // EndWorker has to come first: OnClose returns at once while m_workerCell is set, so the
        // dialog would not be ended before the program exits.
        EndWorker();
        OnClose();
        m_owner.ExitProgram();
    } else if (message == WM_SPEEDTEST_DONE) {
        EndWorker();
        m_view->ShowControl(kProgress, false);
        m_view->EnableWindow(true);
    }
}

void FormatDlgLogic::OnFwUpload() { UploadFirmware(kBinFilter, 0); }
void FormatDlgLogic::OnFwUpload120M() { UploadFirmware(kAnyFilter, 120); }
void FormatDlgLogic::OnFwUpload125M() { UploadFirmware(kAnyFilter, 125); }

void FormatDlgLogic::UploadFirmware(const char* filter, int slot)
{
    // The upload has no worker: the engine call below runs on the UI thread, and the window does
    // not respond until it returns.
    if (m_workerCell) return;
    const std::string drive = m_view->ControlText(kDriveList);
    if (!SaveMapEnable()) return;
    if (drive.empty()) return;
    if (Show(311, Icon::None, Buttons::YesNo) != Answer::Yes) return;
    std::string path;
    if (!m_chooser.OpenFile(LoadUiString(334), filter, "BIN", &path)) return;

    // This sum covers bytes 0x1000 to 0xA0000 and doubles as the file check. It is 0 for an
    // unreadable file or a length out of range, and such a file is refused with the ToolBox left
    // open.
    const uint32_t checkValue = FirmwareFile::BinChecksum(path, 1);
    if (checkValue == 0) {
        Show(313, Icon::Warning);
        return;
    }
    // The sum of the whole file also equals the sum of the padded image read below, since the
    // padding adds only zero bytes.
    const uint32_t headerValue = FirmwareFile::BinChecksum(path, 0);
    std::vector<uint8_t> image;
    if (!FirmwareFile::ReadPadded(path, &image)) {
        Show(313, Icon::Warning);
        OnClose();
        return;
    }
    const int result = m_engine.UploadFirmware(Ctrl(), drive.c_str(), image.data(), static_cast<uint32_t>(image.size()),
                                               headerValue, checkValue, slot);
    // The image can take up to 0x7FFE00 bytes, and the result box may stay open for long, so the
    // memory is released before it is shown.
    image.clear();
    image.shrink_to_fit();
    ShowResult(FindCardToolText(CardTool::FirmwareUpload, result), drive);
    OnClose();
}

void FormatDlgLogic::OnPasswordSetting()
{
    if (m_workerCell) return;
    const std::string oldPassword = m_view->ControlText(kOldPassword);
    const std::string newPassword = m_view->ControlText(kNewPassword);
    const std::string confirmation = m_view->ControlText(kConfirmPassword);
    // With m_emptyPassword set and no old password typed, an empty new password or confirmation
    // leaves nothing to set. An old password with both new fields empty passes this test and the
    // next, and goes to the engine as an empty new password.
    if (m_emptyPassword && oldPassword.empty() && (newPassword.empty() || confirmation.empty())) {
        Show(317, Icon::Information);
        return;
    }
    if (newPassword != confirmation) {
        Show(319, Icon::Information);
        return;
    }
    const std::string drive = m_view->ControlText(kDriveList);
    if (!SaveMapEnable()) return;
    const int result = m_engine.SetCardPassword(Ctrl(), drive.c_str(), oldPassword.c_str(), newPassword.c_str());
    // The fields are cleared whatever the result, so no password stays in the dialog.
    for (int edit : {kOldPassword, kNewPassword, kConfirmPassword}) m_view->SetControlText(edit, "");
    // After a success the old-password field follows the card: an empty new password locks it, any
    // other opens it. After a failure it stays as it was.
    if (result == 0) m_view->EnableControl(kOldPassword, !newPassword.empty());
    ShowResult(FindCardToolText(CardTool::PasswordSetting, result), drive);
}

bool FormatDlgLogic::CheckCardPassword(const std::string& root, const std::string& password)
{
    return m_engine.CheckCardPassword(Ctrl(), root.c_str(), password.c_str()) == 0;
}

bool FormatDlgLogic::VerifyCardPassword(const std::string& root, const std::string& password)
{
    // CheckCardPassword answers silently, which suits the probing in OnInitDialog; here the user
    // is told why the card refused. The root supplies the drive letter for that text.
    const int result = m_engine.CheckCardPassword(Ctrl(), root.c_str(), password.c_str());
    if (result == 0) return true;
    ShowResult(FindCardToolText(CardTool::PasswordCheck, result), root);
    return false;
}

void FormatDlgLogic::OnDeviceSetting()
{
    if (m_workerCell) return;
    const std::string drive = m_view->ControlText(kDriveList);
    if (!SaveMapEnable()) return;
    const int result = m_engine.WriteDeviceSetting(Ctrl(), drive.c_str(), m_view->ListSelection(kResolution),
                                                   m_view->ListSelection(kFrameRate), m_view->ListSelection(kTvOut),
                                                   m_view->ListSelection(kMicrophone), m_view->SliderPos(kSliderX),
                                                   m_view->SliderPos(kSliderY), m_view->SliderPos(kSliderZ));
    ShowResult(FindCardToolText(CardTool::CardSetting, result), drive);
}

void FormatDlgLogic::OnTimeZoneSetting()
{
    if (m_workerCell) return;
    const std::string drive = m_view->ControlText(kDriveList);
    const int row = m_view->ListSelection(kTimeZoneList);
    if (row < 0) return;
    // Row 0 stands for zone -12, row 12 for 0 and row 20 for 8, so the rows of kTimeZoneRows must
    // stay in this order.
    const int zone = static_cast<int8_t>(row - 12);
    // The tool answers the zone it wrote, or -1 when it cannot reach the
    // card (so a zone of -1 cannot be told from a failure).
    const bool written = m_engine.WriteTimeSetting(Ctrl(), drive.c_str(), zone) == zone;
    // The answer is reduced to 0 or -1, the form in which the CardSetting texts are looked up.
    ShowResult(FindCardToolText(CardTool::CardSetting, written ? 0 : -1), drive);
}

void FormatDlgLogic::OnSliderChanged(int sliderId)
{
    // 0 means the id belongs to none of the three sliders, and the call is then ignored.
    int edit = 0;
    if (sliderId == kSliderX) edit = kSliderXValue;
    if (sliderId == kSliderY) edit = kSliderYValue;
    if (sliderId == kSliderZ) edit = kSliderZValue;
    if (edit != 0) m_view->SetControlText(edit, std::to_string(m_view->SliderPos(sliderId)));
}

void FormatDlgLogic::OnClose()
{
    // A running worker keeps the dialog open, as its progress and final message still need it.
    // Otherwise the combo's drive replaces the source paths, and it is read before EndDialog while
    // the control is still there.
    if (m_workerCell) return;
    SourceState& source = m_owner.Source();
    source.m_sourcePaths.clear();
    source.AddSourcePath(m_view->ControlText(kDriveList));
    m_view->EndDialog(kIdOk);
}

// --- settings ---------------------------------------------------------------

void FormatDlgLogic::OnLanguageSetting()
{
    const int row = m_view->ListSelection(kLanguageList);
    if (row < 0 || row >= static_cast<int>(m_languageRows.size())) return;
    // The id has to change before the texts are loaded again. The ToolBox comes first, then the
    // owner's texts, tool tips and file grid.
    SetUiLangId(m_languageRows[row].langId);
    SetTexts();
    m_owner.UpdateLanguageTexts();
    m_owner.UpdateToolTips();
    m_owner.RebuildFileGrid();
}

void FormatDlgLogic::OnMapSelect()
{
    const int row = m_view->ListSelection(kMapList);
    if (row >= 0) m_owner.RefreshMapPage(row);
}

void FormatDlgLogic::OnRepair()
{
    // A repair is the owner's ordinary save with the repair mode on; it is switched off as soon as
    // OnSave returns, so that later saves are not repairs.
    m_owner.SetRepairMode(true);
    m_owner.OnSave();
    m_owner.SetRepairMode(false);
}

void FormatDlgLogic::OnAbout() { m_owner.PostSystemCommand(kAboutCommand); }

void FormatDlgLogic::SelectBackupFolder()
{
    const std::string stored = m_settings.GetString(Ini::kBackupFolder);
    std::string path;
    if (!m_chooser.ChooseFolder(LoadUiString(335), stored, &path)) {
        m_owner.Source().m_bFolderChosen = false;
        return;
    }
    // Stays true even when storing the folder fails below; only a cancelled choice sets it to
    // false.
    m_owner.Source().m_bFolderChosen = true;
    // The stored folder ends in a slash, so "/data/backup" becomes "/data/backup/". An empty path
    // stays empty.
    if (!path.empty() && path.back() != '/') path += '/';
    if (!m_settings.WriteString(Ini::kBackupFolder, path)) {
        Show(310, Icon::Warning);
        return;
    }
    // The choice also works before the dialog is opened, when there is no field to update.
    if (m_opened) m_view->SetControlText(kBackupFolder, path);
    m_settings.MarkHidden();
    m_owner.CheckBackupFolder();
}

void FormatDlgLogic::OnMapShowWindow()
{
    if (!SaveMapEnable()) return;
    m_owner.ToggleMapWindow();
    // Ends the dialog without OnClose, so the owner's source paths stay as they were.
    m_view->EndDialog(kIdOk);
}

// The result can be dropped, as SaveMapEnable has already reported a failure.
void FormatDlgLogic::OnMapDefaultVisible() { SaveMapEnable(); }

void FormatDlgLogic::OnMapShowInfo()
{
    const bool show = m_view->IsChecked(kMapShowInfo);
    if (!m_settings.WriteString(Ini::kMapShowInfo, show ? Ini::kOn : Ini::kOff)) {
        Show(310, Icon::Warning);
        return;
    }
    m_settings.MarkHidden();
    // The owner's display changes only once the choice is stored, so a failed write leaves it as
    // it was.
    m_owner.ShowGpsInfo(show);
}
