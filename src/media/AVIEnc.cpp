/*
 * Appends chunks to a file from front to back, keeps sizes, counts and the index in memory, and
 * goes back to patch headers once the numbers are known. Open fixes the length of the front
 * headers and writes them; a video or audio write then builds one chunk, appends it and adds to
 * the totals. A video chunk that takes the movie data past the part limit closes the current RIFF
 * and begins a continuation part. WriteIndex ends the chunk phase, and Close patches what is still
 * provisional. Appending relies on the file standing at its end between calls.
 */
#include "media/AVIEnc.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "common/LittleEndian.h"
#include "media/AVIDec.h"
#include "platform/Trace.h"

namespace {

constexpr uint32_t k00db = LittleEndian::FourCC("00db");
constexpr uint32_t k01wb = LittleEndian::FourCC("01wb");
constexpr uint32_t kVideoFlags = 0x12;
constexpr uint32_t kAvihHasIndex = 0x10;

// Sizes in bytes, chunk headers included. They must match what BuildHeaders emits: the video list
// is 8 + 4 + (8 + 48) + (8 + 40) = 116, the audio list 8 + 4 + (8 + 48) + (8 + 16) = 92.
constexpr uint32_t kAvihPart = 88;  // RIFF, hdrl LIST and avih
constexpr uint32_t kVideoStrl = 116;
constexpr uint32_t kAudioStrl = 92;
constexpr uint32_t kOdml = 24;
constexpr uint32_t kMoviHeader = 12;
constexpr uint32_t kPartHeader = 24;

// Writes fields one after another and returns itself so that calls chain. It checks no bounds, so
// the buffer must hold the whole sequence.
class Put {
public:
    explicit Put(uint8_t* p) : m_p(p) {}
    Put& U32(uint32_t v)
    {
        LittleEndian::PutU32(m_p, v);
        m_p += 4;
        return *this;
    }
    Put& U16(uint16_t v)
    {
        LittleEndian::PutU16(m_p, v);
        m_p += 2;
        return *this;
    }
    Put& Code(const char (&s)[5]) { return U32(LittleEndian::FourCC(s)); }
    Put& Zero(uint32_t n)
    {
        std::memset(m_p, 0, n);
        m_p += n;
        return *this;
    }
    uint8_t* At() const { return m_p; }

private:
    uint8_t* m_p;
};

}  // namespace

struct AVIEnc::State {
    std::string path;
    bool hasVideo = false;
    bool hasAudio = false;
    MediaVideoFormat video;
    MediaAudioFormat audio;
    MediaCodecInfo codec;
    uint32_t fps = 0;
    uint32_t microsPerFrame = 0;
    uint32_t avihFlags = 0;

    // Set in Open and fixed from then on. Chunks begin at M + 12 and index offsets count from M +
    // 8. With video and audio M is 88 + 116 + 24 + 92 = 320.
    uint32_t M = 0;  // offset of the movi LIST of the first RIFF

    uint32_t firstFrames = 0;
    // Sound bytes without the user blocks, since the stream length is derived from them.
    uint64_t firstAudioBytes = 0;
    // Starts with the four bytes of the list type, which the LIST size field includes.
    // partMoviSize starts at 0 instead and gets them in ClosePart.
    uint64_t firstMoviSize = 4;

    uint32_t parts = 0;
    bool partOpen = false;
    uint32_t partFrames = 0;
    uint64_t partMoviSize = 0;
    uint64_t partHeaderPos = 0;

    uint32_t totalFrames = 0;
    std::vector<AviIndexEntry> index;
    uint64_t pos = 0;  // file offset of the next chunk
    uint64_t indexBytes = 0;
    bool indexDone = false;

    // The latest frame without padding, kept because a repeat inside a part has to write the bytes
    // again.
    std::vector<uint8_t> lastFrame;
    std::vector<uint8_t> chunkBuffer;  // one chunk as it is written
    bool haveLastFrame = false;

    uint32_t Channels() const { return MediaAudioChannels(audio.format); }
    uint32_t Bits() const { return MediaAudioBits(audio.format); }
    uint32_t BlockAlign() const { return Channels() * Bits() / 8; }
};

AVIEnc::AVIEnc(FileIOInstance* file, uint64_t partLimit) : m_file(file), m_partLimit(partLimit) {}

AVIEnc::~AVIEnc() { Close(); }

bool AVIEnc::IsOpen() { return m_state != nullptr; }

uint64_t AVIEnc::GetWritePosition() const { return m_state ? m_state->pos : 0; }

uint32_t AVIEnc::GetTotalFrames() const { return m_state ? m_state->totalFrames : 0; }

uint32_t AVIEnc::GetFirstRiffFrames() const { return m_state ? m_state->firstFrames : 0; }

uint32_t AVIEnc::GetPartCount() const { return m_state ? m_state->parts : 0; }

// A short write counts as a failure. The message takes the path from m_state, so the state must
// exist.
int AVIEnc::WriteBytes(const void* data, uint32_t count)
{
    if (count == 0) return 0;
    int n = m_file->Write(data, count);
    if (n < 0 || uint32_t(n) != count) {
        std::fprintf(stderr, "write %s: %s\n", m_state->path.c_str(), std::strerror(errno));
        return -1;
    }
    return 0;
}

// Overwrites earlier bytes, then returns to the old position, because the next chunk goes wherever
// the file stands. The return is tried even after a failed write.
int AVIEnc::WriteAt(uint64_t pos, const void* data, uint32_t count)
{
    int64_t back = m_file->Tell(0);
    if (back < 0 || m_file->Seek(int64_t(pos), SEEK_SET) != int64_t(pos)) return -1;
    int rc = WriteBytes(data, count);
    if (m_file->Seek(back, SEEK_SET) != back) rc = -1;
    return rc;
}

// Lays out everything before the first chunk. Which lists appear depends on hasVideo and hasAudio
// alone, so the length is the same at Open and at Close and the rewrite ends exactly where the
// first chunk begins.
void AVIEnc::BuildHeaders(uint8_t* out, uint32_t* length)
{
    State& s = *m_state;
    uint32_t bitCount = MediaVideoBitsPerPixel(s.video.format);
    if (bitCount == 0) bitCount = 24;
    uint32_t blockAlign = s.BlockAlign();
    uint32_t audioRate = s.Channels() * s.audio.sampleRate * s.Bits() / 8;
    uint32_t maxBytes = s.fps * s.codec.bytesPerPixel / 1000;
    if (s.hasAudio) maxBytes += s.Channels() * s.Bits() * s.audio.sampleRate / 8;

    Put p(out);
    // The first RIFF ends at M + 8 + firstMoviSize + indexBytes; its size field leaves out the
    // leading 8 bytes. Likewise the hdrl list body runs from byte 20 to M.
    p.Code("RIFF").U32(uint32_t(s.M + s.firstMoviSize + s.indexBytes)).Code("AVI ");
    p.Code("LIST").U32(s.M - 20).Code("hdrl");
    p.Code("avih").U32(56);
    p.U32(s.microsPerFrame).U32(maxBytes).U32(0).U32(s.avihFlags).U32(s.firstFrames).U32(0);
    p.U32((s.hasVideo ? 1 : 0) + (s.hasAudio ? 1 : 0)).U32(0).U32(s.video.width).U32(s.video.height).Zero(16);
    if (s.hasVideo) {
        p.Code("LIST").U32(108).Code("strl");
        p.Code("strh").U32(48).Code("vids").U32(s.codec.handler).U32(0).U16(0).U16(0).U32(0);
        p.U32(s.microsPerFrame).U32(1000000).U32(0).U32(s.firstFrames).U32(0).U32(0).U32(0);
        p.Code("strf").U32(40).U32(40).U32(s.video.width).U32(s.video.height).U16(1).U16(uint16_t(bitCount));
        p.U32(s.codec.compression).U32(s.codec.bytesPerPixel * s.video.width * s.video.height).Zero(16);
    }
    if (s.hasAudio) {
        p.Code("LIST").U32(84).Code("strl");
        p.Code("strh").U32(48).Code("auds").U32(0).U32(0).U16(0).U16(0).U32(0);
        // The length counts sample blocks, not bytes: 16160 bytes of 16-bit mono sound are 8080
        // blocks of 2 bytes. A zero block size gives 0 instead of a division by zero.
        p.U32(blockAlign).U32(audioRate).U32(0).U32(uint32_t(blockAlign ? s.firstAudioBytes / blockAlign : 0));
        p.U32(0).U32(0).U32(blockAlign);
        p.Code("strf").U32(16).U16(1).U16(uint16_t(s.Channels())).U32(s.audio.sampleRate).U32(audioRate);
        p.U16(uint16_t(blockAlign)).U16(uint16_t(s.Bits()));
    }
    // Carries the frames of all parts, while avih and the stream header above carry those of the
    // first RIFF.
    if (s.hasVideo) p.Code("LIST").U32(16).Code("odml").Code("dmlh").U32(4).U32(s.totalFrames);
    p.Code("LIST").U32(uint32_t(s.firstMoviSize)).Code("movi");
    *length = uint32_t(p.At() - out);
}

int AVIEnc::RewriteHeaders()
{
    uint8_t image[kAvihPart + kVideoStrl + kAudioStrl + kOdml + kMoviHeader];
    uint32_t length = 0;
    BuildHeaders(image, &length);
    return WriteAt(0, image, length);
}

// Closes a file that is still open first. Each failure drops the new state, so IsOpen answers
// false afterwards.
int AVIEnc::Open(const char* path, uint32_t, const MediaVideoFormat* video, const MediaCodecInfo* codec,
                 uint32_t framesPerSecond, const MediaAudioFormat* audio, uint32_t)
{
    if (m_state) Close();
    m_state.reset(new (std::nothrow) State);
    if (!m_state) {
        VTRACE("AVIEnc::avi_open_write - malloc memory failed \n");
        return -1;
    }
    State& s = *m_state;
    if (!path) {
        VTRACE("AVIEnc::avi_open_write - Filename is NULL \n");
        m_state.reset();
        return -1;
    }
    if (framesPerSecond == 0) {
        VTRACE("AVIEnc::avi_open_write - frame rate is 0 \n");
        m_state.reset();
        return -1;
    }
    if (!m_file) {
        m_state.reset();
        return -1;
    }
    s.path = path;
    s.hasVideo = video && video->format != MEDIA_VIDEO_UNKNOWN;
    if (s.hasVideo) s.video = *video;
    s.hasAudio = audio && MediaAudioChannels(audio->format) != 0;
    if (s.hasAudio) s.audio = *audio;
    if (codec) s.codec = *codec;
    s.fps = framesPerSecond;
    // Whole division, so 30 frames per second give 33333. The zero check above must come first.
    s.microsPerFrame = 1000000 / framesPerSecond;

    if (!m_file->Open(path, "w+b")) {
        VTRACE("AVIEnc::avi_open_write - Open %s failed: %s \n", path, std::strerror(errno));
        m_state.reset();
        return -1;
    }
    s.M = kAvihPart + (s.hasVideo ? kVideoStrl + kOdml : 0) + (s.hasAudio ? kAudioStrl : 0);
    s.firstMoviSize = 4;
    s.pos = s.M + kMoviHeader;

    uint8_t image[kAvihPart + kVideoStrl + kAudioStrl + kOdml + kMoviHeader];
    uint32_t length = 0;
    BuildHeaders(image, &length);
    if (m_file->Write(image, length) != int(length)) {
        VTRACE("AVIEnc::avi_open_write - Write %s failed: %s \n", path, std::strerror(errno));
        m_file->Close();
        m_state.reset();
        return -1;
    }
    // Writes the same bytes again through the seek path, so a file that cannot be patched fails
    // here and not at Close, after the recording.
    if (RewriteHeaders() != 0) {
        m_file->Close();
        m_state.reset();
        return -1;
    }
    return 0;
}

int AVIEnc::WriteVideoChunk(const uint8_t* data, uint32_t size)
{
    State& s = *m_state;
    if (size > 0xFFFFFFF0u || (!data && size)) return -1;
    // Rounds up to a multiple of 4, so 5 bytes become 8. The size limit above keeps this sum and
    // the 8 header bytes within 32 bits. The padded size goes into both the chunk header and the
    // index.
    uint32_t padded = (size + 3) & ~3u;
    // Header, data and padding leave in one write: the file flushes each one.
    std::vector<uint8_t>& out = s.chunkBuffer;
    out.resize(size_t(padded) + 8);
    LittleEndian::PutU32(out.data(), k00db);
    LittleEndian::PutU32(out.data() + 4, padded);
    if (size) std::memcpy(out.data() + 8, data, size);
    std::memset(out.data() + 8 + size, 0, padded - size);
    if (WriteBytes(out.data(), uint32_t(out.size())) != 0) return -1;
    // A repeated frame comes from lastFrame itself, and assigning a vector from its own range is
    // not allowed.
    if (data != s.lastFrame.data()) s.lastFrame.assign(data, data + size);
    s.haveLastFrame = true;

    s.totalFrames++;
    if (s.parts == 0) {
        s.index.push_back({k00db, kVideoFlags, uint32_t(s.pos - (s.M + 8)), padded});
        s.firstMoviSize += uint64_t(padded) + 8;
        s.firstFrames++;
    } else {
        s.partMoviSize += uint64_t(padded) + 8;
        s.partFrames++;
    }
    s.pos += uint64_t(padded) + 8;
    // Checked after the chunk is written, so the frame that crosses the limit stays in the current
    // part. WriteAudio makes no such check; sound past the limit waits for the next video chunk.
    uint64_t current = s.parts == 0 ? s.firstMoviSize : s.partMoviSize;
    if (current > m_partLimit && StartPart() != 0) return -1;
    return 0;
}

int AVIEnc::WriteVideo(const MediaVideoFrame* frame)
{
    if (!m_state || !m_state->hasVideo || !frame || m_state->indexDone) return -1;
    return WriteVideoChunk(frame->data, frame->dataSize);
}

int AVIEnc::WriteAudio(const MediaAudioChunk* chunk)
{
    if (!m_state || !m_state->hasAudio || !chunk || m_state->indexDone) return -1;
    State& s = *m_state;
    if (!chunk->data && chunk->dataSize) return -1;
    // The user block follows the sound but is left out of the chunk's size field and its index
    // entry. The list size and the file position do count it, or later offsets would be wrong.
    uint32_t ub = (chunk->userBlock && chunk->userBlockLength) ? chunk->userBlockLength : 0;
    if (uint64_t(chunk->dataSize) + ub > 0xFFFFFFF0u) return -1;
    std::vector<uint8_t>& out = s.chunkBuffer;
    out.resize(size_t(chunk->dataSize) + ub + 8);
    LittleEndian::PutU32(out.data(), k01wb);
    LittleEndian::PutU32(out.data() + 4, chunk->dataSize);
    if (chunk->dataSize) std::memcpy(out.data() + 8, chunk->data, chunk->dataSize);
    if (ub) std::memcpy(out.data() + 8 + chunk->dataSize, chunk->userBlock, ub);
    if (WriteBytes(out.data(), uint32_t(out.size())) != 0) return -1;
    uint64_t covered = uint64_t(chunk->dataSize) + ub + 8;
    if (s.parts == 0) {
        s.index.push_back({k01wb, 0, uint32_t(s.pos - (s.M + 8)), chunk->dataSize});
        s.firstMoviSize += covered;
        s.firstAudioBytes += chunk->dataSize;
    } else {
        s.partMoviSize += covered;
    }
    s.pos += covered;
    return 0;
}

int AVIEnc::WriteDummyVideo()
{
    if (!m_state || !m_state->hasVideo || m_state->indexDone) return -1;
    State& s = *m_state;
    if (s.parts > 0) {
        // The first RIFF's index is already written: repeat the bytes.
        if (!s.haveLastFrame) return -1;
        return WriteVideoChunk(s.lastFrame.data(), uint32_t(s.lastFrame.size()));
    }
    // Searches backwards past sound entries for the latest video entry and lists it twice. No
    // bytes are written, so the position and the movie size stay as they are.
    for (size_t i = s.index.size(); i-- > 0;) {
        if (s.index[i].id == k00db) {
            AviIndexEntry copy = s.index[i];
            s.index.push_back(copy);
            s.totalFrames++;
            s.firstFrames++;
            return 0;
        }
    }
    return -1;
}

// Runs once per file, either before the first part or from WriteIndex.
int AVIEnc::WriteFirstIndex()
{
    State& s = *m_state;
    uint64_t bytes = uint64_t(s.index.size()) * 16;
    if (bytes > 0xFFFFFFF0u) return -1;
    std::vector<uint8_t> raw(size_t(bytes) + 8);
    LittleEndian::PutU32(raw.data(), LittleEndian::FourCC("idx1"));
    LittleEndian::PutU32(raw.data() + 4, uint32_t(bytes));
    uint8_t* p = raw.data() + 8;
    for (const AviIndexEntry& e : s.index) {
        LittleEndian::PutU32(p, e.id);
        LittleEndian::PutU32(p + 4, e.flags);
        LittleEndian::PutU32(p + 8, e.offset);
        LittleEndian::PutU32(p + 12, e.size);
        p += 16;
    }
    if (WriteBytes(raw.data(), uint32_t(raw.size())) != 0) return -1;
    // Reaches the file when Close rewrites the headers.
    s.avihFlags |= kAvihHasIndex;
    s.indexBytes = raw.size();
    s.pos += raw.size();
    return 0;
}

int AVIEnc::ClosePart()
{
    State& s = *m_state;
    if (!s.partOpen) return 0;
    uint8_t head[kPartHeader];
    // The list size adds 4 for its type; the RIFF size adds 16 for AVIX, LIST, the size field and
    // movi. A part with 1000 bytes of chunks gets 1004 and 1016.
    Put(head)
        .Code("RIFF")
        .U32(uint32_t(s.partMoviSize + 16))
        .Code("AVIX")
        .Code("LIST")
        .U32(uint32_t(s.partMoviSize + 4))
        .Code("movi");
    s.partOpen = false;
    return WriteAt(s.partHeaderPos, head, kPartHeader);
}

int AVIEnc::StartPart()
{
    State& s = *m_state;
    // The first RIFF gets its index before the first part begins, so that
    // a file past the part limit can still be sought in.
    int rc = s.parts == 0 ? WriteFirstIndex() : ClosePart();
    if (rc != 0) return -1;
    // Taken before the header is written, because ClosePart comes back here to fill in the sizes.
    // Until then the header describes an empty part.
    s.partHeaderPos = s.pos;
    s.parts++;
    s.partFrames = 0;
    s.partMoviSize = 0;
    uint8_t head[kPartHeader];
    Put(head).Code("RIFF").U32(16).Code("AVIX").Code("LIST").U32(4).Code("movi");
    if (WriteBytes(head, kPartHeader) != 0) return -1;
    s.partOpen = true;
    s.pos += kPartHeader;
    return 0;
}

// Afterwards further video and audio is refused, so the owner's trailer is not followed by chunks.
// Without video it writes nothing and answers 0.
int AVIEnc::WriteIndex()
{
    if (!m_state) return -1;
    State& s = *m_state;
    if (!s.hasVideo || s.indexDone) return 0;
    // With parts begun, the index is already behind the first RIFF and just the last part needs
    // its sizes.
    int rc = s.parts > 0 ? ClosePart() : WriteFirstIndex();
    if (rc == 0) s.indexDone = true;
    return rc;
}

// Goes on after a failed step, so the file is closed and the state freed in any case; the result
// still reports the failure.
int AVIEnc::Close()
{
    if (!m_state) return 0;
    int rc = 0;
    if (m_state->partOpen && ClosePart() != 0) rc = -1;
    if (RewriteHeaders() != 0) rc = -1;
    m_file->Close();
    m_state.reset();
    return rc;
}
