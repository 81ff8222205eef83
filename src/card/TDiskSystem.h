// The card volume: the one process-wide object that opens a recorder card by
// its drive letter, checks the card layout, reads the recording directory
// with its lock map into the entry list, hands out card file windows by file
// name, and watches the card with a monitor thread that reports a lost card
// through the removal callback.
//
// Its own handle on the physical drive (the TDiskFileIO base) only reads;
// the monitor probes with a fresh read-only handle every 16 x 100 ms.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "card/BootSector.h"
#include "card/DirFileEntry.h"
#include "card/TDiskFileIO.h"
#include "common/WrenThread.h"

class TDiskSystem : public TDiskFileIO, public WrenThread<TDiskSystem> {
public:
    // Results of Init.
    static constexpr int kOk = 0;
    static constexpr int kNoDrive = -1;    // the letter is no card volume
    static constexpr int kNotOpened = -2;  // the physical drive did not open
    static constexpr int kBadMbr = -3;
    static constexpr int kBadVbr = -4;
    static constexpr int kNotRecorderCard = -5;
    static constexpr int kNoFileEntry = -6;
    static constexpr int kAccessDenied = -8;

    using RemovalCallback = std::function<void(int)>;

    struct IO_LIST {
        TDiskFileIO* window;
        char mode;  // 'r' or 'w'
    };

    TDiskSystem();
    ~TDiskSystem() override;

    // The process's card volume.
    static TDiskSystem& Global();

    // Called on the monitor thread with 1 when the card is gone. It must not
    // call CloseAll itself (that would wait for the monitor thread).
    void SetRemovalCallback(RemovalCallback callback);

    // Opens the card of the volume letter: 0, or -1, -2, -8, -3, -4, -5, -6
    // (see above). A card that is open is closed first.
    int Init(char letter);

    int LoadMBR();
    int LoadVBR();
    bool HasZTFS();
    // D - 0x8000000 in bytes; 0 when the recorder volume gives none.
    int64_t GetDataAreaOffset();
    // Reads the directory and the lock map into the entry list: 0 or -1.
    int LoadFileEntry();

    const std::vector<DirFileEntry>& GetEntryList() const { return m_entries; }

    // Opens window on the first entry whose 8 name bytes equal the first 8
    // characters of name (UTF-8); mode 'w' opens the device for writing.
    // 0 or -1.
    int OpenFileEntry(const char* name, TDiskFileIO* window, char mode);
    // Takes window out of the open-file list; 0.
    int CloseFileEntry(TDiskFileIO* window);
    // Closes every window, forgets the drive and stops the monitor. Nothing
    // when no card is open.
    void CloseAll();

    int GetDriveNumber() const { return m_nDriveNumber.load(); }
    int GetPartitionNumber() const { return m_nPartitionNumber; }
    int64_t GetDataStart() const { return m_nDataStart; }
    char GetFirstVolumeType() const { return m_cFirstType; }
    char GetRecorderVolumeType() const { return m_cRecorderType; }
    const BootSector& GetMbr() const { return m_mbr; }
    const BootSector& GetFirstBootSector() const { return m_firstBoot; }
    const BootSector& GetRecorderBootSector() const { return m_vbr; }
    size_t OpenFileCount() const { return m_openFiles.size(); }

    // The monitor's rhythm: a probe after every stepsPerProbe sleeps of
    // stepMs (16 x 100 ms unless changed; tests shorten it).
    void SetMonitorTiming(unsigned stepMs, unsigned stepsPerProbe);

protected:
    void Run(TDiskSystem* tag) override;

private:
    void MonitorCard();
    // The drive number, partition number and disk size of the volume letter.
    bool GetDeviceInfo(char letter, int* driveNumber, int* partitionNumber, uint64_t* diskSize,
                       velkor::ResolvedDrive* drive);
    int Fail(int result);
    void ReportRemoval();

    BootSector m_mbr;
    BootSector m_firstBoot;
    BootSector m_vbr;
    char m_cFirstType = '0';
    char m_cRecorderType = '0';
    std::vector<DirFileEntry> m_entries;
    std::atomic<int> m_nDriveNumber{-1};
    int m_nPartitionNumber = -1;
    uint64_t m_nDiskSize = 0;
    int64_t m_nDataStart = 0;
    // The drive as Init resolved it: its windows and the monitor open it
    // again without rescanning the drive table.
    velkor::ResolvedDrive m_drive;
    std::vector<IO_LIST> m_openFiles;

    std::mutex m_callbackMutex;
    RemovalCallback m_removalCallback;

    std::atomic<unsigned> m_monitorStepMs{100};
    std::atomic<unsigned> m_monitorSteps{16};
};
