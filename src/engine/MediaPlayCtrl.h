// The file player: a PlayCtrl that owns the codecs it plays through (two
// for playing and one for map points, for disk files and for card
// recordings each), loads the recordings of the card, of one file, of a
// list of files or of a folder into its file list, sorts and groups them,
// hands the play list to the play control, and turns the play control's
// frames and events into work for the outputs and into messages for the
// notify target of its engine control.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/GSensorTrack.h"
#include "engine/GpsTrackCursor.h"
#include "engine/GpsValEntry.h"
#include "engine/PlayCtrl.h"
#include "engine/ZTFileInfo.h"
#include "media/FrameRecord.h"

class CAudioRender;
class CABuffer2;
class CVBuffer2;
class CVideoCtx;
class ZTAVICodec;
class ZTAVICodecInstance;
class ZTCardAVICodec;
class ZTCtrl;

class MediaPlayCtrl : public PlayCtrl {
public:
    static constexpr int kSourceDisk = 1;
    static constexpr int kSourceCard = 2;
    static constexpr int kMarkCount = 256;

    explicit MediaPlayCtrl(ZTCtrl* ctrl);
    ~MediaPlayCtrl() override;
    MediaPlayCtrl(const MediaPlayCtrl&) = delete;
    MediaPlayCtrl& operator=(const MediaPlayCtrl&) = delete;

    // Closes everything and empties the file list; 2 card, else disk. 0.
    int SetSourceType(int type);
    int GetSourceType() const { return m_nSourceType.load(); }

    // Loads. Each answers the number of list entries.
    int LoadFile(const std::string& path);
    // The card's recordings for a card source (folder unused), else the
    // recordings of the folder.
    int LoadFileList(const char* folder);
    int LoadFileList(const std::vector<std::string>& paths);

    const ZTFileInfo* GetFirstFileInfo(int* index);
    const ZTFileInfo* GetNextFileInfo(const ZTFileInfo* entry);
    std::vector<std::string> GetFileList();
    size_t GetFileCount();

    // The map codec of the current source type opened on a list entry; it
    // stays reserved for the caller's thread until CloseKmlCodec (a second
    // open by the same thread reopens it without reserving it twice).
    ZTAVICodecInstance* OpenKmlCodec(int index);
    void CloseKmlCodec(ZTAVICodecInstance* codec);
    // The GPS points of list entries first .. first + count - 1.
    std::vector<_GpsValEntry> KMLByGroup(int first, int count);

    int ReadFileStartTime();
    int LoadGpsTrack();
    int LoadGSensorTrack();

    int64_t GetStartTime() const { return m_nStartTime; }
    const GpsTrackCursor& GetGpsTrack() const { return m_gps; }
    const GSensorHeader& GetGSensorHeader() const { return m_gsHeader; }
    const GSensorSampleArray& GetGSensorSamples() const { return m_gsSamples; }

    // Every *.avi file (any case) in the folder that is not a directory, by
    // name; 0 when the folder cannot be read.
    static int ScanAviFolder(const std::string& folder, std::vector<ListFileInfo>* out);
    // Entries of one group key together, groups in the order of their
    // earliest entry.
    static void BuildGroups(std::vector<ZTFileInfo>& list);
    // A single path names a folder when it is a directory (links followed);
    // a path that cannot be looked up names one when a '/' or '\' comes
    // before any '.' reading from its end.
    static bool IsFolderPath(const std::string& path);

protected:
    int OnVideoFrame(MediaVideoFrame* frame) override;
    int OnAudioFrame(MediaAudioChunk* chunk, int* latencyMs) override;
    int OnEvent(int code, void* arg) override;
    bool OnAudioQuery(int* queuedMs, int64_t* playedMs) override;
    void OnAudioFlush() override;

private:
    struct Mark {
        uint64_t time = 0;
        const uint8_t* userBlock = nullptr;
    };
    struct Candidate {
        std::string path;
        uint64_t size = 0;
        uint8_t lockFlags = 0;
    };

    int LoadCardList();
    int LoadDiskCandidates(const std::vector<Candidate>& candidates);
    int FinishList();
    void SetSideDataOf(void* codec);
    void ClearMarks();
    void PostGSensorHeader();
    ZTAVICodecInstance* OpenKmlCodecLocked(int64_t index);
    void CloseKmlCodecLocked();
    // Reserves the map codec for the calling thread; false when it already
    // had it.
    bool AcquireKmlCodec();
    void ReleaseKmlCodec();
    void ClearFileList();

    ZTCtrl* m_pCtrl;
    CAudioRender* m_pAudio;
    std::atomic<int> m_nSourceType{kSourceDisk};
    ZTAVICodecInstance* m_pSideData = nullptr;
    std::unique_ptr<ZTAVICodec> m_disk[3];
    std::unique_ptr<ZTCardAVICodec> m_card[3];
    std::mutex m_kmlMutex;
    std::atomic<std::thread::id> m_kmlOwner{};  // the thread that holds m_kmlMutex
    int m_nKmlType = 0;                         // source type whose map codec is open (0 none)

    std::vector<uint8_t> m_header;  // the open file's header record
    int64_t m_nStartTime = 0;
    std::atomic<uint32_t> m_nLastPresented{0};

    std::mutex m_listMutex;
    std::vector<ZTFileInfo> m_files;
    size_t m_nCursor = 0;

    GpsTrackCursor m_gps;
    GSensorHeader m_gsHeader;
    GSensorSampleArray m_gsSamples;

    _frame_t m_vframe;
    _frame_t m_aframe;
    CVBuffer2* m_pVStore = nullptr;
    CABuffer2* m_pAStore = nullptr;
    CVideoCtx* m_pVideo = nullptr;
    uint8_t* m_videoWp = nullptr;
    uint8_t* m_audioWp = nullptr;

    Mark m_marks[kMarkCount];
    uint8_t m_nMarkCount = 0;
    uint8_t m_nNextMark = 0;
};
