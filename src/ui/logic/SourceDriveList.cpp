/*
 * Builds the drive list in two passes and turns a drive letter into the device number, volume path
 * and card address that opening a card needs. EnumerateDrives runs the passes in order, because
 * the copy reads only what the collection left. AddCardSource is static and touches neither list:
 * it works on the owner's control table.
 */
#include "ui/logic/SourceDriveList.h"

#include "platform/Trace.h"

int SourceDriveList::EnumerateDrives()
{
    CollectDrives();
    CopyDriveList();
    return 1;
}

void SourceDriveList::CollectDrives()
{
    // Cleared before the early return, so with no drives the copy pass empties the usable list
    // too.
    m_allDrives.clear();
    const std::vector<DriveLister::Drive> drives = m_lister.ListDrives();
    if (drives.empty()) return;
    // The length of the roots as one double-zero-terminated list.
    size_t length = 1;
    // Used only for the trace: two roots of three characters give 1 + 4 + 4 = 9.
    for (const DriveLister::Drive& drive : drives) length += drive.root.size() + 1;
    VTRACE("CSourcegetDlg::dwDriveStrlen %zu\n", length);
    VTRACE("CSourcegetDlg::GetLogicalDriveStrings(dwDriveStrlen,szDriveName)\n");
    for (const DriveLister::Drive& drive : drives) {
        if (drive.kind != DriveLister::Kind::Removable && drive.kind != DriveLister::Kind::RamDisk) continue;
        if (drive.root.empty() || drive.root[0] == 'A') continue;
        m_allDrives.push_back(STRUCT_DRIVER{SourceDrive::kUsable, drive.root});
    }
}

void SourceDriveList::CopyDriveList()
{
    m_usableDrives.clear();
    for (const STRUCT_DRIVER& drive : m_allDrives)
        if (drive.type == SourceDrive::kUsable) m_usableDrives.push_back(drive);
}

int SourceDriveList::QueryStorageDeviceNumber(char letter, int* device, int* partition)
{
    // Locals take the answer so that the caller's variables stay unchanged on failure.
    int d = -1;
    int p = -1;
    if (!m_lister.QueryDeviceNumber(letter, &d, &p)) return 0;
    *device = d;
    *partition = p;
    return 1;
}

void SourceDriveList::AddCardSource(ZtEngine& engine, SourceState& owner, int* slot, const std::string& address)
{
    if (*slot < 0 || static_cast<size_t>(*slot) >= SourceState::kControlCount) return;
    ZTCtrl*& ctrl = owner.m_pCtrl[static_cast<size_t>(*slot)];
    if (ctrl == nullptr) ctrl = engine.CreateCtrl();
    if (ctrl == nullptr) return;
    // Advanced only once a control exists; a control created here stays in the table and is reused
    // for that slot.
    ++*slot;
    engine.OpenSource(ctrl, address.c_str());
    ++owner.m_nSourceCount;
}

std::string SourceDriveList::VolumePath(char letter) { return std::string("\\\\.\\") + letter + ":"; }

std::string SourceDriveList::CardAddress(int device) { return "vix5://" + std::to_string(device); }
