/*
 * Reads a RIFF AVI file and delivers its video frames, its audio chunks, or both mixed as raw
 * chunks. Open walks the chunk tree once, keeping the stream headers, the place of the movie data
 * and the index; the read methods then look up chunks through the index when UseIndex allows it,
 * else by walking the movie data header by header. Video, audio and mixed reading have their own
 * positions, but share the frame and audio counters from which time stamps are made. SeekVideo
 * resets these positions and counters together, and works only with an index. The per-file state
 * exists only between Open and Close.
 */
#include "media/AVIDec.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "common/LittleEndian.h"
#include "platform/Trace.h"

namespace {

// Chunk ids as 32-bit numbers, in the form LittleEndian::U32 gives for the four bytes in the file,
// so that an id is compared in one step.
constexpr uint32_t kRIFF = LittleEndian::FourCC("RIFF");
constexpr uint32_t kLIST = LittleEndian::FourCC("LIST");
constexpr uint32_t kAVI = LittleEndian::FourCC("AVI ");
constexpr uint32_t kAVIX = LittleEndian::FourCC("AVIX");
constexpr uint32_t kMovi = LittleEndian::FourCC("movi");
constexpr uint32_t kAvih = LittleEndian::FourCC("avih");
constexpr uint32_t kStrh = LittleEndian::FourCC("strh");
constexpr uint32_t kStrf = LittleEndian::FourCC("strf");
constexpr uint32_t kStrd = LittleEndian::FourCC("strd");
constexpr uint32_t kDmlh = LittleEndian::FourCC("dmlh");
constexpr uint32_t kIdx1 = LittleEndian::FourCC("idx1");
constexpr uint32_t kVids = LittleEndian::FourCC("vids");
constexpr uint32_t kAuds = LittleEndian::FourCC("auds");
constexpr uint32_t kH264 = LittleEndian::FourCC("H264");
constexpr uint32_t kMJPG = LittleEndian::FourCC("MJPG");
constexpr uint32_t k00db = LittleEndian::FourCC("00db");
constexpr uint32_t k00dc = LittleEndian::FourCC("00dc");
constexpr uint32_t k01wb = LittleEndian::FourCC("01wb");
// Marks a user block behind an audio chunk: this id, a 16-bit length, then the data. The audio
// chunk's own size does not include it.
constexpr uint32_t kUSR1 = LittleEndian::FourCC("USR1");

// Bounds the recursion of WalkChunk: a list nested this deep is passed over, not entered.
constexpr int kMaxListDepth = 32;
// A "strd" chunk of another size is ignored.
constexpr uint32_t kStrdSize = 136;
// ReadUserBlocks notes at most this many blocks.
constexpr uint32_t kMaxUserBlocks = 65536;
// Picture sizes above this are not trusted for the reader's own buffers,
// and no chunk of any stream larger than this is read.
constexpr uint64_t kMaxPictureBytes = 64ull << 20;
// The index is read in blocks of this size as it is parsed.
constexpr uint32_t kIndexBlock = 64u << 10;
// A run of this many entries (one sector) of no stream ends the index.
constexpr uint32_t kForeignRunEnd = 32;
// The walk without an index reads the movie data in blocks of this size.
constexpr uint32_t kWalkBlock = 64u << 10;
// Block reads of the walk start on multiples of this, and the end of the movie data is recognised
// by a zero run of this length.
constexpr uint64_t kSector = 512;

// Both ids count as video of stream 0; the code treats them alike.
bool IsVideoId(uint32_t id) { return id == k00db || id == k00dc; }

}  // namespace

// A null m_state means "no file open", which the public methods test first. Resetting the pointer
// therefore drops the headers, index and positions together.
struct AVIDec::State {
    uint32_t formType = 0;
    // Type of the stream header met last. A "strf" chunk does not say which stream it belongs to,
    // so it is read by this value and must follow its "strh".
    uint32_t lastStreamType = 0;

    // Header chunks are kept as raw little-endian bytes and decoded by the accessors below. They
    // stay zero when the chunk is missing, so a file without "avih" has a frame total of 0.
    uint8_t avih[56] = {};
    uint8_t videoStrh[48] = {};
    uint8_t audioStrh[48] = {};
    uint8_t bitmap[40] = {};
    bool haveVids = false;
    bool haveAuds = false;
    MediaWaveFormat wave;
    uint32_t dmlhFrames = 0;

    struct Range {
        uint64_t offset;  // first byte after the "movi" list type
        uint64_t size;    // list size - 4, cut at the end of the file
    };
    // In the order the walk met them. WalkMovie takes the first range that ends behind its
    // position, so this order decides the order of delivery. Index offsets refer to the first
    // range alone.
    std::vector<Range> ranges;

    MediaVideoFormat videoFormat;
    MediaAudioFormat audioFormat;

    // Says that an "idx1" chunk was met, not that it had entries; GetIndex tests for both.
    bool haveIndex = false;
    std::vector<AviIndexEntry> index;
    uint64_t indexFileOffset = 0;
    uint32_t indexBytes = 0;

    bool haveStrd = false;
    uint8_t strd[kStrdSize] = {};

    int64_t fileLength = 0;

    // The last block read by the walk without an index.
    std::vector<uint8_t> walkBlock;
    uint64_t walkBlockPos = 0;

    // File offsets where the walk without an index goes on, one for each way of reading, so that
    // reading audio does not move the video.
    uint64_t videoPos = 0;
    uint64_t audioPos = 0;
    uint64_t anyPos = 0;
    // The same three places as entry numbers, used when chunks are found by the index.
    uint32_t videoCursor = 0;
    uint32_t audioCursor = 0;
    uint32_t anyCursor = 0;

    // Number of the next frame. Skipped and oversized frames count too, so that numbers and times
    // keep to the file.
    uint32_t frameIndex = 0;
    uint32_t audioCount = 0;
    // Frames added to the time stamps after a seek to bring picture and sound to the same second;
    // SeekVideo sets it.
    uint32_t dummyFrames = 0;
    uint64_t audioBytes = 0;

    uint32_t MicrosPerFrame() const { return LittleEndian::U32(avih); }
    uint32_t TotalFrames() const { return LittleEndian::U32(avih + 16); }
    uint32_t VideoScale() const { return LittleEndian::U32(videoStrh + 20); }
    uint32_t VideoRate() const { return LittleEndian::U32(videoStrh + 24); }
    // An index offset counts from the "movi" type itself, four bytes before this position. So a
    // chunk header lies at MoviStart + offset - 4 and its data at MoviStart + offset + 4: with
    // MoviStart 2048, offset 4 means a header at 2048 and data at 2056.
    uint64_t MoviStart() const { return ranges.empty() ? 0 : ranges[0].offset; }
    uint64_t MoviEnd() const { return ranges.empty() ? 0 : ranges[0].offset + ranges[0].size; }
};

// A chunk found by one of the searches.
struct AVIDec::Found {
    uint32_t id = 0;
    uint64_t dataPos = 0;
    // As the file states it; BoundedSize cuts it to what can really be there.
    uint32_t size = 0;
    uint32_t flags = 0;
    bool empty = false;    // an index entry that points past the movie data
    uint64_t listEnd = 0;  // file offset of the end of the list holding the chunk
};

AVIDec::AVIDec(FileIOInstance* file) : m_file(file) {}

AVIDec::~AVIDec() { Close(); }

// Seeks before each read, so callers need not care where another reader left the file. The count
// is cut at the end of the file: in a file of 100 bytes, 20 bytes at 90 become 10. A failed seek
// or a position past the end gives 0, so callers compare the result with what they need. Needs
// m_state.
int64_t AVIDec::ReadAt(uint64_t pos, void* buffer, uint32_t count)
{
    State& s = *m_state;
    if (count == 0 || s.fileLength <= 0 || pos >= uint64_t(s.fileLength)) return 0;
    uint64_t left = uint64_t(s.fileLength) - pos;
    if (count > left) count = uint32_t(left);
    if (m_file->Seek(int64_t(pos), SEEK_SET) != int64_t(pos)) return 0;
    return m_file->Read(buffer, count);
}

// Gives 0 on success and -1 on failure, and a failure leaves no state behind. With parse off only
// the RIFF signature is checked: no headers, ranges or index are read.
int AVIDec::Open(const char* path, bool parse)
{
    if (m_state) Close();
    if (!m_file || !path) return -1;
    // Made before the file is opened because ReadAt works from the length kept in it.
    m_state.reset(new (std::nothrow) State);
    if (!m_state) return -1;
    State& s = *m_state;

    if (!m_file->Open(path, "rb")) {
        std::fprintf(stderr, "open %s: %s\n", path, std::strerror(errno));
        m_state.reset();
        return -1;
    }
    // A negative length becomes 0, which makes ReadAt return nothing, so the signature check below
    // fails.
    s.fileLength = m_file->Tell(2);
    if (s.fileLength < 0) s.fileLength = 0;

    uint8_t head[12];
    // The twelve bytes are the RIFF id, a size that is not checked here, and the form type.
    if (ReadAt(0, head, 12) != 12 || LittleEndian::U32(head) != kRIFF ||
        (LittleEndian::U32(head + 8) != kAVI && LittleEndian::U32(head + 8) != kAVIX)) {
        m_file->Close();
        m_state.reset();
        return -1;
    }
    s.formType = LittleEndian::U32(head + 8);
    if (!parse) return 0;

    WalkChunk(0, uint64_t(s.fileLength), 0);

    if (s.TotalFrames() == 0 || s.index.empty())
        VTRACE("AVIDec::avi_open_read - totoal frame == %d index count %d \n", int(s.TotalFrames()),
               int(s.index.size()));
    // Without movie data there is nothing to read, so this fails the open. A missing index does
    // not, since WalkMovie can do without one.
    if (s.ranges.empty()) {
        VTRACE("AVIDec::avi_open_read - no movi chunk");
        m_file->Close();
        m_state.reset();
        return -1;
    }
    s.videoPos = s.audioPos = s.anyPos = s.MoviStart();
    s.videoCursor = s.audioCursor = s.anyCursor = 0;
    // Comes after the walk, as it combines "strh" and "strf" fields that arrive in separate
    // chunks.
    SetFormats();
    return 0;
}

// Handles the chunk at offset and, for a list, its children. The result is the chunk's length with
// its 8-byte header, by which the parent steps on; 0 means no readable header and -1 an empty
// chunk of unknown id, and both end the parent's loop.
int64_t AVIDec::WalkChunk(uint64_t offset, uint64_t limit, int depth)
{
    State& s = *m_state;
    uint8_t h[12];
    if (offset + 8 > limit || ReadAt(offset, h, 8) != 8) return 0;
    uint32_t id = LittleEndian::U32(h);
    uint32_t size = LittleEndian::U32(h + 4);
    uint64_t covered = uint64_t(size) + 8;

    if (id == kRIFF || id == kLIST) {
        if (size < 4) return int64_t(covered);  // too short for its list type
        if (ReadAt(offset + 8, h + 8, 4) != 4) return 0;
        uint32_t type = LittleEndian::U32(h + 8);
        if (id == kRIFF) s.formType = type;
        // The movie data is not entered here; only its place is noted, so opening does not depend
        // on the number of frames.
        if (type == kMovi) {
            uint64_t start = offset + 12;
            uint64_t length = uint64_t(size) - 4;
            uint64_t fileEnd = uint64_t(s.fileLength);
            // A recording that was cut off may state more than the file holds. In a file of 1000
            // bytes, a list at 500 of size 900 starts its data at 512, and its length of 896 is
            // cut to 488.
            if (start > fileEnd) start = fileEnd;
            if (length > fileEnd - start) length = fileEnd - start;
            s.ranges.push_back({start, length});
            return int64_t(covered);
        }
        // Tested after the "movi" case, so movie data at the greatest depth is still found.
        if (depth >= kMaxListDepth) return int64_t(covered);
        // Eight bytes short of the list's true end, which is offset + size + 8. A child starting
        // in those last eight bytes could hold no data, so the loop need not look there.
        uint64_t listEnd = offset + size;
        if (listEnd > limit) listEnd = limit;
        // A child reaches no further than this list: one whose size claims
        // more is cut at this list's end, as this list is cut at its own
        // parent's. So no bytes are walked twice, however the sizes lie.
        const uint64_t childLimit = std::min(offset + covered, limit);
        // The first child follows the id, the size and the list type, four bytes each.
        uint64_t next = offset + 12;
        while (next < listEnd) {
            int64_t n = WalkChunk(next, childLimit, depth + 1);
            if (n <= 0) break;
            next += uint64_t(n);
        }
        return int64_t(covered);
    }

    // Copies at most the wanted bytes and zeroes the rest, so a short chunk or a failed read
    // leaves zeros rather than values of an earlier chunk.
    auto readInto = [&](void* dst, uint32_t want) {
        uint32_t n = size < want ? size : want;
        std::memset(dst, 0, want);
        ReadAt(offset + 8, dst, n);
    };

    if (id == kAvih) {
        readInto(s.avih, sizeof(s.avih));
    } else if (id == kStrh) {
        // Read into a local copy first, since the type in it decides where it goes. A stream of
        // another type changes neither stored header but still sets lastStreamType, so that its
        // "strf" is not taken for sound or picture.
        uint8_t strh[48];
        readInto(strh, sizeof(strh));
        s.lastStreamType = LittleEndian::U32(strh);
        if (s.lastStreamType == kVids) {
            std::memcpy(s.videoStrh, strh, sizeof(strh));
            s.haveVids = true;
        } else if (s.lastStreamType == kAuds) {
            std::memcpy(s.audioStrh, strh, sizeof(strh));
            s.haveAuds = true;
        }
    } else if (id == kStrf) {
        if (s.lastStreamType == kAuds) {
            // The 16 leading bytes common to wave format headers; extra codec bytes behind them
            // are not read.
            uint8_t w[16];
            readInto(w, sizeof(w));
            s.wave.formatTag = LittleEndian::U16(w);
            s.wave.channels = LittleEndian::U16(w + 2);
            s.wave.samplesPerSec = LittleEndian::U32(w + 4);
            s.wave.avgBytesPerSec = LittleEndian::U32(w + 8);
            s.wave.blockAlign = LittleEndian::U16(w + 12);
            s.wave.bitsPerSample = LittleEndian::U16(w + 14);
        } else if (s.lastStreamType == kVids) {
            // Holds a BITMAPINFOHEADER, from which SetFormats takes width, height and bit count.
            readInto(s.bitmap, sizeof(s.bitmap));
        }
    } else if (id == kStrd) {
        // The flag is set only when the full block was read, so GetStreamData does not hand out a
        // partly filled one.
        if (size == kStrdSize) s.haveStrd = ReadAt(offset + 8, s.strd, kStrdSize) == kStrdSize;
    } else if (id == kDmlh) {
        uint8_t d[4];
        readInto(d, sizeof(d));
        s.dmlhFrames = LittleEndian::U32(d);
    } else if (id == kIdx1) {
        ReadIndex(offset + 8, size);
    } else if (size == 0) {
        // Typically zero filling: stepping on by 8 bytes at a time would lead nowhere, so the
        // parent list is ended instead.
        return -1;
    }
    return int64_t(covered);
}

void AVIDec::ReadIndex(uint64_t dataPos, uint32_t size)
{
    // The size field is not trusted: the entries are read block by block as
    // far as the file goes, and a sector's worth of entries of no stream
    // (the zeros or stale bytes behind a card recording's index) ends them.
    State& s = *m_state;
    uint64_t present = dataPos < uint64_t(s.fileLength) ? uint64_t(s.fileLength) - dataPos : 0;
    // Cut to whole 16-byte entries: 100 bytes present give 96, that is 6 entries.
    uint64_t bytes = std::min<uint64_t>(size, present) / 16 * 16;
    // If a file has several index chunks, the last one met replaces those before it.
    s.index.clear();
    std::vector<uint8_t> block(size_t(std::min<uint64_t>(bytes, kIndexBlock)));
    uint32_t foreignRun = 0;
    uint64_t got = 0;
    bool ended = false;
    while (got < bytes && !ended) {
        uint32_t want = uint32_t(std::min<uint64_t>(bytes - got, kIndexBlock));
        int64_t n = ReadAt(dataPos + got, block.data(), want);
        // Less than one entry read means the data is at its end. After a longer short read, got
        // moves by whole entries only, so a split entry is read again in full.
        if (n < 16) break;
        uint32_t entries = uint32_t(n) / 16;
        for (uint32_t i = 0; i < entries; ++i) {
            const uint8_t* e = block.data() + size_t(i) * 16;
            AviIndexEntry entry{LittleEndian::U32(e), LittleEndian::U32(e + 4), LittleEndian::U32(e + 8),
                                LittleEndian::U32(e + 12)};
            // Foreign entries are stored as well, and stay if their run is shorter than the limit.
            s.index.push_back(entry);
            if (IsVideoId(entry.id) || entry.id == k01wb) {
                foreignRun = 0;
            } else if (++foreignRun == kForeignRunEnd) {
                // Takes back the whole run, which was stored while it was being counted: 100 good
                // entries followed by 32 of zeros grow the index to 132 and leave it at 100.
                s.index.resize(s.index.size() - kForeignRunEnd);
                ended = true;
                break;
            }
        }
        got += uint64_t(entries) * 16;
    }
    s.haveIndex = true;
    s.indexFileOffset = dataPos;
    s.indexBytes = size;
}

// The bytes of a chunk that lie inside both its list and the file; 0 if it starts behind them. A
// size of 5000 at 9000 with the end at 10000 gives 1000. Buffers are sized by this result, so a
// wrong size field cannot demand more than the file holds.
uint32_t AVIDec::BoundedSize(const Found& f) const
{
    const State& s = *m_state;
    uint64_t end = std::min<uint64_t>(f.listEnd, uint64_t(s.fileLength));
    if (f.dataPos >= end) return 0;
    return uint32_t(std::min<uint64_t>(f.size, end - f.dataPos));
}

// Turns the raw headers into the formats handed out. What is not recognised keeps the "none" or
// "unknown" code, and the file still opens.
void AVIDec::SetFormats()
{
    State& s = *m_state;
    s.audioFormat = MediaAudioFormat{};
    if (s.haveAuds) {
        uint32_t code = MEDIA_AUDIO_NONE;
        uint16_t tag = s.wave.formatTag;
        uint16_t bits = s.wave.bitsPerSample;
        if (tag == 1 || tag == 2) {
            code = bits == 8 ? MEDIA_AUDIO_8BIT_MONO : bits == 16 ? MEDIA_AUDIO_16BIT_MONO : MEDIA_AUDIO_NONE;
        } else if (tag == WAVE_FORMAT_IMA_ADPCM_TAG) {
            // With this tag 4 bits select the 8-bit code and 8 bits the 16-bit code.
            code = bits == 4 ? MEDIA_AUDIO_8BIT_MONO : bits == 8 ? MEDIA_AUDIO_16BIT_MONO : MEDIA_AUDIO_NONE;
        }
        // Relies on each stereo code being its mono code plus one; the enumeration must keep that
        // order.
        if (code != MEDIA_AUDIO_NONE && s.wave.channels > 1) code += 1;
        s.audioFormat.format = code;
        s.audioFormat.sampleRate = s.wave.samplesPerSec;
    }

    s.videoFormat = MediaVideoFormat{};
    if (s.haveVids) {
        // The handler id is the second field of "strh". When it is zero the picture is
        // uncompressed and the bit count alone tells the format.
        uint32_t handler = LittleEndian::U32(s.videoStrh + 4);
        uint16_t bitCount = LittleEndian::U16(s.bitmap + 14);
        uint32_t code = MEDIA_VIDEO_UNKNOWN;
        if (handler == kH264)
            code = MEDIA_VIDEO_H264;
        else if (handler == kMJPG)
            code = MEDIA_VIDEO_MJPEG;
        else if (handler == 0)
            code = bitCount == 15 ? MEDIA_VIDEO_RGB15 : bitCount == 24 ? MEDIA_VIDEO_RGB24 : MEDIA_VIDEO_UNKNOWN;
        if (code != MEDIA_VIDEO_UNKNOWN) {
            int32_t w = int32_t(LittleEndian::U32(s.bitmap + 4));
            int32_t h = int32_t(LittleEndian::U32(s.bitmap + 8));
            s.videoFormat.format = code;
            // Bitmap headers use a negative height for rows stored from the top, so the magnitude
            // is taken. The 64-bit step keeps the negation defined even for the smallest 32-bit
            // value.
            s.videoFormat.width = w < 0 ? uint32_t(-int64_t(w)) : uint32_t(w);
            s.videoFormat.height = h < 0 ? uint32_t(-int64_t(h)) : uint32_t(h);
            // Multiplied in 64 bits before the division: a width of 640 at 24 bits gives 1920
            // bytes.
            s.videoFormat.bytesPerRow = uint32_t(uint64_t(s.videoFormat.width) * MediaVideoBitsPerPixel(code) / 8);
        }
    }
}

bool AVIDec::IsOpen() { return m_state != nullptr; }

// May be called repeatedly; Open calls it for a file still open, and the destructor does too.
// Pointers from the format, index and stream data getters end with the state.
void AVIDec::Close()
{
    if (!m_state) return;
    m_state.reset();
    if (m_file) m_file->Close();
}

const MediaVideoFormat* AVIDec::GetVideoFormat() { return m_state ? &m_state->videoFormat : nullptr; }

// Null also when the file has sound in a format without a code; GetWaveFormat still gives the
// header fields then.
const MediaAudioFormat* AVIDec::GetAudioFormat()
{
    if (!m_state || m_state->audioFormat.format == MEDIA_AUDIO_NONE) return nullptr;
    return &m_state->audioFormat;
}

const MediaWaveFormat* AVIDec::GetWaveFormat() { return m_state ? &m_state->wave : nullptr; }

// An index is not enough: with a frame total of 0 the movie data is walked even if an index was
// read. The result does not change while a file is open, so a reader stays with either its cursor
// or its position. Needs m_state.
bool AVIDec::UseIndex() const { return m_state->haveIndex && m_state->TotalFrames() != 0; }

// Whole frames only: a rate of 30000 with a scale of 1001 gives 29. The result is 0 for a zero
// scale or a rate below the scale, so a caller that divides by it must test it first.
uint32_t AVIDec::FramesPerSecond() const
{
    uint32_t scale = m_state->VideoScale();
    return scale ? m_state->VideoRate() / scale : 0;
}

// Length of the user block starting at dataEnd with its 6-byte head, or 0 if none is there: 20
// bytes of data give 26. A length outside the permitted range counts as no block.
uint64_t AVIDec::UserBlockSpan(uint64_t dataEnd)
{
    uint8_t b[6];
    if (ReadAt(dataEnd, b, 6) != 6 || LittleEndian::U32(b) != kUSR1) return 0;
    uint16_t length = LittleEndian::U16(b + 4);
    if (length == 0 || length > MEDIA_USER_BLOCK_MAX_DATA) return 0;
    return 6u + length;
}

// Gives a pointer to count bytes at pos, or null when the file ends before them. The pointer holds
// until the next call, which may refill the block. The count must be small against kWalkBlock,
// since the block may start up to 511 bytes before pos; the callers ask for 1 or 8.
const uint8_t* AVIDec::WalkBytes(uint64_t pos, uint32_t count)
{
    State& s = *m_state;
    if (pos < s.walkBlockPos || pos + count > s.walkBlockPos + s.walkBlock.size()) {
        // Blocks start on sectors, so that a card window reads them whole.
        uint64_t start = pos / kSector * kSector;
        s.walkBlock.resize(kWalkBlock);
        int64_t n = ReadAt(start, s.walkBlock.data(), kWalkBlock);
        // Cut to what was really read, so the size of the vector also tells how far the bytes are
        // valid.
        s.walkBlock.resize(n > 0 ? size_t(n) : 0);
        s.walkBlockPos = start;
        if (pos + count > s.walkBlockPos + s.walkBlock.size()) return nullptr;
    }
    return s.walkBlock.data() + (pos - s.walkBlockPos);
}

// Position of the first byte that is not zero, or end if there is none before it. If the file
// cannot be read further, the place reached so far is returned.
uint64_t AVIDec::ZeroRunEnd(uint64_t pos, uint64_t end)
{
    State& s = *m_state;
    while (pos < end) {
        const uint8_t* p = WalkBytes(pos, 1);
        if (!p) return pos;
        // Looks only as far as the loaded block reaches; if all of that is zero, the loop loads
        // the next block and goes on.
        uint64_t avail = std::min<uint64_t>(s.walkBlockPos + s.walkBlock.size(), end) - pos;
        uint64_t i = 0;
        while (i < avail && p[i] == 0) ++i;
        pos += i;
        if (i < avail) return pos;
    }
    return end;
}

// Finds the next chunk from *position with one of three ids; a caller with fewer ids repeats one.
// On success *position lies behind the chunk, so the next call goes on there. Gives -1 when the
// ranges are used up or the file cannot be read.
int AVIDec::WalkMovie(uint32_t id1, uint32_t id2, uint32_t id3, uint64_t* position, Found* found)
{
    State& s = *m_state;
    uint64_t pos = *position;
    for (;;) {
        const State::Range* range = nullptr;
        for (const State::Range& r : s.ranges) {
            if (pos < r.offset + r.size) {
                range = &r;
                break;
            }
        }
        if (!range) {
            *position = pos;
            return -1;
        }
        // Jumps over whatever lies between two movie lists, and over the start of the file.
        if (pos < range->offset) pos = range->offset;
        uint64_t end = range->offset + range->size;
        // No room for a chunk header: moving to the end of this range makes the search above pick
        // the next one.
        if (pos + 8 > end) {
            pos = end;
            continue;
        }
        const uint8_t* h = WalkBytes(pos, 8);
        if (!h) {
            *position = pos;
            return -1;
        }
        // Both values are taken out now, because ZeroRunEnd may refill the block that h points
        // into.
        uint32_t id = LittleEndian::U32(h);
        uint32_t size = LittleEndian::U32(h + 4);
        if (id == 0 && size == 0) {
            // Padding between chunks, passed over in one step to where
            // 8-byte steps would land. A whole zero sector is no padding:
            // the movie data of this range ends there.
            uint64_t sector = (pos + kSector - 1) / kSector * kSector;
            // The test reaches to the end of the first full sector at or after pos. From 1000 that
            // is the sector at 1024, so the zeros must last to 1536 to end the range; a non-zero
            // byte at 1104 sets pos to 1104 instead. At least 8 zero bytes were just seen, so pos
            // moves on in both cases.
            uint64_t sectorEnd = std::min(sector + kSector, end);
            uint64_t zeroEnd = ZeroRunEnd(pos, sectorEnd);
            if (zeroEnd >= sectorEnd)
                pos = end;
            else
                pos += (zeroEnd - pos) / 8 * 8;
            continue;
        }
        uint64_t next = pos + 8 + size;
        // The user block is not part of the chunk's size; without this step its bytes would be
        // taken for the next chunk header.
        if (id == k01wb) next += UserBlockSpan(next);
        if (id == id1 || id == id2 || id == id3) {
            *position = next;
            found->id = id;
            found->dataPos = pos + 8;
            found->size = size;
            found->flags = 0;
            found->empty = false;
            found->listEnd = end;
            return 0;
        }
        pos = next;
    }
}

// The way to a chunk for the video readers: through the index with *cursor, or by the walk with
// *position. Only the one in use moves, and it ends up behind the chunk found.
int AVIDec::FindChunk(uint32_t id1, uint32_t id2, uint32_t id3, uint64_t* position, uint32_t* cursor, Found* found)
{
    State& s = *m_state;
    if (!UseIndex()) return WalkMovie(id1, id2, id3, position, found);
    uint32_t count = uint32_t(s.index.size());
    for (uint32_t i = *cursor; i < count; ++i) {
        const AviIndexEntry& e = s.index[i];
        if (e.id != id1 && e.id != id2 && e.id != id3) continue;
        *cursor = i + 1;
        found->id = e.id;
        found->flags = e.flags;
        if (uint64_t(e.offset) + e.size > s.MoviEnd()) {
            // Delivered once as an empty chunk; the cursor moves on so that
            // the stream still ends at the end of the index.
            found->empty = true;
            found->dataPos = 0;
            found->size = 0;
            return 0;
        }
        found->empty = false;
        // The offset points at the chunk header counted from the "movi" type, hence plus 8 for the
        // header and minus 4 for the type.
        found->dataPos = s.MoviStart() + e.offset + 4;
        found->size = e.size;
        found->listEnd = s.MoviEnd();
        return 0;
    }
    *cursor = count;
    return -1;
}

// Finds the first slice behind a four-byte start code and gives 5 for an IDR slice, 1 for a plain
// one and 0 if there is none. Other units, such as the parameter sets before a key frame, are
// passed over: 0x67 is type 7 and skipped, 0x65 gives 5, 0x41 gives 1.
int AVIDec::H264SliceType(const uint8_t* data, uint32_t size)
{
    if (!data) return 0;
    for (uint32_t i = 0; uint64_t(i) + 5 <= size; ++i) {
        if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 0 || data[i + 3] != 1) continue;
        uint8_t nal = data[i + 4];
        // The top bit must be zero in a valid unit header, so these bytes are not a real unit.
        if (nal & 0x80) continue;
        uint8_t type = nal & 0x1F;
        if (type == 1) return 1;
        // An IDR picture is a reference picture, so its two reference bits cannot both be zero.
        if (type == 5 && (nal & 0x60) != 0) return 5;
    }
    return 0;
}

// Shared by the two public readers. A given frame has a fixed buffer, and frames too large for it
// are passed over; a frame in *out is made or grown as needed. Gives null at the end of the stream
// or when no frame can be made.
MediaVideoFrame* AVIDec::ReadFrame(MediaVideoFrame** out, MediaVideoFrame* given, uint32_t skip, bool allocate)
{
    if (!m_state) return nullptr;
    State& s = *m_state;
    // Without a frame total in the header, only the first frame is delivered.
    if (s.TotalFrames() == 0 && s.frameIndex > 0) return nullptr;
    Found f;
    for (uint32_t i = 0; i < skip; ++i) {
        // Skipped frames are found but not read, and still counted, so the time of the next frame
        // stays right.
        if (FindChunk(k00db, k00dc, k00db, &s.videoPos, &s.videoCursor, &f) < 0) return nullptr;
        s.frameIndex++;
    }
    for (;;) {
        if (FindChunk(k00db, k00dc, k00db, &s.videoPos, &s.videoCursor, &f) < 0) return nullptr;
        // An index entry marked empty gives 0 here. It is still delivered, as a frame without
        // data, which keeps the numbering in step with the index.
        uint32_t size = BoundedSize(f);
        if (size > kMaxPictureBytes) {
            VTRACE("AVIDec::ReadVideoFrame - frame %u of %u bytes exceeds the buffer of %u bytes, skipped \n",
                   s.frameIndex, size, uint32_t(kMaxPictureBytes));
            s.frameIndex++;
            if (s.TotalFrames() == 0) return nullptr;
            continue;
        }

        MediaVideoFrame* frame = given;
        if (!frame && out && *out) {
            frame = *out;
            // A frame of the reader grows with the chunks.
            if (allocate && size > frame->capacity) MediaVideoFrameReserve(frame, size);
        }
        if (frame) {
            // Tested again after the attempt to grow, so a frame whose buffer is still too small
            // is passed over instead of overrun.
            if (size > frame->capacity) {
                VTRACE("AVIDec::ReadVideoFrame - frame %u of %u bytes exceeds the buffer of %u bytes, skipped \n",
                       s.frameIndex, size, frame->capacity);
                s.frameIndex++;
                if (s.TotalFrames() == 0) return nullptr;
                continue;
            }
        } else {
            if (!allocate || !out) return nullptr;
            frame = MediaVideoFrameAlloc(&s.videoFormat, size);
            if (!frame) return nullptr;
            *out = frame;
        }

        frame->format = s.videoFormat.format;
        frame->width = s.videoFormat.width;
        frame->height = s.videoFormat.height;
        frame->bytesPerRow = s.videoFormat.bytesPerRow;
        int64_t got = size ? ReadAt(f.dataPos, frame->data, size) : 0;
        // What was really read, which may be less than the chunk's size.
        frame->dataSize = got > 0 ? uint32_t(got) : 0;
        frame->frameIndex = s.frameIndex;
        // For H.264 the key frame flag comes from the data itself, whatever the index says; the
        // walk has no flags at all. Other formats pass on the index flags, or 0 after a walk.
        if (s.videoFormat.format == MEDIA_VIDEO_H264) {
            if (H264SliceType(frame->data, frame->dataSize) == 5)
                frame->indexFlags = f.flags | MEDIA_FRAME_KEYFRAME;
            else
                frame->indexFlags = f.flags & ~MEDIA_FRAME_KEYFRAME;
        } else {
            frame->indexFlags = f.flags;
        }
        // In nanoseconds: at 40000 microseconds per frame, frame 50 without dummy frames is at
        // 2,000,000,000. The first factor is 64 bits wide, so the product is not cut to 32.
        frame->time = (uint64_t(s.dummyFrames) + s.frameIndex) * s.MicrosPerFrame() * 1000ull;
        s.frameIndex++;
        return frame;
    }
}

MediaVideoFrame* AVIDec::ReadVideoFrame(MediaVideoFrame* frame, uint32_t skip)
{
    if (!frame || !frame->data) return nullptr;
    return ReadFrame(nullptr, frame, skip, false);
}

MediaVideoFrame* AVIDec::ReadVideoFrameAlloc(MediaVideoFrame** frame, uint32_t skip)
{
    if (!frame) return nullptr;
    return ReadFrame(frame, nullptr, skip, true);
}

// Gives -1 if the stream ends on the way; the frames passed until then remain counted.
int AVIDec::SkipVideoFrames(uint32_t n)
{
    if (!m_state) return -1;
    State& s = *m_state;
    if (s.TotalFrames() == 0 && s.frameIndex > 0) return -1;
    Found f;
    for (uint32_t i = 0; i < n; ++i) {
        if (FindChunk(k00db, k00dc, k00db, &s.videoPos, &s.videoCursor, &f) < 0) return -1;
        s.frameIndex++;
    }
    return 0;
}

MediaVideoFrame* AVIDec::ReadNextVideoFrame(MediaVideoFrame** frame) { return ReadVideoFrameAlloc(frame, 0); }

// Takes the next audio entry and leaves the cursor behind it, or at the end of the index if there
// is none. Used for reading and for skipping, so both move alike.
bool AVIDec::TakeAudioIndexEntry(uint32_t* taken)
{
    State& s = *m_state;
    const uint32_t count = uint32_t(s.index.size());
    // With one audio chunk behind each second of pictures, the next one lies a second's frames
    // ahead: at 25 frames per second and cursor 0, entry 25 is tried first. If that is no audio
    // entry, the search goes one by one from the cursor.
    const uint64_t ahead = uint64_t(s.audioCursor) + FramesPerSecond();
    uint32_t at = count;
    if (ahead < count && s.index[ahead].id == k01wb) {
        at = uint32_t(ahead);
    } else {
        for (uint32_t i = s.audioCursor; i < count; ++i) {
            if (s.index[i].id == k01wb) {
                at = i;
                break;
            }
        }
    }
    if (at >= count) {
        s.audioCursor = count;
        return false;
    }
    s.audioCursor = at + 1;
    *taken = at;
    return true;
}

// Shared by the two public readers, with given and out used as in ReadFrame. A user block behind
// the chunk is delivered in the same buffer, after the sound.
MediaAudioChunk* AVIDec::ReadAudio(MediaAudioChunk** out, MediaAudioChunk* given, bool allocate)
{
    if (!m_state) return nullptr;
    State& s = *m_state;
    if (s.TotalFrames() == 0) return nullptr;
    for (;;) {
        Found f;
        if (UseIndex()) {
            uint32_t taken = 0;
            if (!TakeAudioIndexEntry(&taken)) return nullptr;
            f.id = k01wb;
            f.dataPos = s.MoviStart() + s.index[taken].offset + 4;
            f.size = s.index[taken].size;
            f.listEnd = s.MoviEnd();
        } else if (WalkMovie(k01wb, k01wb, k01wb, &s.audioPos, &f) < 0) {
            return nullptr;
        }

        uint32_t size = BoundedSize(f);
        if (size > kMaxPictureBytes) {
            VTRACE("AVIDec::ReadAudioChunk - chunk %u of %u bytes exceeds the buffer of %u bytes, skipped \n",
                   s.audioCount, size, uint32_t(kMaxPictureBytes));
            s.audioCount++;
            continue;
        }
        uint8_t ub[6];
        uint32_t ubLength = 0;
        // The block is looked for behind the stated size, not the bounded one, as that is where
        // the recording puts it.
        if (ReadAt(f.dataPos + f.size, ub, 6) == 6 && LittleEndian::U32(ub) == kUSR1) {
            uint16_t n = LittleEndian::U16(ub + 4);
            if (n >= 1 && n <= MEDIA_USER_BLOCK_MAX_DATA) ubLength = n;
        }
        uint64_t need = uint64_t(size) + (ubLength ? MEDIA_USER_BLOCK_HEADER + ubLength : 0);

        MediaAudioChunk* chunk = given;
        if (chunk) {
            // The sound and its user block must fit together; otherwise the chunk is passed over
            // but counted, so later chunks keep their time.
            if (need > chunk->capacity) {
                VTRACE("AVIDec::ReadAudioChunk - chunk %u of %u bytes exceeds the buffer of %u bytes, skipped \n",
                       s.audioCount, size, chunk->capacity);
                s.audioCount++;
                continue;
            }
        } else {
            if (!out || !allocate) return nullptr;
            chunk = *out;
            if (!chunk || need > chunk->capacity) {
                MediaAudioChunk* fresh = MediaAudioChunkAlloc(&s.audioFormat, size);
                if (!fresh) return nullptr;
                // The list index and codec tag are carried over to the larger chunk. The old one
                // is freed, so a caller must go on with *out and drop other pointers to it. If the
                // allocation fails, *out is left as it was.
                if (chunk) {
                    fresh->listIndex = chunk->listIndex;
                    fresh->codecTag = chunk->codecTag;
                    MediaAudioChunkFree(chunk);
                }
                chunk = fresh;
                *out = chunk;
            }
        }

        chunk->format = s.audioFormat.format;
        chunk->sampleRate = s.audioFormat.sampleRate;
        int64_t got = size ? ReadAt(f.dataPos, chunk->data, size) : 0;
        chunk->dataSize = got > 0 ? uint32_t(got) : 0;
        // Each audio chunk counts as one second, in nanoseconds: chunk 3 is at 3,000,000,000.
        chunk->time = uint64_t(s.audioCount) * 1000000000ull;
        s.audioBytes += chunk->dataSize;
        chunk->userBlock = nullptr;
        chunk->userBlockLength = 0;
        if (ubLength) {
            // Directly behind the bytes really read. The user block is a pointer into this buffer,
            // so it lives only as long as the chunk and its contents.
            uint8_t* block = chunk->data + chunk->dataSize;
            // Three 32-bit fields go before the data: the number of the audio chunk, the size of
            // this header and the length of the data.
            LittleEndian::PutU32(block, s.audioCount);
            LittleEndian::PutU32(block + 4, MEDIA_USER_BLOCK_HEADER);
            LittleEndian::PutU32(block + 8, ubLength);
            int64_t n = ReadAt(f.dataPos + f.size + 6, block + MEDIA_USER_BLOCK_HEADER, ubLength);
            // A short read is filled with zeros, so the stated length holds and no bytes of an
            // earlier chunk show.
            if (n < int64_t(ubLength))
                std::memset(block + MEDIA_USER_BLOCK_HEADER + (n > 0 ? n : 0), 0, ubLength - (n > 0 ? n : 0));
            chunk->userBlock = block;
            // Includes the header, unlike the length field written inside it.
            chunk->userBlockLength = ubLength + MEDIA_USER_BLOCK_HEADER;
        }
        s.audioCount++;
        return chunk;
    }
}

MediaAudioChunk* AVIDec::ReadAudioChunk(MediaAudioChunk* chunk)
{
    if (!chunk || !chunk->data) return nullptr;
    return ReadAudio(nullptr, chunk, false);
}

MediaAudioChunk* AVIDec::ReadAudioChunkAlloc(MediaAudioChunk** chunk)
{
    if (!chunk) return nullptr;
    return ReadAudio(chunk, nullptr, true);
}

// Moves like a read and counts the chunk, so the next one read is stamped a second later.
int AVIDec::SkipAudioChunk()
{
    if (!m_state) return -1;
    State& s = *m_state;
    if (s.TotalFrames() == 0) return -1;
    if (UseIndex()) {
        uint32_t taken = 0;
        if (!TakeAudioIndexEntry(&taken)) return -1;
    } else {
        Found f;
        if (WalkMovie(k01wb, k01wb, k01wb, &s.audioPos, &f) < 0) return -1;
    }
    s.audioCount++;
    return 0;
}

// Delivers video and audio chunks mixed, in index order or in file order. The chunk is made on the
// first call and reused afterwards, growing as needed; it is released with FreeChunk.
MediaChunk* AVIDec::ReadNextChunk(MediaChunk** out)
{
    if (!m_state || !out) return nullptr;
    State& s = *m_state;
    if (!*out) {
        // The first buffer fits an uncompressed 24-bit picture: 640 by 480 gives 921600 bytes.
        // With no known picture size, or one over the limit, it starts at one byte and grows with
        // the chunks.
        uint64_t bytes = uint64_t(s.videoFormat.width) * s.videoFormat.height * 3;
        if (bytes > kMaxPictureBytes) bytes = 0;
        if (bytes == 0) bytes = 1;
        MediaChunk* c = new (std::nothrow) MediaChunk;
        if (!c) return nullptr;
        c->data = static_cast<uint8_t*>(std::malloc(size_t(bytes)));
        if (!c->data) {
            delete c;
            return nullptr;
        }
        c->capacity = uint32_t(bytes);
        *out = c;
    }
    MediaChunk* chunk = *out;
    for (;;) {
        Found f;
        if (UseIndex()) {
            if (s.anyCursor >= s.index.size()) return nullptr;
            const AviIndexEntry& e = s.index[s.anyCursor++];
            // Goes to the chunk header itself, because id and size are taken from the file and not
            // from the index entry. An entry whose header cannot be read, or is of no known
            // stream, is passed over.
            uint64_t header = s.MoviStart() + e.offset - 4;
            uint8_t h[8];
            if (ReadAt(header, h, 8) != 8) continue;
            f.id = LittleEndian::U32(h);
            if (!IsVideoId(f.id) && f.id != k01wb) continue;
            f.size = LittleEndian::U32(h + 4);
            f.dataPos = header + 8;
            f.listEnd = s.MoviEnd();
            s.anyPos = header + 8 + f.size;
        } else if (WalkMovie(k00db, k00dc, k01wb, &s.anyPos, &f) < 0) {
            return nullptr;
        }
        uint32_t size = BoundedSize(f);
        if (size > kMaxPictureBytes) {
            VTRACE("AVIDec::ReadNextChunk - chunk of %u bytes exceeds the buffer of %u bytes, skipped \n", size,
                   uint32_t(kMaxPictureBytes));
            if (IsVideoId(f.id))
                s.frameIndex++;
            else
                s.audioCount++;
            continue;
        }
        if (size > chunk->capacity) {
            void* bigger = std::realloc(chunk->data, size);
            // A failed realloc leaves the old block valid, so the chunk keeps its data and
            // capacity.
            if (!bigger) {
                VTRACE("AVIDec::ReadNextChunk - no memory for a chunk of %u bytes, skipped \n", size);
                continue;
            }
            chunk->data = static_cast<uint8_t*>(bigger);
            chunk->capacity = size;
        }
        int64_t got = size ? ReadAt(f.dataPos, chunk->data, size) : 0;
        chunk->id = f.id;
        chunk->size = got > 0 ? uint32_t(got) : 0;
        // These are the counters of the single-stream readers too, while the cursor is separate.
        // Mixing this method with them would count the same chunks twice and shift the time
        // stamps.
        if (IsVideoId(f.id))
            s.frameIndex++;
        else
            s.audioCount++;
        return chunk;
    }
}

// Matches the allocation in ReadNextChunk: malloc for the data, new for the chunk.
void AVIDec::FreeChunk(MediaChunk* chunk)
{
    if (!chunk) return;
    std::free(chunk->data);
    delete chunk;
}

void AVIDec::ReleaseVideoFrame(MediaVideoFrame* frame) { MediaVideoFrameRelease(frame); }

void AVIDec::FreeAudioChunk(MediaAudioChunk* chunk) { MediaAudioChunkFree(chunk); }

uint64_t AVIDec::GetFrameDuration() { return m_state ? uint64_t(m_state->MicrosPerFrame()) * 1000ull : 0; }

uint32_t AVIDec::GetFrameRate() { return m_state ? FramesPerSecond() : 0; }

uint32_t AVIDec::GetTotalFrames() { return m_state ? m_state->TotalFrames() : 0; }

// Goes to the start of the second that holds frame n, so that sound and picture resume together,
// and gives the frame number reached, which may be below n. At 25 frames per second with audio
// behind each 25 frames, seeking 30 ends at frame 25. Without an index, a frame total or a frame
// rate it gives -1, with the reader already back at the start.
int AVIDec::SeekVideo(uint32_t n)
{
    if (!m_state) return -1;
    State& s = *m_state;
    s.frameIndex = 0;
    s.audioCount = 0;
    s.audioBytes = 0;
    s.dummyFrames = 0;
    s.videoPos = s.audioPos = s.anyPos = s.MoviStart();
    s.videoCursor = s.audioCursor = s.anyCursor = 0;
    if (!s.haveIndex || s.TotalFrames() == 0) return -1;
    uint32_t fps = FramesPerSecond();
    if (fps == 0) return -1;
    uint32_t count = uint32_t(s.index.size());
    if (count == 0) return 0;

    // The candidate is the latest video entry that follows an audio entry, thus the start of a
    // second; until sound is met it is the first video entry.
    uint32_t candPos = 0, candNumber = 0;
    for (uint32_t k = 0; k < count; ++k) {
        if (IsVideoId(s.index[k].id)) {
            candPos = k;
            break;
        }
    }
    uint32_t resultPos = candPos, resultNumber = candNumber;
    bool audioSeen = false;
    bool audioBefore = false;  // an audio entry before frame n
    bool reached = false;
    uint32_t targetPos = 0;  // index position of frame n
    uint64_t i = 0;
    bool stopped = false;
    bool traced = false;
    for (uint32_t k = 0; k < count && !stopped; ++k) {
        const AviIndexEntry& e = s.index[k];
        if (IsVideoId(e.id)) {
            // First frame after sound: a new second starts here. It is noted before the test
            // against n, so a target that opens a second is its own candidate.
            if (audioSeen) {
                candPos = k;
                candNumber = uint32_t(i);
                audioSeen = false;
            }
            if (i >= n) {
                if (!reached) targetPos = k;
                reached = true;
                if (i > uint64_t(n) + 30) {
                    // No sound within a second after the target: the start of
                    // the target's second when sound came before it, else the
                    // target itself; never a frame past it.
                    resultPos = audioBefore ? candPos : targetPos;
                    resultNumber = audioBefore ? candNumber : n;
                    stopped = true;
                    break;
                }
            }
            ++i;
        } else if (e.id == k01wb) {
            if (!reached) audioBefore = true;
            s.audioBytes += e.size;
            s.audioPos = s.MoviStart() + e.offset - 4;
            s.audioCursor = k;
            audioSeen = true;
            // The sound that closes the target's second: the candidate is now final. This entry is
            // not counted, as it is the next to be read.
            if (reached) {
                resultPos = candPos;
                resultNumber = candNumber;
                stopped = true;
                break;
            }
            s.audioCount++;
        } else if (!traced) {
            // One trace per seek, not one per damaged entry.
            VTRACE("AVIDec::SeekVideo data error index %d \n", int(k));
            traced = true;
        }
    }
    // The index ended before the search was decided. A target without sound before it is taken
    // itself; otherwise the last candidate is used, also when n lies past the last frame.
    if (!stopped) {
        resultPos = reached && !audioBefore ? targetPos : candPos;
        resultNumber = reached && !audioBefore ? n : candNumber;
    }

    s.frameIndex = resultNumber;
    // All readers resume at the same entry, so the next audio chunk found is the one after the
    // chosen frame.
    s.videoCursor = s.audioCursor = s.anyCursor = resultPos;
    s.videoPos = s.anyPos = s.MoviStart() + s.index[resultPos].offset - 4;

    // Seconds of picture before the new position. As each audio chunk stands for a second, this
    // should equal the audio entries passed; if it does and the frame opens a second, nothing
    // needs adjusting.
    uint32_t m = s.frameIndex / fps;
    if (m == s.audioCount && s.frameIndex % fps == 0) return int(s.frameIndex);
    if (s.frameIndex % fps != 0) {
        // Fills up to the next full second: frame 30 at 25 per second gets 20 dummy frames, so its
        // time is 50 frames, or 2 seconds, and m becomes 2.
        s.dummyFrames = fps - s.frameIndex % fps;
        VTRACE("AVIDec::SeekVideo - Add dummy frames %d \n", int(s.dummyFrames));
        m = m + 1;
    }
    if (m != s.audioCount)
        VTRACE("AVIDec::SeekVideo - audio data does not match video data, video frames %d, time %d , audio count %d \n",
               int(s.frameIndex), int(m), int(s.audioCount));
    // Too few audio chunks were passed: the count is raised, so the next sound is stamped with the
    // second of the picture.
    if (s.audioCount < m) {
        VTRACE("AVIDec::SeekVideo - update audio from %d to %d \n", int(s.audioCount), int(m));
        s.audioCount = m;
    } else if (s.audioCount > m) {
        // Too much sound: the picture is moved later instead. With m at 2 and 3 chunks passed, 25
        // more dummy frames put both at 3 seconds.
        s.dummyFrames += (s.audioCount - m) * fps;
        VTRACE("AVIDec::SeekVideo - Add dummy frames %d again \n", int(s.dummyFrames));
    }
    return int(s.frameIndex);
}

int AVIDec::Seek(uint32_t n) { return SeekVideo(n); }

// Counted from the frame number alone; dummy frames are in the time stamps but not here.
uint64_t AVIDec::GetPosition() { return m_state ? uint64_t(m_state->frameIndex) * GetFrameDuration() : 0; }

uint32_t AVIDec::GetFrameIndex() { return m_state ? m_state->frameIndex : 0; }

int64_t AVIDec::GetFileLength() const { return m_state ? m_state->fileLength : 0; }

// The entries stay owned by the reader and are valid until Close or the next Open. A count pointer
// may be null.
const AviIndexEntry* AVIDec::GetIndex(uint32_t* count) const
{
    if (!m_state || !m_state->haveIndex || m_state->index.empty()) {
        if (count) *count = 0;
        return nullptr;
    }
    if (count) *count = uint32_t(m_state->index.size());
    return m_state->index.data();
}

uint64_t AVIDec::GetMoviStart() const { return m_state ? m_state->MoviStart() : 0; }

const uint8_t* AVIDec::GetStreamData() const { return m_state && m_state->haveStrd ? m_state->strd : nullptr; }

uint32_t AVIDec::GetDmlhTotalFrames() const { return m_state ? m_state->dmlhFrames : 0; }

uint32_t AVIDec::GetAudioChunkCount() const { return m_state ? m_state->audioCount : 0; }

uint32_t AVIDec::GetDummyFrameCount() const { return m_state ? m_state->dummyFrames : 0; }

uint64_t AVIDec::GetAudioBytes() const { return m_state ? m_state->audioBytes : 0; }

// Collects the user blocks of the whole file without moving the reading positions: the first pass
// over the index notes them, the second copies them. The table has 12 bytes for each block: audio
// chunk number, offset into the data and length. Both buffers come from malloc and pass to the
// caller to free. With no blocks, or no index, the result is 0 and the pointers stay null.
int AVIDec::ReadUserBlocks(uint8_t** table, uint32_t* tableBytes, uint8_t** data, uint32_t* dataBytes)
{
    if (!table || !tableBytes || !data || !dataBytes) return -1;
    *table = nullptr;
    *data = nullptr;
    *tableBytes = 0;
    *dataBytes = 0;
    if (!m_state) return -1;
    State& s = *m_state;

    struct Noted {
        uint32_t chunk;
        uint64_t position;
        uint32_t length;
    };
    std::vector<Noted> noted;
    uint64_t total = 0;
    uint32_t k = 0;
    for (const AviIndexEntry& e : s.index) {
        if (e.id != k01wb) continue;
        uint8_t b[6];
        // The end of the chunk's data: its start at MoviStart + offset + 4, plus its size.
        uint64_t pos = s.MoviStart() + e.offset + e.size + 4;
        // Six unreadable bytes behind one audio chunk fail the whole call; nothing is allocated
        // yet at this point.
        if (ReadAt(pos, b, 6) != 6) return -1;
        uint16_t length = LittleEndian::U16(b + 4);
        if (LittleEndian::U32(b) == kUSR1 && length >= 1 && length <= MEDIA_USER_BLOCK_MAX_DATA &&
            noted.size() < kMaxUserBlocks) {
            noted.push_back({k, pos + 6, length});
            total += length;
        }
        // Counts audio chunks without a block too, so the number in the table is the chunk's place
        // in the stream.
        ++k;
    }
    if (noted.empty()) return 0;

    uint8_t* t = static_cast<uint8_t*>(std::malloc(noted.size() * 12));
    // Not a request for zero bytes, since each noted length is at least 1.
    uint8_t* d = static_cast<uint8_t*>(std::malloc(size_t(total)));
    if (!t || !d) {
        std::free(t);
        std::free(d);
        return -1;
    }
    // Cannot overflow: at most 65536 blocks of a 16-bit length stay below 4 GB.
    uint32_t offset = 0;
    for (size_t i = 0; i < noted.size(); ++i) {
        uint32_t length = noted[i].length;
        // A block that cannot be read in full keeps its table row with length 0, and the next
        // block takes its place in the data.
        if (ReadAt(noted[i].position, d + offset, length) != int64_t(length)) length = 0;
        LittleEndian::PutU32(t + i * 12, noted[i].chunk);
        LittleEndian::PutU32(t + i * 12 + 4, offset);
        LittleEndian::PutU32(t + i * 12 + 8, length);
        offset += length;
    }
    *table = t;
    *tableBytes = uint32_t(noted.size() * 12);
    *data = d;
    *dataBytes = offset;
    return 0;
}
