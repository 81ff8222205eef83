/*
 * Repairs a recording in two stages, a read-only scan and then the writes. Run pairs job entries
 * with play-list files and gives each match to RepairFile, which has PlanFile walk the chunks and
 * build the complete index in memory before anything on the card changes. During the walk video
 * chunks wait in a pending list until an audio chunk closes their group, since the group's size
 * decides whether StretchSlots repeats some of them. IndexBuilder packs the resulting entries into
 * 512-byte sectors, with the first 16 bytes kept free for a head that is filled in last.
 */
#include "engine/CardRepairJob.h"

#include <cmath>
#include <cstring>

#include "common/LittleEndian.h"
#include "engine/CardJobSession.h"
#include "engine/EngineMessages.h"
#include "platform/Trace.h"

namespace {

// The ids are four letters read as a little-endian number, so the first letter sits in the lowest
// byte.
constexpr uint32_t kVideoId = 0x63643030;  // "00dc"
constexpr uint32_t kAudioId = 0x62773130;  // "01wb"
constexpr uint32_t kIdx1Id = 0x31786469;   // "idx1"

// One 16-byte index entry, with the fields in the order Add stores them.
struct Entry {
    uint32_t id, flags, offset, size;
};

// Index sectors under construction: slot 0 of the first one is the head.
class IndexBuilder {
public:
    // Starts at slot 1 because the head in slot 0 needs the entry count, which is known once the
    // walk has ended.
    IndexBuilder() { Start(1); }
    void Add(const Entry& e)
    {
        uint8_t* p = m_current.data() + 16 * m_slot;
        LittleEndian::PutU32(p, e.id);
        LittleEndian::PutU32(p + 4, e.flags);
        LittleEndian::PutU32(p + 8, e.offset);
        LittleEndian::PutU32(p + 12, e.size);
        ++m_count;
        // 32 slots of 16 bytes fill 512 bytes. A full sector is stored at once, so m_current has a
        // free slot whenever Add begins.
        if (++m_slot == 32) {
            m_sectors.push_back(m_current);
            Start(0);
        }
    }
    // Room for this many sectors, so that growing never copies them.
    void Reserve(size_t sectors) { m_sectors.reserve(sectors); }
    // The sectors Finish would answer after more further entries.
    size_t SectorsWith(size_t more) const { return (1 + m_count + more) / 32 + 1; }
    // Adds the sector under construction even when it holds no entry, so there is a first sector
    // for the head. 31 entries fill the first sector and give two, as SectorsWith computes: (1 +
    // 31) / 32 + 1. The builder is spent afterwards.
    std::vector<CardRepairJob::Sector> Finish()
    {
        m_sectors.push_back(m_current);
        return std::move(m_sectors);
    }

private:
    void Start(int slot)
    {
        m_current.fill(0);
        m_slot = slot;
    }
    CardRepairJob::Sector m_current{};
    int m_slot = 1;
    // Entries added so far, without the head slot.
    size_t m_count = 0;
    std::vector<CardRepairJob::Sector> m_sectors;
};

}  // namespace

// Spreads the r - n repeats evenly: a slot where a has caught up with t raises t and leaves s in
// place, so the next slot takes the same entry again. For n = 20 and r = 25 the step is 4, and
// entries 0, 3, 7, 11 and 15 come twice.
std::vector<size_t> CardRepairJob::StretchSlots(size_t n, uint32_t r)
{
    std::vector<size_t> slots;
    if (r <= 20 || n == 0 || n >= r) {
        for (size_t i = 0; i < n; ++i) slots.push_back(i);
        return slots;
    }
    const size_t k = r - n;
    const double step = static_cast<double>(n) / static_cast<double>(k);
    double t = 0.0;
    size_t a = 1;
    size_t s = 0;
    for (uint32_t slot = 1; slot <= r; ++slot) {
        // The cap keeps the answer a valid index into the pending list should s run past its end.
        slots.push_back(s < n ? s : n - 1);
        if (static_cast<double>(a) < t) {
            ++s;
            ++a;
        } else {
            t += step;
        }
    }
    return slots;
}

CardRepairJob::Plan CardRepairJob::PlanFile(CardJobSession& session, uint64_t R, uint8_t frameRate)
{
    Plan plan;
    uint8_t sector[512];
    if (!session.ReadAt(R, sector, 512)) {
        plan.readFailed = true;
        plan.reason = "header unreadable";
        return plan;
    }
    if (std::memcmp(sector, "RIFF", 4) != 0) {
        plan.reason = "no RIFF header";
        return plan;
    }
    const uint64_t S = LittleEndian::U32(sector + 504);
    const uint64_t I = R + S + 500;
    const uint64_t sideLimit = R + kSideAreas;
    if ((S + 500) % 512 != 0 || I < R + 512 || I >= sideLimit) {
        plan.reason = "index position not usable";
        return plan;
    }
    plan.indexAddress = I;

    IndexBuilder builder;
    std::vector<Entry> pending;
    // The index sectors that fit between the index position and the side
    // areas. The index only grows as the walk goes on, so a plan is refused
    // as soon as it no longer fits, before a bad frame rate stretches it
    // into more sectors than the card file could ever hold.
    const size_t room = static_cast<size_t>((sideLimit - I) / 512);
    builder.Reserve(room);
    auto refuseNoRoom = [&plan]() {
        plan.index.clear();
        plan.reason = "the index would reach the side areas";
        return plan;
    };
    // P is the read position on the card and M the offset stored in the entries; both advance by
    // the same padded length. M is 4 for the chunk at R + 512, as it counts from four bytes before
    // it.
    uint64_t P = R + 512;
    uint32_t M = 4;
    uint32_t V = 1;
    uint32_t E = 1;
    for (;;) {
        if (!session.ReadAt(P, sector, 512)) {
            plan.readFailed = true;
            plan.reason = "chunk unreadable";
            return plan;
        }
        const uint32_t id = LittleEndian::U32(sector);
        const uint32_t size = LittleEndian::U32(sector + 4);
        const bool chunk = id == kVideoId || id == kAudioId;
        if (P == I) {
            // The end of the movie data: an earlier index head may stand
            // here, a further chunk may not.
            if (chunk && LittleEndian::U32(sector + 8) != kIdx1Id) {
                plan.reason = "movie data runs past the index position";
                return plan;
            }
            break;
        }
        if (!chunk) {
            VTRACE("Not Find AVI_HEADER_VIDEO AND AVI_HEADER_AUDIO");
            break;
        }
        // Chunk head plus data, rounded up to whole sectors: size 1000 gives 1008 and so 1024. The
        // 64-bit sum cannot wrap on a damaged size.
        const uint64_t L = (static_cast<uint64_t>(size) + 8 + 511) / 512 * 512;
        if (P + L > I) {
            plan.reason = "a chunk reaches into the index position";
            return plan;
        }
        P += L;
        if (id == kVideoId) {
            pending.push_back({kVideoId, 0x10, M, size});
            M += static_cast<uint32_t>(L);
            ++V;
            ++E;
            continue;
        }
        const uint32_t r = frameRate;
        const size_t n = pending.size();
        // Must stay the same condition as in StretchSlots, or the room check below counts a
        // different number of entries than are added.
        const bool stretch = r > 20 && n > 0 && n < r;
        if (builder.SectorsWith((stretch ? r : n) + 1) > room) return refuseNoRoom();
        if (stretch) {
            std::vector<Entry> stretched;
            for (size_t s : StretchSlots(n, r)) stretched.push_back(pending[s]);
            // Repeated entries point at the same chunk but count as frames and index entries of
            // their own.
            V += static_cast<uint32_t>(r - n);
            E += static_cast<uint32_t>(r - n);
            pending = std::move(stretched);
        }
        pending.push_back({kAudioId, 0x10, M, size});
        for (const Entry& e : pending) builder.Add(e);
        pending.clear();
        M += static_cast<uint32_t>(L);
        ++E;
    }
    // Video that no audio chunk closes is indexed unstretched and without its last entry, which
    // leaves both counts as well.
    if (!pending.empty()) {
        pending.pop_back();
        --V;
        --E;
        if (builder.SectorsWith(pending.size()) > room) return refuseNoRoom();
        for (const Entry& e : pending) builder.Add(e);
    }
    plan.index = builder.Finish();
    if (I + plan.index.size() * 512 > sideLimit) return refuseNoRoom();
    // The movie list ends at I + 8, so the head is split: its first half closes the list as a
    // small video chunk and its second half opens the idx1 chunk. E counts the head, hence E - 1
    // entries; 40 entries give a size of 640.
    uint8_t* head = plan.index.front().data();
    LittleEndian::PutU32(head, kVideoId);
    LittleEndian::PutU32(head + 4, 16);
    LittleEndian::PutU32(head + 8, kIdx1Id);
    LittleEndian::PutU32(head + 12, (E - 1) * 16);
    plan.frames = V;
    plan.entries = E;
    plan.ok = true;
    return plan;
}

// Writes in the order side area, index, header. The header comes last, so a failed index write
// leaves the old frame counts standing.
bool CardRepairJob::RepairFile(CardJobSession& session, FileEntry& entry)
{
    const uint64_t R = entry.Address(session.dataStart);
    const Plan plan = PlanFile(session, R, entry.FrameRate());
    if (!plan.ok) {
        VTRACE("CSourceBoxCtx::RepairByGroup - file %u not repaired: %s\n", entry.DirectoryIndex(),
               plan.reason.c_str());
        return false;
    }
    const std::vector<uint8_t> zeros(kWipeBytes, 0);
    if (!session.WriteAt(R + kGSensorArea, zeros.data(), zeros.size())) return false;
    uint64_t at = plan.indexAddress;
    for (const Sector& s : plan.index) {
        if (!session.WriteAt(at, s.data(), s.size())) return false;
        at += 512;
    }
    uint8_t header[512];
    if (!session.ReadAt(R, header, 512)) return false;
    LittleEndian::PutU32(header + 48, plan.frames);
    LittleEndian::PutU32(header + 140, plan.frames);
    LittleEndian::PutU32(header + 408, static_cast<uint32_t>(plan.frames / 30.0 * 32));
    // The reader walks the RIFF only as far as its size says: a RIFF that
    // the recorder left short of the new index (it never finished the
    // file) is made to end with the index, or the index is never found.
    const uint32_t riffSize = static_cast<uint32_t>(plan.indexAddress - R + 8 + (plan.entries - 1) * 16);
    if (LittleEndian::U32(header + 4) < riffSize) LittleEndian::PutU32(header + 4, riffSize);
    if (!session.WriteAt(R, header, 512) || !session.Flush()) return false;
    // The list entry changes once the card has taken and flushed the data.
    entry.SetTotalFrames(plan.frames);
    return true;
}

// The first failure ends the job without the two closing messages, and files repaired before it
// stay repaired. A job entry that matches no file is passed over without an error.
bool CardRepairJob::Run(CardJobSession& session)
{
    session.Post(WM_JOB_PROGRESS, 0);
    if (!session.HasDataStart()) {
        VTRACE("CSourceBoxCtx::RepairByGroup - no data start\n");
        return false;
    }
    // The volume is dismounted before the first raw write.
    if (!session.DismountVolume()) return false;
    for (FileEntry& file : session.playList) {
        const std::string text(reinterpret_cast<const char*>(file.bytes), 8);
        VTRACE("CSourceBoxCtx:%s\n", text.c_str());
        for (const GroupJob& job : session.jobs) {
            if (job.m_dwSeq != file.DirectoryIndex()) continue;
            VTRACE("CSourceBoxCtx:%s\n", text.c_str());
            if (!RepairFile(session, file)) return false;
            session.Post(WM_JOB_PROGRESS, 0);
        }
    }
    session.Post(WM_REPAIR_COMPLETE, 0);
    session.Post(WM_JOB_FINISHED, 0);
    return true;
}
