/*
 * Copies the recordings of each job entry from the card into AVI files, reading sectors directly
 * from the device. Run walks an entry's files and opens an output from the first sector of its
 * first file; CopyFile then gathers a recording's side data and index, and CopyChunk moves the
 * indexed chunks one by one. The Output object carries codec, frame count and side data from one
 * recording to the next until EndOutput writes the trailer. Outcomes passed back up decide how
 * much is abandoned, and a stop request is polled between steps so that what is already copied
 * still becomes a complete file.
 */
#include "engine/GroupSaveJob.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "card/CardTime.h"
#include "common/LittleEndian.h"
#include "engine/CardJobSession.h"
#include "engine/EngineMessages.h"
#include "engine/GroupEntryWalk.h"
#include "engine/JobOutputNames.h"
#include "engine/MjpegReencoder.h"
#include "media/Adpcm.h"
#include "media/JpegSegments.h"
#include "media/TitleOverlay.h"
#include "media/ZTAVICodec.h"
#include "media/ZTAviHeader.h"
#include "platform/RawDevice.h"
#include "platform/Trace.h"

namespace {

// Space of one recording from its address on, 128 MiB; index and chunk positions that reach past
// it are refused.
constexpr uint64_t kFileBytes = 0x8000000;
constexpr uint32_t kVideoId = 0x63643030;  // "00dc"
constexpr uint32_t kAudioId = 0x62773130;  // "01wb"

// SOI and one APP0 segment: its length field 0x0010 counts itself and the 14 bytes after it, so
// the block is 2 + 2 + 16 = 20 bytes.
const uint8_t kJfifHead[20] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46,
                               0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00};

// Next goes on with the following chunk or file. EndFile leaves the recording, EndEntry the job
// entry, and both still let the output be completed. Fail makes Run return false, while WriteFail
// removes the output and reports a full disk.
enum class Outcome { Next, EndFile, EndEntry, Fail, WriteFail };

// One open output and what is collected for its trailer.
struct Output {
    std::unique_ptr<ZTAVICodec> codec;
    // Set only when the picture must change; while it is null, frames are written exactly as they
    // were read.
    std::unique_ptr<MjpegReencoder> reencoder;
    bool fields = false;
    bool half = false;
    int left = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t fps = 0;
    int64_t startTime = 0;
    uint8_t header[36] = {};
    // Records of all recordings in this output, joined in file order and written only when the
    // output ends.
    std::vector<uint8_t> gps, gsensor, iq;
    GSensorHeader gsHeader;
    IqDataHeader iqHeader;
    uint32_t frames = 0;  // j
    // Card address of the last video chunk; the start value matches no real address, so the first
    // frame is not taken for a repeat.
    uint64_t lastVideo = ~0ull;
    std::string name;  // the finished file's; written under TempName until then
    bool IsOpen() const { return codec != nullptr; }
};

// An output is written under this name and takes its own once it is
// complete, so that a file cut short (the program killed, the disk full)
// never looks like a finished one.
std::string TempName(const std::string& name) { return name + ".part"; }

// Closes an output that cannot be completed and removes what it wrote.
void DropOutput(Output& out)
{
    if (!out.codec) return;
    // The file is closed before it is removed, and the reset comes last because it clears the name
    // that the removal needs.
    out.codec->Encoder()->Close();
    std::remove(TempName(out.name).c_str());
    out = Output();
}

// Ends an output: index, trailer chunks, header record, close, and the
// file takes its name. False when a write failed (the file is then removed).
bool EndOutput(Output& out)
{
    // Nothing open counts as success, so Run may call this again after the last full output has
    // already been ended.
    if (!out.codec) return true;
    ZTAVICodec& c = *out.codec;
    // Each write runs only if the ones before it succeeded, but the close below happens in either
    // case.
    bool ok = c.WriteIndex() == 0;
    if (ok && !out.gps.empty()) ok = c.WriteGpsData(out.gps.data(), uint32_t(out.gps.size())) == 0;
    if (ok && !out.gsensor.empty()) {
        // The size is known only now, after the last recording has added its records.
        out.gsHeader.size = uint32_t(out.gsensor.size());
        ok = c.WriteGSensorData(out.gsensor.data(), uint32_t(out.gsensor.size()), &out.gsHeader) == 0;
    }
    if (ok && !out.iq.empty()) ok = c.WriteIqData(out.iq.data(), uint32_t(out.iq.size()), &out.iqHeader) == 0;
    if (ok) {
        // The frame count fills the last four of the 36 header bytes, which OpenOutput left at
        // zero.
        LittleEndian::PutU32(out.header + 32, out.frames);
        ok = c.WriteHeader(ZTAviHeader::FromBytes(out.header)) == 0;
    }
    // Closing can fail too, so its result is taken before the rename gives the file its final
    // name.
    if (c.Encoder()->Close() != 0) ok = false;
    const std::string temp = TempName(out.name);
    if (ok && std::rename(temp.c_str(), out.name.c_str()) != 0) {
        VTRACE("FATSaveByGroup - rename %s failed: %s\n", temp.c_str(), std::strerror(errno));
        ok = false;
    }
    if (!ok) std::remove(temp.c_str());
    out = Output();
    return ok;
}

// The save only reads the card, so its volume stays mounted: the volume
// path must name a volume of the card, nothing more. (An unmount on Linux is
// not undone by the next access, and the backup folder may lie on the
// card's first volume.)
bool VolumeNamed(const std::string& path)
{
    char letter = 0;
    // The letter is the one before the last colon, so "E:" gives E, and a path of one character is
    // taken as the letter itself. Other paths leave it 0, which the isalpha test rejects.
    const size_t colon = path.rfind(':');
    if (colon != std::string::npos && colon > 0)
        letter = path[colon - 1];
    else if (path.size() == 1)
        letter = path[0];
    if (!std::isalpha(static_cast<unsigned char>(letter))) return false;
    velkor::RawVolumeInfo info;
    return velkor::RawDevice::FindVolume(static_cast<char>(std::toupper(static_cast<unsigned char>(letter))), &info);
}

void CloseDevice(CardJobSession& s)
{
    if (s.device) s.device->CloseDevice();
}

// Positions the device and reads. After a failure the device is closed, so callers have to give up
// the job; site only tells the call places apart in the trace.
bool ReadOrClose(CardJobSession& s, uint64_t address, void* buffer, size_t count, int site)
{
    if (!s.device || !s.device->SetDevicePointer64(address, velkor::FILE_BEGIN)) {
        CloseDevice(s);
        VTRACE("FATSaveByGroup - !CStoReader::SetDevicePointer64 %d\n", site);
        return false;
    }
    if (!s.device->ReadDevice(buffer, static_cast<int>(count))) {
        CloseDevice(s);
        VTRACE("FATSaveByGroup - !CStoReader::ReadDevice %d\n", site);
        if (site == 5) VTRACE("FATSaveByGroup - !CStoReader::SetDevicePointer64 %d\n", site);
        return false;
    }
    return true;
}

// Sets up the output for its first file; false on a codec or writer failure.
bool OpenOutput(Output& out, const FileEntry& entry, const uint8_t* firstSector, int option, const std::string& name)
{
    // Width and height as they lie in the main header of a standard AVI file, at bytes 64 and 68.
    const uint32_t w = LittleEndian::U32(firstSector + 64);
    const uint32_t h = LittleEndian::U32(firstSector + 68);
    out.codec = std::make_unique<ZTAVICodec>();
    // Such a frame holds two fields, so the output gets twice the height: 1440 x 240 becomes 1440
    // x 480.
    out.fields = w == 1440 && (h == 240 || h == 288);
    // With option 1 or 2, a 1280 x 480 frame is cut to 640 x 480, starting at column 0 or column
    // 640. Other sizes ignore the option.
    out.half = w == 1280 && h == 480 && (option == 1 || option == 2);
    out.left = option == 2 ? int(w / 2) : 0;
    out.width = out.half ? w / 2 : w;
    out.height = out.fields ? h * 2 : h;
    // CopyChunk divides by this rate; Run has already skipped files whose rate is 0.
    out.fps = entry.FrameRate();
    out.startTime = ZtTimeToTime64(entry.StartTime());
    if (out.fields || out.half) {
        out.reencoder = std::make_unique<MjpegReencoder>();
        const MjpegReencoder::SetupResult r = out.reencoder->Setup(int(out.width), int(out.height), out.fields ? 3 : 1);
        if (r != MjpegReencoder::SetupResult::Ok) {
            switch (r) {
            case MjpegReencoder::SetupResult::DecoderInit:
                VTRACE("CSourceBoxCtx: Init FFDecoder Failed \n");
                break;
            case MjpegReencoder::SetupResult::DecoderOpen:
                VTRACE("CSourceBoxCtx: Open FFDecoder Failed \n");
                break;
            case MjpegReencoder::SetupResult::EncoderInit:
                VTRACE("CSourceBoxCtx: Init FFEncoder Failed \n");
                break;
            default:
                VTRACE("CSourceBoxCtx: Open FFEncoder Failed \n");
                break;
            }
            out = Output();  // nothing was opened
            return false;
        }
    }
    MediaVideoFormat vf;
    vf.format = MEDIA_VIDEO_MJPEG;
    vf.width = out.width;
    vf.height = out.height;
    MediaCodecInfo ci;
    ci.handler = ci.compression = 0x47504A4D;  // "MJPG"
    ci.bytesPerPixel = 3;
    MediaAudioFormat af;
    af.format = MEDIA_AUDIO_16BIT_MONO;
    af.sampleRate = GroupSaveJob::kSampleRate;
    out.name = name;
    if (out.codec->Encoder()->Open(TempName(name).c_str(), 0, &vf, &ci, out.fps, &af, 0) != 0) {
        VTRACE("CSourceBoxCtx: AVIFileOpen %s Failed \n", name.c_str());
        // The reset leaves codec null, so the EndOutput that Run calls after this failure finds
        // nothing to do.
        out = Output();
        return false;
    }
    // Layout of the record: 4 bytes of tag, 28 bytes from the first file's entry, then 4 bytes for
    // the frame count, which EndOutput sets.
    std::memcpy(out.header, "0400", 4);
    std::memcpy(out.header + 4, entry.bytes, 28);
    out.header[4 + 12] = 0;
    return true;
}

// One index entry of a file; the chunk lies at A.
Outcome CopyChunk(CardJobSession& s, Output& out, uint64_t R, uint64_t A, uint32_t indexSize,
                  std::vector<uint8_t>& encoded)
{
    // Whole sectors that hold the 8-byte chunk head, the data and a user block of up to 504 bytes
    // behind it. For a size of 1023 this is (1 + 2) * 512 = 1536, and 8 + 1023 + 504 = 1535 just
    // fits.
    const uint64_t count = (uint64_t(indexSize >> 9) + 2) * 512;
    if (count > s.subBlock.size()) {
        VTRACE("FATSaveByGroup - sectorcount size > m_pSubBlk\n");
        return Outcome::Fail;
    }
    // Only this index entry is dropped; the rest of the recording is still copied.
    if (A + count > R + kFileBytes) {
        VTRACE("FATSaveByGroup -data error index %d \n", out.frames);
        return Outcome::Next;
    }
    if (!ReadOrClose(s, A, s.subBlock.data(), size_t(count), 5)) return Outcome::Fail;
    // A read can take a while, so the stop flag is looked at again before anything is written.
    if (!s.running.load()) {
        VTRACE("FATSaveByGroup - !m_running 3\n");
        return Outcome::EndFile;
    }
    const uint8_t* chunk = s.subBlock.data();
    const uint32_t id = LittleEndian::U32(chunk);
    const uint32_t size = LittleEndian::U32(chunk + 4);
    const uint8_t* data = chunk + 8;
    const bool known = id == kVideoId || id == kAudioId;
    // From here on the chunk's own size counts, not the index's, and it must lie within the bytes
    // just read.
    if (!known || uint64_t(size) + 8 > count) {
        VTRACE("FATSaveByGroup -data error index %d \n", out.frames);
        return Outcome::Next;
    }
    if (id == kVideoId) {
        // Two video entries in a row that point to the same chunk mean a repeated frame. It is
        // written as a dummy but counted like any other, which keeps the clock and the side data's
        // frame numbers in step.
        if (A == out.lastVideo) {
            if (out.codec->WriteDummyVideo() != 0) return Outcome::WriteFail;
            ++out.frames;
            VTRACE("FATSaveByGroup - WriteDummyVideo at frame index %d\n", out.frames);
            return Outcome::Next;
        }
        out.lastVideo = A;
        const uint8_t* frameData = data;
        uint32_t frameSize = size;
        if (out.reencoder) {
            AVFrame* pic = out.reencoder->Decode(data, size);
            if (!pic) {
                VTRACE("FATSaveByGroup - ffcodec.DecodeVideo failed \n");
                return Outcome::Fail;
            }
            AVFrame* toEncode = nullptr;
            if (out.fields) {
                // Whole seconds since the start of the output's first recording: at 30 frames per
                // second, frame 95 is stamped 3 seconds after it. Later recordings continue this
                // clock rather than bring their own start time.
                const uint64_t t = uint64_t(out.startTime + int64_t(out.frames / out.fps));
                // Stamped before the scaling, so the text is stretched along with the picture.
                TitleOverlay_StampDateTime(pic, t);
                toEncode = out.reencoder->ScaleToDoubleHeight(pic);
            } else {
                toEncode = out.reencoder->Half(pic, out.left);
            }
            const int n = toEncode ? out.reencoder->Encode(toEncode, out.frames, encoded) : -1;
            // An encoder failure ends the job as Fail, not WriteFail, so it is not reported as a
            // full disk.
            if (n <= 0 || uint32_t(n) > GroupSaveJob::kEncodeRoom) {
                VTRACE("FATSaveByGroup - ffcodec.EncodeVideo failed \n");
                return Outcome::Fail;
            }
            frameSize = uint32_t(n);
            if (out.half && out.frames == 0) {
                // SOI and the encoder's leading segments become SOI and a JFIF APP0.
                const int64_t start = JpegSegments::ImageStart(encoded.data(), frameSize);
                // Keeps the data from start on behind the 20 new bytes: with start 600, a frame of
                // 30000 bytes becomes 20 + 29400 = 29420. Without a start position the frame stays
                // as encoded.
                if (start > 0) {
                    std::vector<uint8_t> fixed(kJfifHead, kJfifHead + sizeof kJfifHead);
                    fixed.insert(fixed.end(), encoded.begin() + start, encoded.begin() + frameSize);
                    encoded = std::move(fixed);
                    frameSize = uint32_t(encoded.size());
                }
            }
            // Taken only now because the replacement above may have given encoded another buffer.
            frameData = encoded.data();
        }
        MediaVideoFrame f;
        f.format = MEDIA_VIDEO_MJPEG;
        f.width = out.width;
        f.height = out.height;
        f.data = const_cast<uint8_t*>(frameData);
        f.dataSize = frameSize;
        if (out.codec->Encoder()->WriteVideo(&f) != 0) return Outcome::WriteFail;
        // Counted after the write succeeded, so the number always equals the frames in the file,
        // dummies included.
        ++out.frames;
        return Outcome::Next;
    }
    // Sound: one second of IMA ADPCM decoded to 16-bit samples.
    std::vector<uint8_t> pcm(GroupSaveJob::kSecondBytes + 1024, 0);
    const uint32_t got = DecodeAdpcm(data, pcm.data(), uint32_t(pcm.size()), ADPCM_KIND_IMA_MONO, size,
                                     ADPCM_BLOCK_SIZE, true, false, false, 0);
    // A second that does not decode to 8080 samples of 2 bytes is replaced by silence of the same
    // length, so the sound does not shift against the video.
    if (got != GroupSaveJob::kSecondBytes) {
        std::fill(pcm.begin(), pcm.end(), 0);
        VTRACE("FATSaveByGroup -audio size != 16160 at frame index %d \n", out.frames);
    }
    MediaAudioChunk c;
    c.format = MEDIA_AUDIO_16BIT_MONO;
    c.sampleRate = GroupSaveJob::kSampleRate;
    c.data = pcm.data();
    c.dataSize = GroupSaveJob::kSecondBytes;
    // A user block may follow the sound data directly: "USR1", a 2-byte length, then the content.
    // The bounds are tested before the bytes are compared, and the length passed on includes the 6
    // leading bytes.
    const uint64_t user = 8 + uint64_t(size);
    if (user + 6 <= count && std::memcmp(chunk + user, "USR1", 4) == 0) {
        const uint32_t len = LittleEndian::U16(chunk + user + 4);
        if (len >= 1 && len <= 498 && user + 6 + len <= count) {
            c.userBlock = const_cast<uint8_t*>(chunk + user);
            c.userBlockLength = len + 6;
        }
    }
    if (out.codec->Encoder()->WriteAudio(&c) != 0) return Outcome::WriteFail;
    // Posted once per sound chunk, so progress advances by seconds of recording.
    s.Post(WM_JOB_PROGRESS, 0);
    return Outcome::Next;
}

// The chunks of one card file; EndEntry when the file is no recording.
Outcome CopyFile(CardJobSession& s, Output& out, const FileEntry& entry, std::vector<uint8_t>& encoded)
{
    VTRACE("FATSaveByGroup - Check AVI ... \n");
    const uint64_t R = entry.Address(s.dataStart);
    // Frames already in the output, taken before this recording adds its own. If 900 are written,
    // a side record for frame 30 of this file is renumbered to 930.
    const uint32_t shift = out.frames;
    if (!GroupSaveJob::ReadSideArea(s, R, out.gps, 'g', shift)) return Outcome::Fail;
    if (!GroupSaveJob::ReadSideArea(s, R, out.gsensor, 'r', shift)) return Outcome::Fail;
    if (!GroupSaveJob::ReadSideArea(s, R, out.iq, 'q', shift)) return Outcome::Fail;
    uint8_t sector[512];
    // The trailer headers describe the whole output, so they are taken only while it has no frames
    // yet.
    if (out.frames == 0) {
        if (!ReadOrClose(s, R, sector, 512, 2)) return Outcome::Fail;
        out.gsHeader.x = sector[317];
        out.gsHeader.y = sector[318];
        out.gsHeader.z = sector[319];
        // Start of the 'q' area; its first 12 bytes are the head that ReadSideArea leaves out.
        if (!ReadOrClose(s, R + 0x7FE8000, sector, 512, 2)) return Outcome::Fail;
        std::memcpy(out.iqHeader.bytes, sector, 12);
    }
    // Read again because the buffer may hold the 'q' sector by now, and for later recordings it
    // holds nothing yet.
    if (!ReadOrClose(s, R, sector, 512, 2)) return Outcome::Fail;
    if (std::memcmp(sector, "RIFF", 4) != 0) {
        VTRACE("AVITAG!=AVI_HEADER_TAG");
        return Outcome::EndEntry;
    }
    // Length of the movi list, whose LIST tag stands at byte 500. The list ends at 508 + Q, where
    // "idx1" begins; indexAt lies 8 bytes earlier, on a sector boundary. With Q = 1548 it is R +
    // 2048.
    const uint64_t Q = LittleEndian::U32(sector + 504);
    const uint64_t indexAt = R + Q + 500;
    if (indexAt % 512 != 0 || indexAt + 512 > R + kFileBytes) {
        VTRACE("FATSaveByGroup - index position out of the file\n");
        return Outcome::EndFile;
    }
    if (!ReadOrClose(s, indexAt, sector, 512, 3)) return Outcome::Fail;
    // Byte length of the index, 16 per entry. Seen from indexAt, the tag is at 8, this length at
    // 12 and the first entry at 16.
    uint64_t P = LittleEndian::U32(sector + 12);
    VTRACE("FATSaveByGroup - Index Count %d ... \n", int(P / 16));
    // The index ends inside the file.
    const uint64_t room = R + kFileBytes - indexAt - 16;
    if (P > room) P = room / 16 * 16;
    // Room for the 16 leading bytes and every whole entry: P = 1008 gives (1 + 1) * 512 = 1024,
    // exactly 16 bytes and 63 entries.
    const size_t indexBytes = size_t(((P >> 9) + 1) * 512);
    std::vector<uint8_t> index(indexBytes);
    if (!ReadOrClose(s, indexAt, index.data(), indexBytes, 4)) return Outcome::Fail;
    if (!s.running.load()) {
        VTRACE("FATSaveByGroup - !m_running 2\n");
        return Outcome::EndEntry;
    }
    // Six misaligned entries are skipped per recording; the seventh ends its index.
    int misaligned = 0;
    for (uint64_t e = 0; e < P / 16 && 16 + (e + 1) * 16 <= indexBytes; ++e) {
        const uint8_t* ie = index.data() + 16 + e * 16;
        const uint32_t offset = LittleEndian::U32(ie + 8);
        const uint32_t size = LittleEndian::U32(ie + 12);
        // A zero offset marks the end of the used entries, even if the length claims more.
        if (offset == 0) break;
        // Index offsets count from the "movi" tag at byte 508, so offset 4 is the first chunk, at
        // R + 512.
        const uint64_t A = R + 508 + offset;
        if (A % 512 != 0) {
            if (misaligned > 5) {
                VTRACE("FATSaveByGroup - offset_error > 5\n");
                break;
            }
            ++misaligned;
            VTRACE("FATSaveByGroup - offset_sectbl%%512!=0 \n");
            continue;
        }
        const Outcome o = CopyChunk(s, out, R, A, size, encoded);
        if (o == Outcome::Next) continue;
        // The recording is left as if it were finished; Run then sees the cleared running flag and
        // stops the walk.
        if (o == Outcome::EndFile) break;
        return o;
    }
    return Outcome::Next;
}

}  // namespace

std::string GroupSaveJob::OutputName(const std::string& prefix, int n, JobOutputNames& names)
{
    return names.Take(prefix + "-" + std::to_string(n), ".avi");
}

bool GroupSaveJob::ReadSideArea(CardJobSession& s, uint64_t R, std::vector<uint8_t>& buffer, char kind, uint32_t shift)
{
    uint64_t area;
    const char* magic;
    uint32_t record;
    uint32_t head;
    // The three areas are 0x8000 bytes each and fill the end of the recording's space, in the
    // order 'q', 'r', 'g'.
    switch (kind) {
    case 'g':
        area = R + 0x7FF8000;
        magic = "ZTGI";
        record = 32;
        head = 8;
        break;
    case 'r':
        area = R + 0x7FF0000;
        magic = "ZTGS";
        record = 8;
        head = 8;
        break;
    case 'q':
        area = R + 0x7FE8000;
        magic = "ZTIQ";
        record = 24;
        head = 12;
        break;
    default:
        return true;
    }
    uint8_t first[512];
    if (!s.ReadAt(area, first, 512)) {
        CloseDevice(s);
        return false;
    }
    // A missing tag or an empty area means the recording has no such data, which is not a failure.
    if (std::memcmp(first, magic, 4) != 0) return true;
    uint32_t S = LittleEndian::U32(first + 4);
    if (S < 1) return true;
    if (S > 0x8000 - head) S = 0x8000 - head;  // the data stays inside its area
    // Rounded up to whole sectors: a head of 8 and 1600 bytes of data make 1608, read as 2048.
    const size_t count = (size_t(head) + S + 511) / 512 * 512;
    std::vector<uint8_t> data(count);
    if (!s.ReadAt(area, data.data(), count)) {
        CloseDevice(s);
        return false;
    }
    uint8_t* records = data.data() + head;
    // The first recording of an output keeps its numbers. Only whole records are renumbered,
    // through the 16-bit frame index in their first two bytes.
    if (shift != 0) {
        const uint32_t n = S / record;
        for (uint32_t i = 0; i < n; ++i) {
            uint8_t* r = records + size_t(i) * record;
            const uint16_t index = LittleEndian::U16(r);
            // For 'q', a zero index after the first record ends the renumbering; the bytes from
            // there on are still appended unchanged.
            if (kind == 'q' && i > 0 && index == 0) break;
            LittleEndian::PutU16(r, uint16_t(index + shift));
        }
    }
    buffer.insert(buffer.end(), records, records + S);
    return true;
}

bool GroupSaveJob::Run(CardJobSession& s, int option)
{
    s.WaitThreadStored("FATSaveByGroup Thread is not IsActive\n");
    s.Post(WM_SAVE_STARTED, 0);
    if (!VolumeNamed(s.volumePath)) {
        CloseDevice(s);
        VTRACE("fileHandle == INVALID_HANDLE_VALUE\n");
        return false;
    }
    if (!s.EnsureSubBlock()) return false;
    // OpenOutput tests for 1 and 2 only, so 0 and 3 both keep the whole frame.
    option &= 3;
    // One object for all entries, so that entries with equal prefixes do not overwrite each
    // other's files.
    JobOutputNames names;
    std::vector<uint8_t> encoded;
    for (GroupJob& job : s.jobs) {
        if (s.playList.empty()) {
            VTRACE("FATSaveByGroup: m_fettoplay_vector.empty()\n");
            return false;
        }
        Output out;
        // Starting at the full count makes the first usable file open an output.
        uint32_t k = kFilesPerOutput;
        int n = 0;
        const std::string prefix = job.Path();
        // The callback's bool cannot say why the walk ended; Next here means no error, even after
        // a stop or an EndEntry.
        Outcome failure = Outcome::Next;
        GroupEntryWalk::Walk(job, s.playList.size(), true, [&](size_t i) {
            if (!s.running.load()) {
                VTRACE("FATSaveByGroup - !m_running 1\n");
                return false;
            }
            const FileEntry& entry = s.playList[i];
            // Skipped files do not count towards the 14 of an output.
            if (entry.FrameRate() == 0) {
                VTRACE("FATSaveByGroup - file %u claims 0 frames per second, skipped\n", entry.DirectoryIndex());
                return true;
            }
            if (k == kFilesPerOutput) {
                uint8_t first[512];
                if (!ReadOrClose(s, entry.Address(s.dataStart), first, 512, 1)) {
                    failure = Outcome::Fail;
                    return false;
                }
                if (!OpenOutput(out, entry, first, option, OutputName(prefix, n, names))) {
                    failure = Outcome::Fail;
                    return false;
                }
                k = 0;
            }
            const Outcome o = CopyFile(s, out, entry, encoded);
            if (o == Outcome::Fail || o == Outcome::WriteFail) {
                failure = o;
                return false;
            }
            if (o == Outcome::EndEntry) return false;
            ++k;
            // A full output is ended at once and the next file opens another: 30 files give "-0"
            // and "-1" with 14 each and "-2" with 2.
            if (k == kFilesPerOutput) {
                ++n;
                if (!EndOutput(out)) {
                    failure = Outcome::WriteFail;
                    return false;
                }
            }
            if (!s.running.load()) {
                VTRACE("FATSaveByGroup - !m_running 4\n");
                return false;
            }
            return true;
        });
        // What was copied before the failure is still completed; the job then returns without the
        // finished message.
        if (failure == Outcome::Fail) {
            EndOutput(out);
            return false;
        }
        // After a WriteFail the output is dropped unfinished. If EndOutput itself failed, it has
        // already removed the file and DropOutput does nothing.
        if (failure == Outcome::WriteFail || !EndOutput(out)) {
            DropOutput(out);
            s.Post(WM_JOB_FINISHED, 0);
            s.Post(WM_JOB_NOTICE, JOB_NOTICE_DISK_FULL);
            VTRACE("FATSaveByGroup - AVI Write file Fail, Please check your disk !! \n");
            return true;
        }
        // The current output is complete by now; the remaining entries are left out, but the
        // finished message is still sent.
        if (!s.running.load()) {
            VTRACE("FATSaveByGroup - !m_running 5\n");
            break;
        }
    }
    s.Post(WM_JOB_FINISHED, 0);
    return true;
}
