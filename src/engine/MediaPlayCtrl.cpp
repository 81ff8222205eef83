/*
 * Turns recordings into a sorted play list, then serves the play control's callbacks while that
 * list plays. A load opens each file with a temporary codec, parses its header record into
 * m_files, and FinishList orders the entries and passes them on. An opened event selects the
 * matching side-data reader and fills the GPS, G-sensor and start-time state that later video
 * frames draw on. The list is guarded by m_listMutex. The map codec has its own lock, tied to a
 * thread, so map points can be read without touching the two playing codecs.
 */
#include "engine/MediaPlayCtrl.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "card/CardTime.h"
#include "card/TDiskSystem.h"
#include "engine/CABuffer2.h"
#include "engine/CAudioRender.h"
#include "engine/CVBuffer2.h"
#include "engine/CVideoCtx.h"
#include "engine/DebugPrint.h"
#include "engine/EngineMessages.h"
#include "engine/GpsRecordDecoder.h"
#include "engine/ZTCtrl.h"
#include "media/ZTAVICodec.h"
#include "media/ZTCardAVICodec.h"

namespace {

constexpr uint8_t kResolutionFields = 5;  // 1280x480 / 1440x240: not played from disk

// The header record of an open codec, as a vector (empty when none).
std::vector<uint8_t> ReadHeaderRecord(ZTAVICodecInstance* codec)
{
    // The record is copied and the codec's block handed back at once, so callers may close the
    // codec and go on using the vector.
    uint32_t size = 0;
    uint8_t* data = codec->ReadHeader(&size);
    std::vector<uint8_t> out;
    if (data) {
        out.assign(data, data + size);
        codec->FreeData(data);
    }
    return out;
}

std::string EntryName(const DirFileEntry& entry)
{
    // Trailing blanks and NULs are padding here: "CLIP01  " becomes "CLIP01", and a name made only
    // of padding becomes empty.
    std::string name = entry.Name();
    while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
    return name;
}

bool FileStat(const std::string& path, struct stat* st) { return ::stat(path.c_str(), st) == 0; }

}  // namespace

MediaPlayCtrl::MediaPlayCtrl(ZTCtrl* ctrl) : m_pCtrl(ctrl), m_pAudio(&ZTCtrl::AudioOutput())
{
    // Slots 0 and 1 go to the play control through SetCodecs; slot 2 is kept for the map
    // functions, so a map read never moves a playing file.
    for (int i = 0; i < 3; ++i) {
        m_disk[i] = std::make_unique<ZTAVICodec>();
        m_card[i] = std::make_unique<ZTCardAVICodec>();
    }
    m_pSideData = m_disk[0]->SideData();
    SetCodecs(m_disk[0]->Decoder(), m_disk[1]->Decoder());
    m_pAudio->Create(ctrl ? ctrl->GetChannelWindow(0) : nullptr);
}

MediaPlayCtrl::~MediaPlayCtrl()
{
    // The threads stop first, while this object's overrides and members still exist; the codecs
    // are closed next and destroyed last, because the steps before still use them.
    StopThreads();
    CloseCodecs();
    {
        // A thread that still holds the map codec from OpenKmlCodec must not lock it again, so the
        // release depends on whether this call took it.
        const bool acquired = AcquireKmlCodec();
        CloseKmlCodecLocked();
        if (acquired) ReleaseKmlCodec();
    }
    for (auto& c : m_disk) c.reset();
    for (auto& c : m_card) c.reset();
}

void MediaPlayCtrl::ClearFileList()
{
    std::lock_guard<std::mutex> lock(m_listMutex);
    m_files.clear();
    m_nCursor = 0;
}

int MediaPlayCtrl::SetSourceType(int type)
{
    // Closing comes before the switch because the playing codecs and m_pSideData are about to be
    // replaced. The list goes too: its paths name entries of the old source and would not open on
    // the new one.
    CloseCodecs();
    ClearFileList();
    if (type == kSourceCard) {
        m_nSourceType = kSourceCard;
        m_pSideData = m_card[0]->SideData();
        SetCodecs(m_card[0]->Decoder(), m_card[1]->Decoder());
    } else {
        m_nSourceType = kSourceDisk;
        m_pSideData = m_disk[0]->SideData();
        SetCodecs(m_disk[0]->Decoder(), m_disk[1]->Decoder());
    }
    return 0;
}

// ---------------------------------------------------------------- loads

int MediaPlayCtrl::LoadFile(const std::string& path)
{
    // The old list is dropped before the file is tested, so a refused file leaves the file list
    // empty and the answer 0.
    ClearFileList();
    ZTFileInfo info;
    info.path = path;
    if (m_nSourceType == kSourceCard) {
        ZTCardAVICodec codec;
        if (codec.Decoder()->Open(path.c_str(), true) != 0) {
            DebugPrint("%s is not ZT AVI format \n", path.c_str());
            return 0;
        }
        const std::vector<uint8_t> rec = ReadHeaderRecord(codec.SideData());
        codec.Decoder()->Close();
        // A card record must have exactly the header size, while a disk record may be longer and
        // is refused only when shorter.
        if (rec.size() != ZTAviHeader::kSize) {
            DebugPrint("%s is not ZT AVI format \n", path.c_str());
            return 0;
        }
        info.SetHeader(rec.data());
        // For a card the entry only joins the file list; the disk branch below also sets the play
        // list and starts playing.
        std::lock_guard<std::mutex> lock(m_listMutex);
        m_files.push_back(info);
        return 1;
    }

    ZTAVICodec codec;
    if (codec.Decoder()->Open(path.c_str(), true) != 0) return 0;
    const std::vector<uint8_t> rec = ReadHeaderRecord(codec.SideData());
    codec.Decoder()->Close();
    if (rec.empty()) return 0;
    if (rec.size() < ZTAviHeader::kSize) {
        DebugPrint("MediaPlayCtrl::LoadFile - %s is Old ZT AVI Header Format \n", path.c_str());
        return 0;
    }
    if (rec[15] == kResolutionFields) return 0;
    info.SetHeader(rec.data());
    // Size and lock flags are set after SetHeader so that the values chosen here stand, whatever
    // the record held.
    struct stat st {};
    const uint64_t bytes = FileStat(path, &st) ? static_cast<uint64_t>(st.st_size) : 0;
    // The shift gives whole MiB, rounded down: 157286400 bytes become 150, and anything under
    // 1048576 bytes becomes 0.
    info.sizeMiB = static_cast<uint16_t>(bytes >> 20);
    info.lockFlags = 0;
    info.SetSize(bytes);
    {
        // The lock ends with this block, before SetPlayList and PlayFile, so the list is not held
        // while playing starts.
        std::lock_guard<std::mutex> lock(m_listMutex);
        m_files.push_back(info);
    }
    // The play list holds the file too, so that choosing entry 0 plays this
    // file and not an entry of an earlier list.
    SetPlayList({info.PlayListEntry()});
    PlayFile(path);
    return 1;
}

int MediaPlayCtrl::LoadFileList(const char* folder)
{
    // A load that finds nothing leaves the play list as it was, but the file
    // list is always replaced.
    ClearFileList();
    if (m_nSourceType == kSourceCard) return LoadCardList();
    if (!folder) return 0;
    std::vector<ListFileInfo> found;
    if (ScanAviFolder(folder, &found) == 0) return 0;
    std::vector<Candidate> candidates;
    for (const auto& f : found) candidates.push_back({f.path, f.size, 0});
    return LoadDiskCandidates(candidates);
}

int MediaPlayCtrl::LoadFileList(const std::vector<std::string>& paths)
{
    ClearFileList();
    if (m_nSourceType != kSourceDisk) return 0;
    // One dropped folder is scanned like a folder load. Among several paths a folder is skipped by
    // the regular-file test below.
    if (paths.size() == 1 && IsFolderPath(paths[0])) return LoadFileList(paths[0].c_str());
    std::vector<Candidate> candidates;
    for (const auto& p : paths) {
        // A regular file stands for the archive attribute; a file without
        // the owner's write bit is read-only (0x02); there are no system
        // files (0x08) here.
        struct stat st {};
        if (!FileStat(p, &st) || !S_ISREG(st.st_mode)) continue;
        Candidate c;
        c.path = p;
        c.size = static_cast<uint64_t>(st.st_size);
        if ((st.st_mode & S_IWUSR) == 0) c.lockFlags |= 0x02;
        candidates.push_back(c);
    }
    if (candidates.empty()) return 0;
    return LoadDiskCandidates(candidates);
}

int MediaPlayCtrl::LoadCardList()
{
    std::vector<ZTFileInfo> list;
    const std::vector<DirFileEntry> entries = TDiskSystem::Global().GetEntryList();
    for (const DirFileEntry& entry : entries) {
        const std::string name = EntryName(entry);
        ZTCardAVICodec codec;
        std::vector<uint8_t> rec;
        // A failed open leaves rec empty, so the size test below rejects unreadable entries and
        // foreign formats alike, and the loop goes on with the next entry.
        if (codec.Decoder()->Open(name.c_str(), false) == 0) rec = ReadHeaderRecord(codec.SideData());
        codec.Decoder()->Close();
        if (rec.size() != ZTAviHeader::kSize) {
            DebugPrint("MediaPlayCtrl::LoadFileList - %s is not ZT AVI format \n", name.c_str());
            continue;
        }
        // Sequence and lock flags come from the card's directory entry, not from the record in the
        // file. They must be patched in before SetHeader reads the bytes.
        rec[16] = entry.bytes[DirFileEntry::kOffSequence];
        rec[26] = entry.bytes[DirFileEntry::kOffLockFlags];
        ZTFileInfo info;
        info.SetHeader(rec.data());
        info.path = name;
        info.SetSize(entry.FileSize());
        list.push_back(info);
    }
    {
        std::lock_guard<std::mutex> lock(m_listMutex);
        m_files = std::move(list);
        m_nCursor = 0;
    }
    return FinishList();
}

int MediaPlayCtrl::LoadDiskCandidates(const std::vector<Candidate>& candidates)
{
    std::vector<ZTFileInfo> list;
    for (const Candidate& c : candidates) {
        ZTAVICodec codec;
        std::vector<uint8_t> rec;
        if (codec.Decoder()->Open(c.path.c_str(), false) == 0) rec = ReadHeaderRecord(codec.SideData());
        codec.Decoder()->Close();
        if (rec.empty()) {
            DebugPrint("MediaPlayCtrl::LoadFileList - %s doesn't have ZT AVI header \n", c.path.c_str());
            continue;
        }
        // A non-empty but short record is the older header layout. It is told apart from a missing
        // one only for the message; both are skipped.
        if (rec.size() < ZTAviHeader::kSize) {
            DebugPrint("MediaPlayCtrl::LoadFileList - %s is Old ZT AVI Header Format \n", c.path.c_str());
            continue;
        }
        if (rec[15] == kResolutionFields) continue;
        ZTFileInfo info;
        info.SetHeader(rec.data());
        info.sizeMiB = static_cast<uint16_t>(c.size >> 20);
        info.lockFlags = c.lockFlags;
        // Disk files all share group 0, so BuildGroups leaves them in plain start-time order.
        info.group = 0;
        info.path = c.path;
        info.SetSize(c.size);
        list.push_back(info);
    }
    {
        std::lock_guard<std::mutex> lock(m_listMutex);
        m_files = std::move(list);
        m_nCursor = 0;
    }
    return FinishList();
}

// Sorts and groups m_files, then derives the play list from it, so that index i means the same
// recording in both. The copy is made under the lock but handed over after it is released.
int MediaPlayCtrl::FinishList()
{
    std::vector<ListFileInfo> play;
    size_t n = 0;
    {
        std::lock_guard<std::mutex> lock(m_listMutex);
        if (!m_files.empty()) {
            // Stable: equal start times keep the load order (directory index
            // on a card, file name in a folder).
            std::stable_sort(m_files.begin(), m_files.end(), [](const ZTFileInfo& a, const ZTFileInfo& b) {
                return ZtTimeToTime64(a.startTime) < ZtTimeToTime64(b.startTime);
            });
            // Grouping relies on the sort before it: the first entry met for a key is its
            // earliest, which fixes the place of the whole group.
            BuildGroups(m_files);
        }
        for (const auto& f : m_files) play.push_back(f.PlayListEntry());
        n = m_files.size();
    }
    // Reached with no entries when candidates were found but none had a usable header, or the card
    // gave none. The play list is then cleared as well.
    if (play.empty())
        ClearPlayList();
    else
        SetPlayList(play);
    return static_cast<int>(n);
}

int MediaPlayCtrl::ScanAviFolder(const std::string& folder, std::vector<ListFileInfo>* out)
{
    // The folder is taken whole: a shorter text names another folder.
    std::string base = folder;
    while (base.size() > 1 && (base.back() == '/' || base.back() == '\\')) base.pop_back();
    DIR* dir = ::opendir(base.c_str());
    if (!dir) return 0;
    std::vector<std::string> names;
    while (dirent* d = ::readdir(dir)) {
        const std::string name = d->d_name;
        if (name.size() < 4) continue;
        std::string ext = name.substr(name.size() - 4);
        // The lambda takes unsigned char because tolower is undefined for negative char values,
        // which names with non-ASCII bytes can hold.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) { return std::tolower(ch); });
        if (ext != ".avi") continue;
        names.push_back(name);
    }
    ::closedir(dir);
    // readdir promises no order, so the names are sorted by byte value to make the load order
    // repeatable; "B.AVI" comes before "a.avi".
    std::sort(names.begin(), names.end());
    int count = 0;
    for (const auto& name : names) {
        const std::string path = base + "/" + name;
        struct stat st {};
        if (!FileStat(path, &st) || S_ISDIR(st.st_mode)) continue;
        // Entries are appended and out is not cleared; the result counts only those added by this
        // call.
        out->push_back(ListFileInfo{path, static_cast<uint64_t>(st.st_size)});
        ++count;
    }
    return count;
}

// Takes the first unplaced entry, then pulls every later entry with the same key up behind it.
// Keys 3, 1, 3, 2, 1 come out as 3, 3, 1, 1, 2, and the order inside a group is kept.
void MediaPlayCtrl::BuildGroups(std::vector<ZTFileInfo>& list)
{
    std::vector<ZTFileInfo> result;
    result.reserve(list.size());
    std::vector<bool> taken(list.size(), false);
    for (size_t i = 0; i < list.size(); ++i) {
        if (taken[i]) continue;
        const uint16_t key = list[i].group;
        for (size_t j = i; j < list.size(); ++j) {
            // taken is tested first because a placed entry has been moved from and must not be
            // read again.
            if (!taken[j] && list[j].group == key) {
                taken[j] = true;
                result.push_back(std::move(list[j]));
            }
        }
    }
    list = std::move(result);
}

bool MediaPlayCtrl::IsFolderPath(const std::string& path)
{
    // What exists is what the file system says it is: a folder's name may
    // hold a dot ("2017.03"), and a dropped folder has no trailing '/'.
    struct stat st {};
    if (FileStat(path, &st)) return S_ISDIR(st.st_mode);
    // Only for paths that stat cannot find: "a.b/clips" meets '/' first and counts as a folder,
    // "clips/a.avi" meets '.' first and does not, and a bare "clips" meets neither and does not.
    for (size_t i = path.size(); i-- > 0;) {
        if (path[i] == '.') return false;
        if (path[i] == '/' || path[i] == '\\') return true;
    }
    return false;
}

// ---------------------------------------------------------------- list queries

const ZTFileInfo* MediaPlayCtrl::GetFirstFileInfo(int* index)
{
    std::lock_guard<std::mutex> lock(m_listMutex);
    if (m_files.empty()) return nullptr;
    m_nCursor = 0;
    if (index) *index = 0;
    // The pointer refers into m_files itself, so it holds only until the next load or source
    // change replaces the list.
    return &m_files[0];
}

const ZTFileInfo* MediaPlayCtrl::GetNextFileInfo(const ZTFileInfo* entry)
{
    std::lock_guard<std::mutex> lock(m_listMutex);
    if (!entry || m_files.empty()) return nullptr;
    size_t at = m_files.size();
    // Walking the list in order hits the cursor at once; any other entry is searched by address,
    // so a copy of an entry is not recognised.
    if (m_nCursor < m_files.size() && &m_files[m_nCursor] == entry) {
        at = m_nCursor;
    } else {
        for (size_t i = 0; i < m_files.size(); ++i)
            if (&m_files[i] == entry) {
                at = i;
                break;
            }
    }
    // Covers the last entry and an entry not found: with 3 files, index 2 gives 3 and not found
    // gives 4, and both answer null with the cursor unmoved.
    if (at + 1 >= m_files.size()) return nullptr;
    m_nCursor = at + 1;
    return &m_files[m_nCursor];
}

std::vector<std::string> MediaPlayCtrl::GetFileList()
{
    std::lock_guard<std::mutex> lock(m_listMutex);
    std::vector<std::string> out;
    for (const auto& f : m_files) out.push_back(f.path);
    return out;
}

size_t MediaPlayCtrl::GetFileCount()
{
    std::lock_guard<std::mutex> lock(m_listMutex);
    return m_files.size();
}

// ---------------------------------------------------------------- map codec

bool MediaPlayCtrl::AcquireKmlCodec()
{
    // Locking a std::mutex twice from one thread is undefined, hence this test. It needs no lock,
    // since only the calling thread ever stores its own id.
    if (m_kmlOwner.load() == std::this_thread::get_id()) return false;
    m_kmlMutex.lock();
    m_kmlOwner.store(std::this_thread::get_id());
    return true;
}

void MediaPlayCtrl::ReleaseKmlCodec()
{
    if (m_kmlOwner.load() != std::this_thread::get_id()) return;
    // The owner is cleared before unlocking. Done afterwards, it could wipe the id that the next
    // holder has just stored.
    m_kmlOwner.store(std::thread::id());
    m_kmlMutex.unlock();
}

// Opens list entry index on the map codec of the current source, closing the file opened before.
// The caller must hold the map codec. The path is copied so that the list lock is free during the
// open.
ZTAVICodecInstance* MediaPlayCtrl::OpenKmlCodecLocked(int64_t index)
{
    std::string path;
    {
        std::lock_guard<std::mutex> lock(m_listMutex);
        if (index < 0 || static_cast<uint64_t>(index) >= m_files.size()) return nullptr;
        path = m_files[static_cast<size_t>(index)].path;
    }
    CloseKmlCodecLocked();
    if (m_nSourceType == kSourceCard) {
        if (m_card[2]->Decoder()->Open(path.c_str(), true) != 0) return nullptr;
        // Recorded only after a successful open, so CloseKmlCodecLocked closes the codec that was
        // really opened, even if the source type has changed since.
        m_nKmlType = kSourceCard;
        return m_card[2]->SideData();
    }
    if (m_disk[2]->Decoder()->Open(path.c_str(), true) != 0) return nullptr;
    m_nKmlType = kSourceDisk;
    return m_disk[2]->SideData();
}

void MediaPlayCtrl::CloseKmlCodecLocked()
{
    if (m_nKmlType == kSourceCard) m_card[2]->Decoder()->Close();
    if (m_nKmlType == kSourceDisk) m_disk[2]->Decoder()->Close();
    m_nKmlType = 0;
}

ZTAVICodecInstance* MediaPlayCtrl::OpenKmlCodec(int index)
{
    AcquireKmlCodec();
    ZTAVICodecInstance* codec = OpenKmlCodecLocked(index);
    // Reserved until CloseKmlCodec when the open succeeded.
    if (!codec) ReleaseKmlCodec();
    return codec;
}

void MediaPlayCtrl::CloseKmlCodec(ZTAVICodecInstance* codec)
{
    // Calls from a thread without the reservation, or with a codec that is not a map codec, are
    // ignored, so they cannot close another thread's file.
    if (!codec || m_kmlOwner.load() != std::this_thread::get_id()) return;
    if (codec != m_card[2]->SideData() && codec != m_disk[2]->SideData()) return;
    CloseKmlCodecLocked();
    ReleaseKmlCodec();
}

std::vector<_GpsValEntry> MediaPlayCtrl::KMLByGroup(int first, int count)
{
    std::vector<_GpsValEntry> points;
    if (!m_pCtrl || count <= 0) return points;
    const bool acquired = AcquireKmlCodec();
    GpsRecordDecoder decoder;
    for (int i = 0; i < count; ++i) {
        // The sum is made in 64 bits: first 2147483647 plus 1 would overflow an int, whereas here
        // it is simply past the end and skipped.
        ZTAVICodecInstance* codec = OpenKmlCodecLocked(int64_t(first) + i);
        if (!codec) continue;
        uint32_t size = 0;
        uint8_t* data = codec->ReadGpsData(&size);
        if (data) {
            decoder.DecodeAll(data, size, &points);
            codec->FreeData(data);
        }
    }
    // Closed whatever the last index gave, so that no file of the range
    // stays open on the map codec.
    CloseKmlCodecLocked();
    // When the caller had already reserved the codec, the reservation stays with it until its own
    // CloseKmlCodec.
    if (acquired) ReleaseKmlCodec();
    return points;
}

// ---------------------------------------------------------------- side data

int MediaPlayCtrl::ReadFileStartTime()
{
    // Cleared first, so that a file without a valid record does not inherit the header and start
    // time of the one before.
    m_header.clear();
    m_nStartTime = 0;
    if (!m_pSideData) return -1;
    std::vector<uint8_t> rec = ReadHeaderRecord(m_pSideData);
    if (rec.size() != ZTAviHeader::kSize) return -1;
    m_header = std::move(rec);
    // The start time is stored at byte 18 of the record; the size test above guarantees that the
    // bytes are there.
    m_nStartTime = ZtTimeToTime64(m_header.data() + 18);
    return 0;
}

int MediaPlayCtrl::LoadGpsTrack()
{
    if (!m_pCtrl) return -1;
    std::vector<_GpsValEntry> track;
    if (m_pSideData) {
        uint32_t size = 0;
        uint8_t* data = m_pSideData->ReadGpsData(&size);
        if (data) {
            GpsRecordDecoder decoder;
            decoder.DecodeAll(data, size, &track);
            m_pSideData->FreeData(data);
        }
    }
    // Set even when empty, so the track of the previous file cannot be applied to frames of this
    // one.
    m_gps.SetTrack(std::move(track));
    return 0;
}

void MediaPlayCtrl::PostGSensorHeader()
{
    // The message carries a heap copy, because m_gsHeader may be overwritten by the next file
    // before the message is handled. No pointer to the copy is kept here.
    if (m_pCtrl) m_pCtrl->PostNotify(WM_GSENSOR_HEADER, reinterpret_cast<intptr_t>(new GSensorHeader(m_gsHeader)));
}

int MediaPlayCtrl::LoadGSensorTrack()
{
    if (!m_pCtrl) return -1;
    // Old samples go before the read. A file without G-sensor data therefore posts a default
    // header and no sample message.
    m_gsSamples.clear();
    m_gsHeader = GSensorHeader{};
    GSensorHeader header;
    uint32_t size = 0;
    uint8_t* data = m_pSideData ? m_pSideData->ReadGSensorData(&size, &header) : nullptr;
    if (!data || size == 0) {
        if (data) m_pSideData->FreeData(data);
        PostGSensorHeader();
        return 0;
    }
    m_gsHeader = header;
    m_gsHeader.size = size;
    // Scaling must come before FreeData, as it reads the raw block. The header is then posted
    // ahead of the samples it describes.
    m_gsSamples = GSensorTrack::Scale(data, size, header);
    m_pSideData->FreeData(data);
    PostGSensorHeader();
    m_pCtrl->PostNotify(WM_GSENSOR_DATA, reinterpret_cast<intptr_t>(new GSensorSampleArray(m_gsSamples)));
    return 0;
}

// ---------------------------------------------------------------- play control hooks

void MediaPlayCtrl::ClearMarks()
{
    m_nMarkCount = 0;
    m_nNextMark = 0;
}

void MediaPlayCtrl::SetSideDataOf(void* codec)
{
    // Matches the opened decoder by address against the playing pairs; when none matches,
    // m_pSideData stays as it was.
    for (int i = 0; i < 2; ++i) {
        if (codec == static_cast<void*>(m_disk[i]->Decoder())) m_pSideData = m_disk[i]->SideData();
        if (codec == static_cast<void*>(m_card[i]->Decoder())) m_pSideData = m_card[i]->SideData();
    }
}

int MediaPlayCtrl::OnVideoFrame(MediaVideoFrame* frame)
{
    if (!m_pVStore || !m_videoWp) return 0;
    uint8_t* dst = m_pVStore->StoreFrame(&m_videoWp, frame->data, frame->dataSize);
    if (!dst) return 0;  // refuse to present rather than show a null record
    m_vframe.ftype = frame->format == MEDIA_VIDEO_H264 ? ft_h264 : ft_mjpeg;
    m_vframe.fsize = frame->dataSize;
    m_vframe.fdata = dst;
    // Frame time is in nanoseconds and is added to the recording's start as whole seconds:
    // 2500000000 adds 2.
    m_vframe.ftime = static_cast<uint64_t>(m_nStartTime + static_cast<int64_t>(frame->time / 1000000000ull));
    m_vframe.findex = frame->frameIndex;
    // At most one mark goes out per frame. If two are due at once, the second follows with the
    // next frame.
    if (m_nNextMark < m_nMarkCount && frame->time >= m_marks[m_nNextMark].time) {
        if (m_pCtrl) m_pCtrl->PostNotify(WM_EVENT_MARK, reinterpret_cast<intptr_t>(m_marks[m_nNextMark].userBlock));
        ++m_nNextMark;
    }
    m_vframe.fspeed = m_pCtrl ? static_cast<uint32_t>(m_pCtrl->GetSpeedValue()) : 1;
    // Must run before ShowFrame, which gets the record with the GPS values for this frame index
    // filled in.
    m_gps.ApplyToFrame(frame->frameIndex, &m_vframe);
    if (m_pVideo) m_pVideo->ShowFrame(&m_vframe);
    m_nLastPresented = frame->frameIndex;
    return 0;
}

int MediaPlayCtrl::OnAudioFrame(MediaAudioChunk* chunk, int* latencyMs)
{
    // Marks are taken before the data test, so a chunk without sound can still deliver one. Only
    // the pointer is stored, so the block must outlive the wait for its video frame.
    if (chunk->userBlockLength > 0 && chunk->userBlock) {
        m_marks[m_nMarkCount] = Mark{chunk->time, chunk->userBlock};
        ++m_nMarkCount;
    }
    if (!chunk->data) return 0;
    if (!m_pAStore || !m_audioWp) return 0;
    uint8_t* dst = m_pAStore->StoreFrame(&m_audioWp, chunk->data, chunk->dataSize);
    if (!dst) return -1;
    m_aframe.ftype = ft_imaadpcm;
    m_aframe.fsize = chunk->dataSize;
    m_aframe.fdata = dst;
    // Audio keeps the chunk's own time, unlike video, which is converted to seconds on the
    // recording's clock.
    m_aframe.ftime = chunk->time;
    m_aframe.fspeed = m_pCtrl ? static_cast<uint32_t>(m_pCtrl->GetSpeedValue()) : 1;
    return m_pAudio ? m_pAudio->Process(&m_aframe, latencyMs) : 0;
}

int MediaPlayCtrl::OnEvent(int code, void* arg)
{
    switch (code) {
    case kEventOpened: {
        // Must come first: the three loads at the end of this case read through m_pSideData.
        SetSideDataOf(arg);
        if (m_pCtrl) {
            if (m_pVideo) {
                m_pVideo->ClearLastFrame();
                m_pCtrl->ResetMarks();
            }
            // The stores are fetched once, at the first open that gets a video store. Later files
            // go on from the write pointers that StoreFrame moves.
            if (!m_pVStore) {
                m_pVStore = m_pCtrl->GetVideoStore(0);
                m_pAStore = m_pCtrl->GetAudioStore(0);
                if (m_pVStore && m_pVStore->TakeStorage(&m_vframe)) m_videoWp = m_vframe.fdata;
                if (m_pAStore && m_pAStore->TakeStorage(&m_aframe)) m_audioWp = m_aframe.fdata;
            }
            auto* codec = static_cast<MediaDecoderInstance*>(arg);
            const MediaWaveFormat* wave = codec ? codec->GetWaveFormat() : nullptr;
            // The format tag fills the low 16 bits and the channel count the high ones: tag 0x11
            // with 1 channel gives 0x00010011.
            if (wave && wave->formatTag != 0 && m_pAudio)
                m_pAudio->SetFormat(static_cast<uint32_t>(wave->formatTag) |
                                        (static_cast<uint32_t>(wave->channels) << 16),
                                    wave->samplesPerSec, wave->bitsPerSample);
            m_pVideo = m_pCtrl->GetVideoCtx(0);
        }
        LoadGpsTrack();
        LoadGSensorTrack();
        ReadFileStartTime();
        // The last file's frame index and marks must not carry over: the index would distort the
        // position test, and the marks point to blocks of the old file.
        m_nLastPresented = 0;
        ClearMarks();
        break;
    }
    case kEventClosed:
        if (m_pVideo) {
            if (m_pCtrl) m_pCtrl->ResetMarks();
            m_pVideo->ClearLastFrame();
        }
        // Only a file that had samples announces their end, with a header whose size is 0.
        if (!m_gsSamples.empty()) {
            m_gsHeader.size = 0;
            PostGSensorHeader();
        }
        break;
    case kEventPaused:
    case kEventStopped:
        if (m_pAudio) m_pAudio->Stop();
        ClearMarks();
        break;
    case kEventListEnd:
        if (m_pCtrl) m_pCtrl->PostNotify(WM_PLAY_ENDED, 0);
        if (m_pAudio) m_pAudio->Stop();
        ClearMarks();
        break;
    case kEventPosition: {
        const int p = arg ? *static_cast<int*>(arg) : 0;
        // A position equal to the last shown frame is no jump and is ignored. With 300 shown, a
        // position of 900 moves the GPS cursor, posts 900 and stops the audio output.
        if (static_cast<uint32_t>(p) != m_nLastPresented.load()) {
            m_gps.Reposition(static_cast<uint32_t>(std::max(p, 0)));
            if (m_pCtrl) m_pCtrl->PostNotify(WM_PLAY_POSITION, p);
            if (m_pAudio) m_pAudio->Stop();
        }
        break;
    }
    case kEventStreamInfo: {
        const uint32_t total = arg ? *static_cast<uint32_t*>(arg) : 0;
        if (m_pCtrl) {
            // The range is posted before the position, so that 0 is applied to the new file's
            // range.
            m_pCtrl->PostNotify(WM_POSITION_RANGE, static_cast<intptr_t>(total));
            m_pCtrl->PostNotify(WM_POSITION_REDRAW, 0);
            m_pCtrl->PostNotify(WM_PLAY_POSITION, 0);
        }
        break;
    }
    case kEventListIndex:
        if (m_pCtrl) m_pCtrl->PostNotify(WM_PLAY_NEXT, arg ? *static_cast<int*>(arg) : 0);
        break;
    case kEventSpeed:
        // Each speed code except 4 stops the audio output; a null argument changes nothing.
        if (arg && *static_cast<int*>(arg) != 4 && m_pAudio) m_pAudio->Stop();
        break;
    default:
        break;
    }
    return 0;
}

bool MediaPlayCtrl::OnAudioQuery(int* queuedMs, int64_t* playedMs)
{
    // Without an audio output the answer is false and neither result is written.
    return m_pAudio ? m_pAudio->QueryQueued(queuedMs, playedMs) : false;
}

void MediaPlayCtrl::OnAudioFlush()
{
    if (m_pAudio) m_pAudio->Stop();
}
