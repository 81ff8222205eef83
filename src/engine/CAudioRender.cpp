/*
 * Writes audio frames as PCM blocks into a looping device buffer and measures how far the write
 * cursor leads the play cursor. Create opens the device and SetFormat rebuilds the ring for
 * another format. Process first judges the two cursors, then locks and fills one block, and starts
 * the buffer if it was idle. The write position, wrap mark and playing flag describe one state, so
 * they go back to zero together when playback stops or the cursors fall out of step.
 */
#include "engine/CAudioRender.h"

#include <cstring>

#include "media/Adpcm.h"
#include "platform/Trace.h"

using velkor::SoundResult;

CAudioRender::CAudioRender() = default;

CAudioRender::~CAudioRender() { Reset(); }

bool CAudioRender::Create(void* /*window*/)
{
    // A repeated call keeps an open device and an existing ring and makes only what is missing.
    if (!m_pDS8) {
        m_pDS8 = velkor::OpenSoundDevice();
        if (!m_pDS8) {
            VTRACE("DirectSound: DirectSoundCreate8 cannot create DirectSound Object!\n");
            VTRACE("CAudioCtx: can't create DirectSound Object...\n");
            return false;
        }
    }
    if (!m_pDSBuf8) CreateBuffer();
    return m_pDSBuf8 != nullptr;
}

bool CAudioRender::CreateBuffer()
{
    m_pDSBuf8.reset();
    velkor::SoundFormat format;
    format.channels = m_wChannels;
    format.sampleRate = m_nSampleRate;
    format.bitsPerSample = m_wBitsPerSample;
    // This value stands when there is no device, so the switch below traces that case too.
    SoundResult result = SoundResult::Uninitialized;
    // Multiplied in 64 bits, so that an oversized ring is caught by the range check instead of
    // wrapping to a small number. The defaults give 16160 * 60 = 969600 bytes.
    const uint64_t ring = static_cast<uint64_t>(m_nBlockSize) * m_nBlockCount;
    if (m_pDS8) {
        if (ring == 0 || ring > 0x7FFFFFFF)
            result = SoundResult::InvalidParam;
        else
            result = m_pDS8->CreateBuffer(format, static_cast<uint32_t>(ring), &m_pDSBuf8);
    }
    switch (result) {
    case SoundResult::Ok:
        VTRACE("DirectSound: create buffer ok\n");
        break;
    case SoundResult::OutOfMemory:
        VTRACE("DirectSound: the DirectSound subsystem could not allocate sufficient memory to complete the caller's "
               "request\n");
        break;
    case SoundResult::InvalidParam:
        VTRACE("DirectSound: an invalid parameter was passed to the returning function\n");
        break;
    case SoundResult::BadFormat:
        VTRACE("DirectSound: wave format is not supported\n");
        break;
    case SoundResult::Uninitialized:
        VTRACE("DirectSound: the IDirectSound8::Initialize() method has not been called or has not been called "
               "successfully before other methods were called\n");
        break;
    default:
        VTRACE("DirectSound: create buffer failed with 0x%08x\n", 0x80004005u);
        break;
    }
    if (result != SoundResult::Ok) m_pDSBuf8.reset();
    return m_pDSBuf8 != nullptr;
}

void CAudioRender::Stop()
{
    m_bPlaying = false;
    m_nWritePos = 0;
    m_nWrapMark = 0;
    if (m_pDSBuf8) {
        // -10000 is DirectSound's silence. m_nVolume keeps the wanted volume, and Process sets it
        // again when playback next starts.
        m_pDSBuf8->SetVolume(-10000);
        m_pDSBuf8->Stop();
        m_pDSBuf8->SetCurrentPosition(0);
    }
}

bool CAudioRender::SetVolume(int32_t volume)
{
    if (m_pDSBuf8) {
        m_nVolume = volume;
        m_pDSBuf8->SetVolume(volume);
    }
    return true;
}

void CAudioRender::Reset()
{
    if (!m_pDSBuf8) return;
    Stop();
    m_pDSBuf8.reset();
}

bool CAudioRender::SetFormat(uint32_t tagChannels, uint32_t sampleRate, uint32_t bitsPerSample)
{
    // For example 0x00010011 splits into tag 17 and 1 channel.
    const uint16_t tag = static_cast<uint16_t>(tagChannels & 0xFFFF);
    const uint16_t channels = static_cast<uint16_t>(tagChannels >> 16);
    if (tag == m_wFormatTag && channels == m_wChannels && sampleRate == m_nSampleRate) return true;
    // The ring is silenced and the cursors cleared before the block size changes, because
    // positions counted in old blocks mean nothing in the new ring.
    Stop();
    m_wFormatTag = tag;
    m_wChannels = channels;
    m_nSampleRate = sampleRate;
    m_wBitsPerSample = static_cast<uint16_t>(bitsPerSample);
    if (tag == 17 && bitsPerSample == 4) m_wBitsPerSample = 16;  // the ring holds the decoded PCM
    // Bytes in one second: 16 bits at 8080 Hz give 16 * 8080 / 8 = 16160. The product is taken in
    // 64 bits so that a large rate cannot overflow it before the division.
    m_nBlockSize = static_cast<uint32_t>(static_cast<uint64_t>(m_wBitsPerSample) * sampleRate / 8);
    // The old ring goes before the rate is checked, so a refused format leaves no ring and Process
    // then answers -1.
    Reset();
    // The rate comes from a file on disk: a rate of 0 would make a block of
    // 0 bytes (and the queued time a division by zero), a huge one overflows,
    // and a rate of a few hertz makes the sound device wait minutes for one
    // period, so that closing it hangs.
    if (sampleRate < kMinSampleRate || sampleRate > 192000 || m_nBlockSize == 0) {
        VTRACE("DirectSound: an invalid parameter was passed to the returning function\n");
        return false;
    }
    return CreateBuffer();
}

// Unlike Stop this leaves the volume alone. Process calls it in the middle of a write and carries
// on: the frame at hand goes into the first block and playback starts again from there.
void CAudioRender::Restart()
{
    m_bPlaying = false;
    if (m_pDSBuf8) m_pDSBuf8->Stop();
    m_nWritePos = 0;
    m_nWrapMark = 0;
    if (m_pDSBuf8) m_pDSBuf8->SetCurrentPosition(0);
}

void CAudioRender::AdvanceBlock()
{
    m_nWritePos += m_nBlockSize;
    // The cursor wraps as soon as another whole block would not fit, so a block never straddles
    // the end of the ring. With the defaults the last block starts at 953440; after it the cursor
    // stands at 969600, which becomes the wrap mark, and writing resumes at 0.
    if (static_cast<uint64_t>(m_nWritePos) + m_nBlockSize > GetRingSize()) {
        m_nWrapMark = m_nWritePos;
        m_nWritePos = 0;
    }
}

uint32_t CAudioRender::QueryQueuedMs() const
{
    if (!m_pDSBuf8 || !m_bPlaying || m_nBlockSize == 0) return 0;
    uint32_t play = 0;
    if (!m_pDSBuf8->GetCurrentPosition(&play)) return 0;
    const uint64_t w = m_nWritePos;
    // A write cursor behind the play cursor is normal only after a wrap, while the play cursor is
    // still in the upper half. The queue is then the rest up to the mark plus the new start: w
    // 16160, mark 969600 and play 953440 give 32320 bytes, or 2000 ms. Otherwise the sound has run
    // dry and 0 is answered.
    if (w < play) {
        if (m_nWrapMark == 0 || play <= GetRingSize() / 2) return 0;
        return static_cast<uint32_t>((w + m_nWrapMark - play) * 1000 / m_nBlockSize);
    }
    // A lead of more than half the ring (30 seconds by default) counts as out of step, the case in
    // which Process restarts.
    if (w - play > GetRingSize() / 2) return 0;
    return static_cast<uint32_t>((w - play) * 1000 / m_nBlockSize);
}

bool CAudioRender::QueryQueued(int* queuedMs, int64_t* playedMs)
{
    const uint32_t queued = QueryQueuedMs();
    if (queuedMs) *queuedMs = static_cast<int>(queued);
    if (playedMs) {
        // Each counted block lasts 1000 ms: 5 blocks written with 1500 ms still queued means 3500
        // ms played. The comparison below keeps the answer from going negative.
        const int64_t written = m_bPlaying ? static_cast<int64_t>(m_nBlocksSinceStart) * 1000 : 0;
        *playedMs = written > queued ? written - queued : 0;
    }
    return m_pDSBuf8 != nullptr;
}

int CAudioRender::Process(_frame_t* frame, int* queuedMs)
{
    if (queuedMs) *queuedMs = 0;
    if (!m_pDSBuf8) {
        VTRACE("CAudioCtx::Process ddsound init failed cuz no device or something \n");
        return -1;
    }
    const uint32_t ring = GetRingSize();
    if (m_bPlaying) {
        uint32_t play = 0;
        // Without a play position the lead cannot be judged, so everything returns to the idle
        // state and the next call starts afresh.
        if (!m_pDSBuf8->GetCurrentPosition(&play)) {
            m_bPlaying = false;
            m_pDSBuf8->Stop();
            m_nWritePos = 0;
            m_nWrapMark = 0;
            m_pDSBuf8->SetCurrentPosition(0);
            VTRACE("CAudioCtx::Process GetCurrentPosition failed \n");
            return -1;
        }
        const uint32_t w = m_nWritePos;
        if (w < play) {
            // The same test as in QueryQueuedMs, but here a dry ring is restarted. The queued time
            // then stays at the 0 set on entry.
            if (m_nWrapMark == 0 || play <= ring / 2) {
                VTRACE(
                    "CAudioCtx::Process Stop playing, &&&&&&&&&&&&&&&&&&&& play pos %d > current pos %d ,  diff %d\n",
                    static_cast<int>(play), static_cast<int>(w), static_cast<int>(play - w));
                Restart();
            } else if (queuedMs) {
                *queuedMs = static_cast<int>((static_cast<uint64_t>(w) + m_nWrapMark - play) * 1000 / m_nBlockSize);
            }
        } else {
            if (w - play > ring / 2) {
                VTRACE("CAudioCtx::Process Stop playing, &&&&&&&&&&&&&&&&&&&& current pos %d > play pos %d too much , "
                       "diff %d\n",
                       static_cast<int>(w), static_cast<int>(play), static_cast<int>(w - play));
                Restart();
            } else {
                // The write cursor is ahead again, so the play cursor has wrapped as well and the
                // mark is used up. If it stayed set, a later dry ring could pass for a wrapped
                // one.
                m_nWrapMark = 0;
                if (queuedMs) *queuedMs = static_cast<int>(static_cast<uint64_t>(w - play) * 1000 / m_nBlockSize);
            }
        }
    } else {
        // When idle, writing begins at the first block, because playback will start from position
        // 0.
        m_nWritePos = 0;
        m_nWrapMark = 0;
        if (!m_pDSBuf8->SetCurrentPosition(0)) {
            VTRACE("CAudioCtx::Process SetCurrentPosition failed \n");
            return -1;
        }
    }

    if (!frame || frame->fsize < 1 || !frame->fdata || frame->ftype != ft_imaadpcm) {
        VTRACE("CAudioCtx::Process audio data ????? afrm.fsize %d < 1 || afrm.ftype %d != ft_imaadpcm  \n",
               frame ? static_cast<int>(frame->fsize) : 0, frame ? static_cast<int>(frame->ftype) : 0);
        AdvanceBlock();
        return 0;
    }

    uint8_t *part1 = nullptr, *part2 = nullptr;
    uint32_t size1 = 0, size2 = 0;
    SoundResult lock = m_pDSBuf8->Lock(m_nWritePos, m_nBlockSize, &part1, &size1, &part2, &size2);
    if (lock == SoundResult::BufferLost) {
        VTRACE("CAudioCtx::Process1 DSERR_BUFFERLOST \n");
        // Lost buffer memory is restored and locked once more; a second failure gives up without
        // moving the cursor.
        m_pDSBuf8->Restore();
        lock = m_pDSBuf8->Lock(m_nWritePos, m_nBlockSize, &part1, &size1, &part2, &size2);
        if (lock != SoundResult::Ok) {
            VTRACE("CAudioCtx::Process2 DSERR_BUFFERLOST \n");
            return -1;
        }
    } else if (lock != SoundResult::Ok) {
        return -1;
    }
    // The code below fills one contiguous block, so a split or short lock is undone and refused.
    if (part2 != nullptr || size1 < m_nBlockSize) {
        m_pDSBuf8->Unlock(part1, size1, part2, size2);
        VTRACE("CAudioCtx::Process m_pDSBuf8->Unlock continue\n");
        return -1;
    }

    uint32_t used = 0;
    // A frame of exactly one block is taken as PCM whatever the format tag says; other sizes are
    // decoded, and only for tags 17 and 2.
    if (frame->fsize == m_nBlockSize) {
        std::memcpy(part1, frame->fdata, m_nBlockSize);
        used = m_nBlockSize;
    } else if (m_wFormatTag == 17 || m_wFormatTag == 2) {
        used = DecodeAdpcm(frame->fdata, part1, m_nBlockSize, ADPCM_KIND_IMA_MONO, frame->fsize, ADPCM_BLOCK_SIZE,
                           m_wBitsPerSample == 16, false, false, m_nSampleRate);
    }
    // A decode that does not fill the block exactly is replaced by silence. The block still counts
    // as one second, which keeps the queued and played times in step with the ring.
    if (used != m_nBlockSize) {
        std::memset(part1, 0, m_nBlockSize);
        VTRACE("CAudioCtx::Process used!=DSB8_NOTIFY_SIZE \n");
    }
    m_pDSBuf8->Unlock(part1, size1, part2, size2);
    AdvanceBlock();

    if (m_bPlaying) {
        ++m_nBlocksSinceStart;
        return 0;
    }
    // Playback starts only now that the first block holds data. The volume has to be set here
    // because Stop may have muted the buffer.
    m_pDSBuf8->SetCurrentPosition(0);
    m_pDSBuf8->SetVolume(m_nVolume);
    if (m_pDSBuf8->Play(true)) {
        m_bPlaying = true;
        m_nBlocksSinceStart = 1;
        VTRACE("CAudioCtx::Process Audio start to play ~~~~~~~~~~~~ \n");
        return 0;
    }
    // The cursor goes back, so the next call overwrites this block and tries to start again.
    m_nWritePos = 0;
    m_nWrapMark = 0;
    VTRACE("CAudioCtx::Process Start to play failed XXX \n");
    return -1;
}
