/*
 * Fills the dialog from string texts, the drive list and the stored folder, follows the user's
 * choice as a kind letter, and writes the result to the owner's state on Apply. The radio handlers
 * set just the letter, while the drive list and the browsers go through Choose, which checks the
 * matching radio as well. OnInitDialog has to run before OnApply can take a card, since it fills
 * the drive list that the selected index refers to.
 */
#include "ui/logic/SourcegetController.h"

#include "common/UiText.h"
#include "platform/Trace.h"
#include "ui/logic/SettingsSchema.h"

using SettingsSchema::kBackupFolder;

SourcegetController::SourcegetController(SourcegetView& view, SourceState& owner, ZtEngine& engine, DriveLister& lister,
                                         ProfileFile& profile)
    : m_view(view), m_owner(owner), m_engine(engine), m_profile(profile), m_drives(lister)
{
}

void SourcegetController::OnInitDialog()
{
    m_view.SetCaption(LoadUiString(401));
    m_view.SetControlText(SourcegetCtl::Disk, LoadUiString(402));
    m_view.SetControlText(SourcegetCtl::Apply, LoadUiString(401));
    m_view.SetControlText(SourcegetCtl::Label, LoadUiString(403));
    m_view.SetControlText(SourcegetCtl::Path, LoadUiString(126));
    m_view.SetControlText(SourcegetCtl::File, LoadUiString(32798));
    if (!m_owner.m_needPassword) m_view.EnableControl(SourcegetCtl::Password, false);

    m_view.CheckChoice(SourcegetCtl::Disk);
    m_drives.EnumerateDrives();
    const std::vector<STRUCT_SOURCE>& usable = m_drives.UsableDrives();
    for (size_t i = 0; i < usable.size(); ++i) {
        // Drives are added in the order of UsableDrives, so the view's index i is also the
        // vector's; OnApply relies on this.
        m_view.AddDrive(usable[i].root);
        // The first drive is a fallback: a later match with the owner's first source path
        // overrides it.
        if (i == 0) m_view.SelectDrive(0);
        if (!m_owner.m_sourcePaths.empty() && usable[i].root == m_owner.m_sourcePaths.front())
            m_view.SelectDrive(static_cast<int>(i));
    }
    m_chKind = 'C';

    VTRACE("CSourcegetDlg::OnInitDialog() step 6\n");
    m_view.SetControlText(SourcegetCtl::FolderPath, m_profile.GetString(kBackupFolder));
    VTRACE("CSourcegetDlg::OnInitDialog() step 7\n");
}

void SourcegetController::Choose(SourcegetCtl radio, char kind)
{
    m_view.CheckChoice(radio);
    m_chKind = kind;
}

void SourcegetController::OnDisk() { m_chKind = 'C'; }

void SourcegetController::OnFile() { m_chKind = 'F'; }

void SourcegetController::OnPath() { m_chKind = 'L'; }

void SourcegetController::OnDriveSelChange()
{
    if (!m_view.IsChecked(SourcegetCtl::Disk)) Choose(SourcegetCtl::Disk, 'C');
}

void SourcegetController::OnFileBrowse()
{
    std::string path;
    // Cancelling keeps the old path in the edit, but the File choice is made either way.
    if (m_view.ChooseFile(&path)) m_view.SetControlText(SourcegetCtl::FilePath, path);
    Choose(SourcegetCtl::File, 'F');
}

void SourcegetController::OnFolderBrowse()
{
    const std::string stored = m_profile.GetString(kBackupFolder);
    std::string path;
    // Cancelling leaves the stored folder, the edit and the current choice as they were.
    if (!m_view.ChooseFolder(LoadUiString(335), stored, &path)) return;
    m_owner.m_bFolderChosen = true;
    // "/home/backup" becomes "/home/backup/". An empty path stays empty, as a slash alone would
    // name the root.
    if (!path.empty() && path.back() != '/') path += '/';
    // The edit is updated only after the setting is written.
    if (m_profile.WriteString(kBackupFolder, path)) {
        m_view.SetControlText(SourcegetCtl::FolderPath, path);
        m_profile.MarkHidden();
    } else {
        // The folder edit keeps its old text.
        m_view.ShowMessage(310, SourcegetView::Icon::Warning);
    }
    if (!path.empty()) Choose(SourcegetCtl::Path, 'L');
}

void SourcegetController::OnApply()
{
    switch (m_chKind) {
    case 'F': {
        const std::string file = m_view.ControlText(SourcegetCtl::FilePath);
        // Leaving here keeps the dialog open and the owner's state unchanged.
        if (file.empty()) return;
        m_owner.m_chosenFile = file;
        m_owner.m_pathList.clear();
        m_owner.m_pathList.push_back(file);
        // One file is handed on as a list with one entry, so the owner receives kind 'L', not 'F'.
        m_chKind = 'L';
        break;
    }
    case 'L': {
        const std::string folder = m_view.ControlText(SourcegetCtl::FolderPath);
        if (folder.empty()) return;
        m_owner.m_chosenFolder = folder;
        m_owner.m_pathList.clear();
        m_owner.m_pathList.push_back(folder);
        break;
    }
    case 'C': {
        const int selected = m_view.SelectedDrive();
        const std::vector<STRUCT_SOURCE>& usable = m_drives.UsableDrives();
        // The selected index is -1 when no drive is chosen; the check must come before the cast
        // and the vector access below.
        if (selected < 0 || static_cast<size_t>(selected) >= usable.size()) {
            m_view.ShowMessage(304, SourcegetView::Icon::Information);
            return;
        }
        const STRUCT_SOURCE drive = usable[static_cast<size_t>(selected)];
        m_owner.m_selectedDrive = drive;
        // The old source is stopped and its count and paths reset before control 0 gets the new
        // card, so that the count starts again from 0.
        m_engine.StopSource(m_owner.m_pCtrl[0]);
        m_owner.m_nSourceCount = 0;
        m_owner.m_sourcePaths.clear();
        m_owner.m_strPassword = m_view.ControlText(SourcegetCtl::Password);
        int device = 0;
        int partition = 0;
        const char letter = drive.root.empty() ? '\0' : drive.root[0];
        if (letter != '\0' && m_drives.QueryStorageDeviceNumber(letter, &device, &partition)) {
            m_owner.m_strVolumePath = SourceDriveList::VolumePath(letter);
            int slot = 0;
            SourceDriveList::AddCardSource(m_engine, m_owner, &slot, SourceDriveList::CardAddress(device));
            m_owner.AddSourcePath(drive.root);
        }
        break;
    }
    default:
        break;
    }
    // The kind is written last, after the early returns for an empty edit or no drive.
    m_owner.m_chSourceKind = m_chKind;
    m_view.EndDialog(SourcegetView::kIdOk);
}

void SourcegetController::OnClose()
{
    VTRACE("CSourcegetDlg::OnClose() Step1\n");
    // Closing also writes to the owner: the paths are replaced by the drive on display, so the
    // next set-up can preselect it. The kind is left alone.
    m_owner.m_sourcePaths.clear();
    VTRACE("CSourcegetDlg::OnClose() Step2\n");
    const std::string shown = m_view.DisplayedDrive();
    VTRACE("CSourcegetDlg::OnClose() Step3\n");
    m_owner.AddSourcePath(shown);
    m_view.EndDialog(SourcegetView::kIdCancel);
}
