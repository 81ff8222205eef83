// The source choice's drive listing: every removable or RAM disk but 'A'
// collected from the lister, then the usable ones copied into the list the
// dialog shows; the physical drive number behind a letter; and the
// registration of a card source with an engine control of the owner.
// Usable without any window (the ToolBox and the main window's start list
// drives through it). UI thread. The lister is not owned; the lists are.
#pragma once

#include <string>
#include <vector>

#include "ui/logic/DriveLister.h"
#include "ui/logic/SourceDrive.h"
#include "ui/logic/SourceState.h"
#include "ui/logic/ZtEngine.h"

class SourceDriveList {
public:
    explicit SourceDriveList(DriveLister& lister) : m_lister(lister) {}

    // CollectDrives then CopyDriveList; answers 1.
    int EnumerateDrives();
    void CollectDrives();
    void CopyDriveList();

    const std::vector<STRUCT_DRIVER>& AllDrives() const { return m_allDrives; }
    const std::vector<STRUCT_SOURCE>& UsableDrives() const { return m_usableDrives; }

    // 1 with the drive's physical drive number and partition number, else 0.
    int QueryStorageDeviceNumber(char letter, int* device, int* partition);

    // Registers a source address with the owner's engine control at *slot
    // (created first when the slot is empty), advances the slot and counts
    // the source. Nothing when no control can be had at that slot.
    static void AddCardSource(ZtEngine& engine, SourceState& owner, int* slot, const std::string& address);

    // "\\.\D:" of a drive letter, as the card jobs take it.
    static std::string VolumePath(char letter);
    // "vix5://N" of a physical drive number.
    static std::string CardAddress(int device);

private:
    DriveLister& m_lister;
    std::vector<STRUCT_DRIVER> m_allDrives;
    std::vector<STRUCT_SOURCE> m_usableDrives;
};
