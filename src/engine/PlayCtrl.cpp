// Play control: transport operations, rings, the play loop, the reader and
// the next-file thread.
#include "engine/PlayCtrl.h"

#include <algorithm>
#include <chrono>
#include <new>

#include "common/TickTime.h"
#include "engine/PlayClock.h"
#include "platform/Clock.h"
#include "platform/Trace.h"

PlayCtrl::PlayCtrl() { Construct(); }

PlayCtrl::PlayCtrl(uint32_t videoWindowSize)
    : m_videoWindowSize(std::max(videoWindowSize, 3 * kVideoRoom))
{
    Construct();
}

void PlayCtrl::Construct()
{
    // Not zeroed: the windows are written before they are read.
    m_videoWindow.reset(new (std::nothrow) uint8_t[m_videoWindowSize]);
    m_audioWindow.reset(new (std::nothrow) uint8_t[kAudioWindowSize]);
    if (!m_videoWindow || !m_audioWindow)
        VTRACE("PlayCtrl::PlayCtrl - data window allocation failed \n");
    m_videoRing.assign(kVideoRingSize, MediaVideoFrame{});
    m_audioRing.assign(kAudioRingSize, MediaAudioChunk{});
    ResetQueuesUnlocked();
    m_low.store(true);
}

PlayCtrl::~PlayCtrl()
{
    StopThreads();
    // The derived class has gone already; close the codecs without events.
    if (!m_activeCodec.load()) return;
    for (auto& slot : m_slot) {
        MediaDecoderInstance* codec = slot.load();
        if (codec && codec->IsOpen()) codec->Close();
    }
}

bool PlayCtrl::OnAudioQuery(int* queuedMs, int64_t* playedMs)
{
    if (queuedMs) *queuedMs = 0;
    if (playedMs) *playedMs = 0;
    return false;
}

void PlayCtrl::OnAudioFlush() {}

// ---------------------------------------------------------------------------
// Helpers

void PlayCtrl::SleepUnless(unsigned ms, const std::atomic<bool>& stop, WakeSignal& signal)
{
    const uint64_t end = velkor::TickCountNs() + uint64_t(ms) * 1000000ull;
    for (;;) {
        if (stop.load()) return;
        const uint64_t now = velkor::TickCountNs();
        if (now >= end) return;
        const uint64_t left = std::min<uint64_t>(end - now, uint64_t(kWakeMs) * 1000000ull);
        std::unique_lock<std::mutex> lock(signal.mutex);
        signal.cond.wait_for(lock, std::chrono::nanoseconds(left), [&] { return stop.load(); });
    }
}

void PlayCtrl::Wake(WakeSignal& signal)
{
    // The change to wake for is made before; taking the mutex orders it
    // before the waiter's next look (or its wait).
    { std::lock_guard<std::mutex> lock(signal.mutex); }
    signal.cond.notify_all();
}

void PlayCtrl::WakeReader()
{
    m_wakeCount.fetch_add(1);
    Wake(m_readerWake);
}

template <typename Ready>
void PlayCtrl::WaitUntil(const std::atomic<bool>& stop, Ready ready)
{
    std::unique_lock<std::mutex> lock(m_readerWake.mutex);
    while (!stop.load() && !ready())
        m_readerWake.cond.wait_for(lock, std::chrono::milliseconds(kWakeMs));
}

void PlayCtrl::WaitForWake(uint32_t seen, const std::atomic<bool>& stop)
{
    std::unique_lock<std::mutex> lock(m_readerWake.mutex);
    m_readerWake.cond.wait_for(lock, std::chrono::milliseconds(kWakeMs),
                               [&] { return stop.load() || m_wakeCount.load() != seen; });
}

template <typename T>
void PlayCtrl::StopWorker(WakeSignal& signal)
{
    if (WrenThread<T>::IsAlive()) {
        WrenThread<T>::m_bStop.store(true);
        Wake(signal);
    }
    WrenThread<T>::Stop();
}

void PlayCtrl::StopPlayThread() { StopWorker<PlayCtrl>(m_playWake); }

void PlayCtrl::StopNextFileThread() { StopWorker<int>(m_nextWake); }

void PlayCtrl::StopReader() { StopWorker<char>(m_readerWake); }

void PlayCtrl::SetNextState(int state)
{
    m_nextState.store(state);
    WakeReader();
}

bool PlayCtrl::HasCodec()
{
    MediaDecoderInstance* codec = m_activeCodec.load();
    return codec && codec->IsOpen();
}

bool PlayCtrl::IsOpen() { return HasCodec(); }

int PlayCtrl::GetListCount() { return m_listCount.load(); }

bool PlayCtrl::ListPath(int index, std::string* path)
{
    std::lock_guard<std::mutex> lock(m_listMutex);
    if (index < 0 || static_cast<size_t>(index) >= m_list.size()) return false;
    *path = m_list[index].path;
    return true;
}

void PlayCtrl::WaitPlayThreadLeaving()
{
    // A play thread that is alive while the state is no longer "playing", or
    // whose loop has ended (the end of the list, before the state changes),
    // is running its end sequence; let it finish before touching the codecs.
    if (PlayThread::IsAlive() && (m_state.load() != kStatePlay || !m_loopActive.load()))
        StopPlayThread();
}

void PlayCtrl::StopThreads()
{
    StopPlayThread();
    StopReader();
    StopNextFileThread();
}

void PlayCtrl::StopWhenPlaying()
{
    if (m_state.load() == kStatePlay) StopLocked();
    // Whatever the state said, no thread may be left using a codec.
    StopThreads();
}

void PlayCtrl::StartNextFileThread(bool async)
{
    // A next-file thread that is still leaving would make the start a no-op
    // and leave the state at "started" for good.
    StopNextFileThread();
    m_nextState.store(kNextStarted);
    const bool ok = async ? NextFileThread::StartAsync() : NextFileThread::Start();
    if (!ok) m_nextState.store(kNextNone);
}

// ---------------------------------------------------------------------------
// Transport

int PlayCtrl::SetCodecs(MediaDecoderInstance* a, MediaDecoderInstance* b)
{
    WaitPlayThreadLeaving();
    StopWhenPlaying();
    if (m_activeCodec.load()) CloseCodecs();
    m_slot[0].store(a);
    m_slot[1].store(b);
    m_activeSlot.store(0);
    m_activeCodec.store(a);
    m_readerCodec.store(a);
    m_state.store(kStateStop);
    return 0;
}

int PlayCtrl::CloseCodecs()
{
    WaitPlayThreadLeaving();
    StopWhenPlaying();
    for (auto& slot : m_slot) {
        MediaDecoderInstance* codec = slot.load();
        if (codec) codec->Close();
        slot.store(nullptr);
    }
    m_activeCodec.store(nullptr);
    m_readerCodec.store(nullptr);
    m_nextState.store(kNextNone);
    m_state.store(kStateIdle);
    return 0;
}

int PlayCtrl::OpenFile(const std::string& path)
{
    WaitPlayThreadLeaving();
    return OpenFileLocked(path);
}

int PlayCtrl::OpenFileLocked(const std::string& path)
{
    MediaDecoderInstance* codec = m_activeCodec.load();
    if (!codec) return -1;
    StopWhenPlaying();
    m_nextState.store(kNextNone);
    const int r = codec->Open(path.c_str(), true);
    if (r != 0) return r;
    const MediaVideoFormat* format = codec->GetVideoFormat();
    if (!format || format->format != MEDIA_VIDEO_MJPEG) {
        codec->Close();
        return -2;
    }
    m_readerCodec.store(codec);
    m_position.store(0);
    OnEvent(kEventOpened, codec);
    uint32_t total = codec->GetTotalFrames();
    OnEvent(kEventStreamInfo, &total);
    ShowNextFrame();
    return 0;
}

int PlayCtrl::PlayFile(const std::string& path)
{
    WaitPlayThreadLeaving();
    m_listMode.store(kListModeSingle);
    const int r = OpenFileLocked(path);
    m_state.store(r == 0 ? kStateStop : kStateIdle);
    return r;
}

int PlayCtrl::Close()
{
    WaitPlayThreadLeaving();
    return CloseLocked();
}

int PlayCtrl::CloseLocked()
{
    MediaDecoderInstance* codec = m_activeCodec.load();
    if (!codec) return -1;
    StopWhenPlaying();
    codec->Close();
    OnEvent(kEventClosed, nullptr);
    return 0;
}

int PlayCtrl::Play()
{
    if (!HasCodec() || !m_videoWindow || !m_audioWindow) return 1;
    WaitPlayThreadLeaving();
    if (m_state.load() != kStatePlay) {
        // Workers of an earlier run that are still around go first.
        StopReader();
        StopNextFileThread();
        m_state.store(kStatePlay);
        {
            std::lock_guard<std::mutex> lock(m_seekMutex);
            m_loopActive.store(true);
        }
        if (!PlayThread::Start()) {
            std::lock_guard<std::mutex> lock(m_seekMutex);
            m_loopActive.store(false);
            m_state.store(kStatePause);
        }
    }
    return 0;
}

int PlayCtrl::Pause()
{
    if (HasCodec() && m_state.load() == kStatePlay) {
        m_state.store(kStatePause);
        StopPlayThread();
        return 0;
    }
    return 1;
}

int PlayCtrl::Stop()
{
    if (!HasCodec()) return 1;
    WaitPlayThreadLeaving();
    return StopLocked();
}

int PlayCtrl::StopLocked()
{
    const int state = m_state.load();
    if (state == kStatePlay) {
        m_state.store(kStateStop);
        StopPlayThread();
        StopNextFileThread();
    } else if (state == kStatePause) {
        StopReader();
        StopNextFileThread();
        m_state.store(kStateStop);
        OnEvent(kEventStopped, nullptr);
        SeekPresentSeek();
    }
    return 0;
}

int PlayCtrl::Seek(int frameIndex)
{
    if (!HasCodec()) return 1;
    {
        std::lock_guard<std::mutex> lock(m_seekMutex);
        // (A request seen while the loop is inactive is the end sequence's
        // own seek; the wait below lets it finish.)
        if (m_seekReq.load() && m_loopActive.load()) return 0;
        if (m_loopActive.load() && m_state.load() == kStatePlay) {
            // The play loop carries it out (or its end sequence does).
            m_seekTarget.store(frameIndex);
            m_seekReq.store(true);
            return frameIndex;
        }
    }
    WaitPlayThreadLeaving();
    StopThreads();
    return SeekNotPlaying(frameIndex);
}

int PlayCtrl::SeekNotPlaying(int frameIndex)
{
    MediaDecoderInstance* codec = m_activeCodec.load();
    if (!codec || !codec->IsOpen()) return 1;
    m_seekReq.store(true);
    int position = codec->SeekVideo(static_cast<uint32_t>(std::max(frameIndex, 0)));
    if (position < 0) position = 0;  // no index: the reader starts over
    m_position.store(position);
    OnEvent(kEventPosition, &position);
    m_seekReq.store(false);
    ShowNextFrame();
    m_state.store(kStatePause);
    return position;
}

void PlayCtrl::ShowNextFrame()
{
    MediaDecoderInstance* codec = m_activeCodec.load();
    if (!codec) return;
    MediaVideoFrame* frame = nullptr;
    if (codec->ReadNextVideoFrame(&frame) && frame && frame->data) {
        frame->listIndex = static_cast<uint32_t>(m_listIndex.load());
        frame->codecTag = reinterpret_cast<uintptr_t>(codec);
        OnVideoFrame(frame);
    }
    if (frame) codec->ReleaseVideoFrame(frame);
}

void PlayCtrl::SeekPresentSeek()
{
    SeekNotPlaying(0);
    ShowNextFrame();
    SeekNotPlaying(0);
}

void PlayCtrl::SetSpeed(int index)
{
    if (index < 0 || index > 8 || index == m_speed.load()) return;
    m_speed.store(index);
    m_speedChanged.store(true);
    WakeReader();  // the ring limits change with the speed
}

int PlayCtrl::SetPlayList(const std::vector<ListFileInfo>& list)
{
    if (list.empty()) return 0;
    // The reader and the next-file thread read the list.
    WaitPlayThreadLeaving();
    StopWhenPlaying();
    {
        std::lock_guard<std::mutex> lock(m_listMutex);
        m_list = list;
        m_listCount.store(static_cast<int>(m_list.size()));
    }
    m_listMode.store(kListModeList);
    m_listIndex.store(0);
    m_rangeOn.store(false);
    return 0;
}

void PlayCtrl::ClearPlayList()
{
    WaitPlayThreadLeaving();
    StopWhenPlaying();
    std::lock_guard<std::mutex> lock(m_listMutex);
    m_list.clear();
    m_listCount.store(0);
}

int PlayCtrl::PlayIndex(int index)
{
    const int count = m_listCount.load();
    if (count == 0 || static_cast<unsigned>(index) > static_cast<unsigned>(count - 1)) return -1;
    std::string path;
    if (!ListPath(index, &path)) return -1;
    WaitPlayThreadLeaving();
    StopWhenPlaying();
    m_listMode.store(kListModeList);
    m_listIndex.store(index);
    if (m_rangeOn.load() && (index < m_rangeFirst.load() || index > m_rangeLast.load()))
        m_rangeOn.store(false);
    if (HasCodec()) CloseLocked();
    m_slotListIndex[m_activeSlot.load()].store(index);
    const int r = OpenFileLocked(path);
    m_state.store(r == 0 ? kStateStop : kStateIdle);
    return r;
}

int PlayCtrl::SetPlayRange(int first, int last)
{
    if (first < 0 || last >= m_listCount.load() || first > last) {
        m_rangeOn.store(false);
        return 0;
    }
    m_rangeFirst.store(first);
    m_rangeLast.store(last);
    m_rangeOn.store(true);
    return 1;
}

// ---------------------------------------------------------------------------
// Rings

int PlayCtrl::PushVideoFrame(const MediaVideoFrame& frame, int* dropped)
{
    m_videoLock.Lock();
    if (dropped) *dropped = 0;
    const int k = PlayClock::RingK(m_speed.load());
    const int count = m_videoCount.load();
    if (!m_low.load() && count < 150 * k) m_low.store(true);
    if (count >= 300 * k || count >= kVideoRingSize) {
        m_low.store(false);
        m_videoLock.Unlock();
        return 1;
    }
    if (dropped) *dropped = m_dropped;
    m_dropped = 0;
    m_videoRing[m_videoWrite] = frame;
    m_videoWrite = (m_videoWrite + 1) % kVideoRingSize;
    m_videoCount.store(count + 1);
    m_videoLock.Unlock();
    return 0;
}

int PlayCtrl::PushAudioChunk(const MediaAudioChunk& chunk)
{
    m_audioLock.Lock();
    const int k = PlayClock::RingK(m_speed.load());
    const int count = m_audioCount.load();
    if (count >= 10 * k || count >= kAudioRingSize) {
        m_audioLock.Unlock();
        return 1;
    }
    m_audioRing[m_audioWrite] = chunk;
    m_audioWrite = (m_audioWrite + 1) % kAudioRingSize;
    m_audioCount.store(count + 1);
    m_audioLock.Unlock();
    return 0;
}

MediaVideoFrame* PlayCtrl::PopVideoFrame(MediaVideoFrame* out, int n)
{
    if (!out) return nullptr;
    m_videoLock.Lock();
    int count = m_videoCount.load();
    if (count == 0) {
        m_videoLock.Unlock();
        return nullptr;
    }
    int taken = 0;
    const int most = std::max(n, 0) + 1;
    while (taken < most && count > 0) {
        *out = m_videoRing[m_videoRead];
        m_videoRead = (m_videoRead + 1) % kVideoRingSize;
        --count;
        ++taken;
        // The taken frame stays in use until it is presented, so the reader
        // may write only up to its start.
        m_videoConsumed.store(out->data);
        if (out->frameIndex == 0) break;  // a file's first frame is never skipped over
    }
    m_videoCount.store(count);
    m_dropped += taken - 1;
    m_videoLock.Unlock();
    if (taken > 1) m_droppedTotal.fetch_add(static_cast<uint64_t>(taken - 1));
    WakeReader();  // room in the ring and the window
    return out;
}

MediaAudioChunk* PlayCtrl::PopAudioChunk(MediaAudioChunk* out)
{
    if (!out) return nullptr;
    m_audioLock.Lock();
    const int count = m_audioCount.load();
    if (count == 0) {
        m_audioLock.Unlock();
        return nullptr;
    }
    *out = m_audioRing[m_audioRead];
    m_audioRead = (m_audioRead + 1) % kAudioRingSize;
    m_audioCount.store(count - 1);
    m_audioConsumed.store(out->data);
    m_audioLock.Unlock();
    WakeReader();
    return out;
}

void PlayCtrl::ResetQueues()
{
    m_videoLock.Lock();
    m_audioLock.Lock();
    ResetQueuesUnlocked();
    m_audioLock.Unlock();
    m_videoLock.Unlock();
    WakeReader();
}

void PlayCtrl::ResetQueuesUnlocked()
{
    m_videoCount.store(0);
    m_videoRead = m_videoWrite = 0;
    m_audioCount.store(0);
    m_audioRead = m_audioWrite = 0;
    m_dropped = 0;
    m_videoWp = m_videoWindow.get();
    m_audioWp = m_audioWindow.get();
    m_videoConsumed.store(m_videoWindow.get());
    m_audioConsumed.store(m_audioWindow.get());
}

// ---------------------------------------------------------------------------
// Next-file thread

void PlayCtrl::Run(int*) { OpenNextFileThread(); }

void PlayCtrl::OpenNextFileThread()
{
    const int standby = 1 - m_activeSlot.load();
    SleepUnless(kNextFileDelayMs, NextFileThread::m_bStop, m_nextWake);
    if (NextFileThread::m_bStop.load()) {
        SetNextState(kNextNone);
        return;
    }
    m_nextState.store(kNextOpening);
    const int count = m_listCount.load();
    const int current = m_listIndex.load();
    const bool range = m_rangeOn.load();
    if (!range && current >= count - 1) {
        SetNextState(kNextNone);
        return;
    }
    const int next = (range && current >= m_rangeLast.load()) ? m_rangeFirst.load() : current + 1;
    MediaDecoderInstance* codec = m_slot[standby].load();
    std::string path;
    if (!codec || codec == m_activeCodec.load() || !ListPath(next, &path)) {
        SetNextState(kNextNone);
        return;
    }
    codec->Close();
    m_slotListIndex[standby].store(next);
    if (codec->Open(path.c_str(), true) != 0) {
        SetNextState(kNextNone);
        return;
    }
    const MediaVideoFormat* format = codec->GetVideoFormat();
    if (!format || format->format != MEDIA_VIDEO_MJPEG || codec->GetTotalFrames() < 1) {
        codec->Close();
        SetNextState(kNextNone);
        return;
    }
    SetNextState(kNextReady);
}

// ---------------------------------------------------------------------------
// Play loop

void PlayCtrl::Run(PlayCtrl*)
{
    if (m_playMode == kPlayModeBuffered) ProcessBufferMode();
}

namespace {

int64_t NowNs() { return static_cast<int64_t>(GetTickTimeNs()); }

}  // namespace

void PlayCtrl::ProcessBufferMode()
{
    const std::atomic<bool>& stop = PlayThread::m_bStop;
    VTRACE("ProcessBufferMode() Start , file index %d .. \n", m_listIndex.load());
    OnEvent(kEventLoopStart, nullptr);
    m_handedOver.store(false);

    bool audioRefused = false;
    bool nextAudioTaken = false;
    bool noVideo = false;
    int speed = PlayClock::ClampSpeed(m_speed.load());
    double factor = PlayClock::Factor(speed);
    int64_t base = 0;
    int skip = 0;
    int latency = 0;
    uint64_t durationNs = 1;
    int64_t durationMs = 0;
    uint32_t total = 0;
    int fps = 1;
    int internalSeek = -1;

    MediaVideoFrame cur{};
    MediaVideoFrame last{};
    bool haveCur = false;
    bool haveLast = false;
    MediaAudioChunk audio{};
    bool haveAudio = false;

    // Played position of the audio output at the last accepted chunk. After
    // a resynchronisation the loop follows its own clock until it moves.
    int64_t lastPlayed = -1;
    bool resyncHold = false;

    enum class Next { Restart, FileInfo, End };
    Next next = Next::Restart;
    bool clockPending = false;

    auto take = [&](MediaVideoFrame* out, int n) -> bool {
        if (!PopVideoFrame(out, n)) return false;
        last = *out;
        haveLast = true;
        return true;
    };
    auto lastIndex = [&]() -> int {
        return haveLast ? static_cast<int>(last.frameIndex) : m_position.load();
    };

    while (next != Next::End) {
        if (next == Next::Restart) {
            // Restart point: a fresh reader on the active codec.
            m_readerCodec.store(m_activeCodec.load());
            m_readerState.store(0);
            if (!ReaderThreadBase::Start()) break;
            while (m_readerState.load() == 0 && !stop.load() && ReaderThreadBase::IsAlive())
                velkor::SleepMs(10);
            SleepUnless(200, stop, m_playWake);
            haveAudio = false;
            haveCur = take(&cur, 0);
            // Without a frame yet, the clock starts from the first one taken.
            clockPending = !haveCur;
        }

        // File information point.
        {
            MediaDecoderInstance* codec = m_activeCodec.load();
            durationNs = std::max<uint64_t>(codec->GetFrameDuration(), 1);
            durationMs = static_cast<int64_t>(durationNs / 1000000);
            total = codec->GetTotalFrames();
            fps = static_cast<int>(std::max<uint32_t>(codec->GetFrameRate(), 1));
            skip = 0;
            noVideo = false;
            if (haveCur) {
                OnVideoFrame(&cur);
                base = NowNs() - PlayClock::DueNs(cur.time, factor);
                haveCur = false;
                clockPending = false;
            }
        }

        next = Next::End;
        while (m_readerState.load() == 1) {
            // a. A pending seek.
            int target = -1;
            if (m_seekReq.load())
                target = m_seekTarget.load();
            else if (internalSeek >= 0)
                target = internalSeek;
            if (target >= 0) {
                VTRACE("ProcessBufferMode() Seek to %d \n", target);
                StopReader();
                OnAudioFlush();
                int position = m_activeCodec.load()->SeekVideo(static_cast<uint32_t>(target));
                if (position < 0) position = 0;
                m_position.store(position);
                OnEvent(kEventPosition, &position);
                m_seekReq.store(false);
                internalSeek = -1;
                next = Next::Restart;
                break;
            }

            // b. A speed change.
            if (m_speedChanged.exchange(false)) {
                speed = PlayClock::ClampSpeed(m_speed.load());
                factor = PlayClock::Factor(speed);
                if (!haveCur) haveCur = take(&cur, skip);
                const MediaVideoFrame* ref = haveCur ? &cur : (haveLast ? &last : nullptr);
                base = NowNs() - (ref ? PlayClock::DueNs(ref->time, factor) : 0);
                int position = ref ? static_cast<int>(ref->frameIndex) : m_position.load();
                m_position.store(position);
                int event = speed;
                OnEvent(kEventSpeed, &event);
                if (speed == PlayClock::kNormalSpeed) {
                    StopReader();
                    position = m_activeCodec.load()->SeekVideo(static_cast<uint32_t>(position));
                    if (position < 0) position = 0;
                    m_position.store(position);
                    next = Next::Restart;
                    break;
                }
            }

            // c. Take what is due next.
            if (!haveAudio) haveAudio = PopAudioChunk(&audio) != nullptr;
            if (!haveCur) {
                haveCur = take(&cur, skip);
                if (haveCur && clockPending) {
                    base = NowNs() - PlayClock::DueNs(cur.time, factor);
                    clockPending = false;
                }
            }
            if (clockPending && haveAudio && !haveCur) {
                // Sound but no picture yet: the clock starts from the sound.
                base = NowNs() - PlayClock::DueNs(audio.time, factor);
                clockPending = false;
            }
            if (!haveAudio && !haveCur) std::this_thread::yield();

            // d. The first frame of a file: hand over, or set the clock.
            if (haveCur && cur.frameIndex == 0 && !m_handedOver.load()) {
                if (m_readerCodec.load() != m_activeCodec.load() &&
                    cur.codecTag != reinterpret_cast<uintptr_t>(m_activeCodec.load())) {
                    OnEvent(kEventHandOver, nullptr);
                    m_activeCodec.load()->Close();
                    OnEvent(kEventClosed, nullptr);
                    const int standby = 1 - m_activeSlot.load();
                    int listIndex = m_slotListIndex[standby].load();
                    m_listIndex.store(listIndex);
                    m_codecLock.Lock();
                    MediaDecoderInstance* codec = m_readerCodec.load();
                    m_activeCodec.store(codec);
                    m_activeSlot.store(standby);
                    uint32_t newTotal = codec->GetTotalFrames();
                    OnEvent(kEventOpened, codec);
                    OnEvent(kEventStreamInfo, &newTotal);
                    OnEvent(kEventListIndex, &listIndex);
                    m_codecLock.Unlock();
                    m_handedOver.store(true);
                    WakeReader();
                    nextAudioTaken = false;
                    next = Next::FileInfo;
                    break;
                }
                base = NowNs() - PlayClock::DueNs(cur.time, factor);
            }

            // e. Audio.
            if (haveAudio) {
                const int64_t elapsed = NowNs() - base;
                const bool sameFile = !haveLast || audio.codecTag == last.codecTag;
                const int64_t atime = PlayClock::DueNs(audio.time, factor);
                const bool normal = speed == PlayClock::kNormalSpeed;
                if (sameFile) {
                    const int64_t ahead = atime - elapsed;
                    const int64_t aDelay = PlayClock::AudioDelayMs(ahead, factor);
                    const double elapsedScaled = static_cast<double>(elapsed) * factor;
                    if (PlayClock::AudioHeldBack(ahead, factor)) {
                        // kept for a later pass
                    } else if (audioRefused && elapsedScaled < static_cast<double>(atime)) {
                        // held until due
                    } else {
                        if (!normal) audio.data = nullptr;
                        const int r = OnAudioFrame(&audio, &latency);
                        if (r == 0) {
                            if (normal) {
                                int64_t played = 0;
                                int queued = 0;
                                if (!OnAudioQuery(&queued, &played)) played = 0;
                                if (played > lastPlayed) {
                                    lastPlayed = played;
                                    resyncHold = false;
                                } else if (played < lastPlayed) {
                                    lastPlayed = played;  // the output started over
                                }
                                if (!resyncHold) {
                                    const int64_t drift = latency - aDelay;
                                    base += drift * 1000000;
                                    if (drift > 300 || drift < -300) {
                                        internalSeek = lastIndex();
                                        resyncHold = true;
                                        VTRACE("Audio drift ~~~~~~~~ %d , latency %d , a_delay %d , sync a/v \n",
                                               static_cast<int>(drift), latency, static_cast<int>(aDelay));
                                    }
                                }
                            }
                            haveAudio = false;
                            audioRefused = false;
                        } else if (r == -1) {
                            if (elapsedScaled > static_cast<double>(atime)) haveAudio = false;  // late
                            audioRefused = true;
                        }
                    }
                } else if (!nextAudioTaken) {
                    // The next file's first second: written now only when the
                    // queued sound runs out before this file's picture does;
                    // otherwise it waits for the hand-over (and is written once).
                    int queued = 0;
                    int64_t played = 0;
                    if (!OnAudioQuery(&queued, &played)) queued = latency;
                    const int64_t left = static_cast<int64_t>(
                        (static_cast<uint64_t>(total > last.frameIndex ? total - last.frameIndex : 0) *
                         durationNs) / 1000000);
                    if (queued > left - 500) {
                        if (!normal) audio.data = nullptr;
                        const int r = OnAudioFrame(&audio, &latency);
                        if (r == 0) {
                            VTRACE("MyAudio first audio ok, latency %d ,video time left %d , tf %d , vf %d \n",
                                   latency, static_cast<int>(left), static_cast<int>(total),
                                   static_cast<int>(last.frameIndex));
                            haveAudio = false;
                            nextAudioTaken = true;
                        }
                    } else {
                        VTRACE("MyAudio first audio wait, latency %d ,video time left %d , tf %d , vf %d \n",
                               queued, static_cast<int>(left), static_cast<int>(total),
                               static_cast<int>(last.frameIndex));
                        nextAudioTaken = true;
                    }
                }
            }

            // f. Video.
            if (haveCur) {
                const int64_t elapsed = NowNs() - base;
                const int64_t wait = PlayClock::WaitNs(cur.time, factor, elapsed);
                bool present = true;
                if (wait >= 0) {
                    skip = 0;
                    noVideo = false;
                } else {
                    skip = PlayClock::LateSkip(wait, durationNs, factor);
                    if (noVideo && cur.frameIndex > 1 &&
                        static_cast<double>(skip) > static_cast<double>(fps / 2) / factor) {
                        internalSeek = lastIndex();
                        VTRACE("PlayCtrl::ProcessBufferMode - drop == %d after No Video Sync \n", skip);
                    }
                    const int cap = PlayClock::LateCap(speed);
                    if (skip >= cap) skip = cap;
                    noVideo = false;
                }
                const unsigned sleepMs = PlayClock::PresentSleepMs(wait);
                if (sleepMs > PlayClock::kMaxSleepMs) {
                    // Far ahead: sleep a while and look again.
                    SleepUnless(PlayClock::kMaxSleepMs, stop, m_playWake);
                    present = false;
                } else if (sleepMs > 0) {
                    SleepUnless(sleepMs, stop, m_playWake);
                }
                if (!cur.data)
                    haveCur = false;  // nothing to show
                else if (present && OnVideoFrame(&cur) == 0)
                    haveCur = false;
            } else {
                VTRACE("PlayCtrl::ProcessBufferMode - @@@@@@@@@@@@@ No Video DATA @@@@@@@@@@@@@ \n");
                const int64_t ms = static_cast<int64_t>(static_cast<double>(durationMs) * factor);
                SleepUnless(static_cast<unsigned>(std::clamp<int64_t>(ms, 0, PlayClock::kMaxSleepMs)), stop,
                            m_playWake);
                noVideo = true;
            }

            // g. Go on while playing.
            if (stop.load() || m_state.load() != kStatePlay) {
                if (m_state.load() == kStatePause) {
                    StopReader();
                    m_activeCodec.load()->SeekVideo(static_cast<uint32_t>(lastIndex()));
                }
                next = Next::End;
                break;
            }
        }
    }

    // End.
    StopReader();
    m_readerState.store(0);
    // From here on seeks are carried out by the caller. One asked for after
    // the loop's last look is carried out below (or given up for a stop),
    // never left pending.
    bool seekPending = false;
    {
        std::lock_guard<std::mutex> lock(m_seekMutex);
        m_loopActive.store(false);
        seekPending = m_seekReq.exchange(false);
    }
    const int seekTarget = m_seekTarget.load();
    switch (m_state.load()) {
    case kStatePlay:
        m_state.store(kStateStop);
        OnEvent(kEventListEnd, nullptr);
        SeekPresentSeek();
        if (seekPending) SeekNotPlaying(seekTarget);
        VTRACE("PlayCtrl::ProcessBufferMode END \n");
        break;
    case kStatePause:
        OnEvent(kEventPaused, nullptr);
        if (seekPending) SeekNotPlaying(seekTarget);
        VTRACE("PlayCtrl::ProcessBufferMode PAUSE \n");
        break;
    case kStateStop:
        OnEvent(kEventStopped, nullptr);
        SeekPresentSeek();
        VTRACE("PlayCtrl::ProcessBufferMode STOP \n");
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Reader

void PlayCtrl::Run(char*) { ReaderThread(); }

void PlayCtrl::ReaderThread()
{
    const std::atomic<bool>& stop = ReaderThreadBase::m_bStop;
    MediaDecoderInstance* codec = m_readerCodec.load();
    uint32_t tag = static_cast<uint32_t>(m_listIndex.load());
    int speedInUse = PlayClock::ClampSpeed(m_speed.load());
    bool fresh = true;
    ResetQueues();
    if (m_listMode.load() == kListModeList) StartNextFileThread(true);

    uint8_t* const videoStart = m_videoWindow.get();
    uint8_t* const videoEnd = videoStart + m_videoWindowSize;
    uint8_t* const audioStart = m_audioWindow.get();
    uint8_t* const audioEnd = audioStart + kAudioWindowSize;

    int prevFps = -1;
    uint32_t prevWidth = 0;
    uint32_t prevHeight = 0;
    int fps = 1;
    int fpsEff = 1;
    int extra = 0;
    int history[20] = {};
    bool switched = false;
    int failedOpens = 0;

    auto waitRingsEmpty = [&]() {
        WaitUntil(stop, [&] { return m_videoCount.load() == 0 && m_audioCount.load() == 0; });
    };

    bool fileStart = codec != nullptr;
    while (fileStart) {
        fileStart = false;
        // 2. File start.
        int endFlags = 0;
        int skip = 0;
        const MediaVideoFormat* format = codec->GetVideoFormat();
        const uint32_t width = format ? format->width : 0;
        const uint32_t height = format ? format->height : 0;
        const int rate = static_cast<int>(std::max<uint32_t>(codec->GetFrameRate(), 1));
        if (rate != prevFps || width != prevWidth || height != prevHeight) {
            fps = rate;
            fpsEff = PlayClock::EffectiveFps(fps, speedInUse);
            extra = 0;
            for (int& h : history) h = fps;
            prevFps = rate;
            prevWidth = width;
            prevHeight = height;
        }
        int perRead = 0;
        int everyN = 0;
        int countdown = 0;
        int64_t windowStart = NowNs();
        uint32_t firstIndex = 0;
        uint32_t lastIndex = 0;
        int historyPos = 0;
        int lastDropped = 0;

        MediaAudioChunk chunk{};
        bool audioPending = false;
        MediaVideoFrame frame{};
        bool videoPending = false;

        // 3. Read ahead.
        while (!stop.load() && endFlags != 3) {
            // Taken before the pass looks at the rings, so that nothing the
            // play thread takes meanwhile goes unnoticed.
            const uint32_t wakeSeen = m_wakeCount.load();
            bool progress = false;
            bool moved = false;  // something read or handed over
            // a. Speed change.
            if (m_speed.load() != speedInUse) {
                speedInUse = PlayClock::ClampSpeed(m_speed.load());
                fpsEff = PlayClock::EffectiveFps(fps, std::max(speedInUse, PlayClock::kNormalSpeed));
                windowStart = NowNs();
                fresh = true;
                extra = 0;
            }
            const double factorInUse = PlayClock::Factor(speedInUse);

            // b. Audio.
            if (!audioPending && !(endFlags & 2)) {
                uint8_t* consumed = m_audioConsumed.load();
                if (m_audioWp >= consumed || consumed - m_audioWp > static_cast<ptrdiff_t>(kAudioRoom)) {
                    chunk = MediaAudioChunk{};
                    chunk.data = m_audioWp;
                    chunk.capacity = kAudioDataMax + MEDIA_USER_BLOCK_ROOM;
                    m_codecLock.Lock();
                    MediaAudioChunk* got = codec->ReadAudioChunk(&chunk);
                    m_codecLock.Unlock();
                    progress = true;
                    if (got) moved = true;
                    if (!got) {
                        endFlags |= 2;
                    } else if (chunk.data != m_audioWp || chunk.dataSize > kAudioDataMax ||
                               uint64_t(chunk.dataSize) + chunk.userBlockLength > chunk.capacity) {
                        // Larger than the store holds: dropped.
                        VTRACE("PlayCtrl::ReaderThread - audio chunk of %u bytes dropped \n", chunk.dataSize);
                    } else {
                        m_audioWp = chunk.data + chunk.dataSize + chunk.userBlockLength;
                        if (m_audioWp + kAudioRoom >= audioEnd) {
                            WaitUntil(stop, [&] { return m_audioConsumed.load() >= audioStart + kAudioRoom; });
                            m_audioWp = audioStart;
                        }
                        chunk.listIndex = tag;
                        chunk.codecTag = reinterpret_cast<uintptr_t>(codec);
                        audioPending = true;
                    }
                }
            }

            // c. Video.
            if (!videoPending) {
                uint8_t* consumed = m_videoConsumed.load();
                if (m_videoWp >= consumed || consumed - m_videoWp > static_cast<ptrdiff_t>(kVideoRoom)) {
                    frame = MediaVideoFrame{};
                    frame.data = m_videoWp;
                    frame.capacity = kVideoRoom;
                    m_codecLock.Lock();
                    MediaVideoFrame* got = codec->ReadVideoFrame(&frame, static_cast<uint32_t>(skip));
                    m_codecLock.Unlock();
                    progress = true;
                    if (got) moved = true;
                    if (!got) {
                        endFlags |= 1;
                    } else if (frame.data != m_videoWp || frame.dataSize > kVideoRoom) {
                        VTRACE("PlayCtrl::ReaderThread - video frame of %u bytes dropped \n", frame.dataSize);
                    } else {
                        lastIndex = frame.frameIndex;
                        if (firstIndex == 0) firstIndex = lastIndex;
                        m_videoWp = frame.data + frame.dataSize;
                        if (m_videoWp + kVideoRoom >= videoEnd) {
                            WaitUntil(stop, [&] { return m_videoConsumed.load() >= videoStart + kVideoRoom; });
                            m_videoWp = videoStart;
                        }
                        frame.listIndex = tag;
                        frame.codecTag = reinterpret_cast<uintptr_t>(codec);
                        videoPending = true;
                    }
                }
            }

            // d. Hand the chunk over.
            skip = 0;
            if (audioPending && PushAudioChunk(chunk) == 0) {
                audioPending = false;
                moved = true;
            }

            // e. Read-rate measurement (while the ring runs low).
            const int64_t now = NowNs();
            if (!m_low.load()) {
                windowStart = now;
                firstIndex = lastIndex;
            }
            const int64_t ms = static_cast<int64_t>(static_cast<double>(now - windowStart) / factorInUse / 1000000.0);
            if (ms > 1000) {
                const float seconds = static_cast<float>(ms / 1000.0);
                history[historyPos] = static_cast<int>(static_cast<float>(lastIndex - firstIndex) / seconds);
                historyPos = (historyPos + 1) % 20;
                int sum = 0;
                for (int h : history) sum += h;
                const PlayClock::ReaderSkip rule =
                    PlayClock::ReaderSkipRule(sum, 20, m_videoCount.load(), fps, fpsEff);
                perRead = rule.perRead;
                everyN = rule.everyN;
                windowStart = now;
                firstIndex = lastIndex;
                fresh = false;
            }

            // f. Hand the frame over.
            if (videoPending) {
                int dropped = 0;
                if (PushVideoFrame(frame, &dropped) == 0) {
                    videoPending = false;
                    moved = true;
                    lastDropped = dropped;
                    if (speedInUse > PlayClock::kNormalSpeed && everyN > 0) {
                        if (++countdown >= everyN) {
                            countdown = 0;
                            skip = 1;
                        }
                    } else if (perRead > 0) {
                        skip = perRead;
                    }
                }
            }

            // g. Running; restart the next-file opener after a hand-over.
            m_readerState.store(1);
            if (m_handedOver.load()) {
                if (m_listMode.load() == kListModeList) StartNextFileThread(false);
                m_handedOver.store(false);
                switched = false;
            }

            // h. Pace and skip.
            skip += perRead;
            if (m_videoCount.load() > fpsEff) {
                if (moved) velkor::SleepMs(1);
            } else {
                if (!fresh && extra == 0) extra = PlayClock::ExtraSkip(speedInUse);
                skip += lastDropped;  // frames the play thread dropped, read no more
                lastDropped = 0;
            }
            skip += extra;
            if (!moved) {
                // Rings or windows full (or the picture has ended while the
                // sound ring is full): nothing changes until the play thread
                // takes something, the speed changes or a stop comes.
                WaitForWake(wakeSeen, stop);
            } else if (!progress && m_videoCount.load() <= fpsEff) {
                velkor::SleepMs(1);  // waiting for room
            }
        }

        // 4. A switch the play thread has not reached yet.
        if (switched) {
            WaitUntil(stop, [&] { return m_handedOver.load(); });
            if (stop.load()) break;
            m_handedOver.store(false);
            switched = false;
            if (m_listMode.load() == kListModeList) StartNextFileThread(false);
        }

        // 5. Only a list goes on.
        if (stop.load() || m_listMode.load() != kListModeList) break;

        // 6. The next file.
        for (;;) {
            WaitUntil(stop, [&] { return m_nextState.load() <= kNextReady; });
            if (stop.load()) break;
            if (m_nextState.load() == kNextReady) {
                m_nextState.store(kNextNone);
                const int standby = 1 - m_activeSlot.load();
                MediaDecoderInstance* next = m_slot[standby].load();
                if (!next || next->GetTotalFrames() < 1) break;
                failedOpens = 0;
                switched = true;
                codec = next;
                m_readerCodec.store(next);
                tag = static_cast<uint32_t>(m_slotListIndex[standby].load());
                fileStart = true;
                break;
            }
            // No next file, or it did not open: skip it.
            const int count = m_listCount.load();
            int current = m_listIndex.load();
            if (m_rangeOn.load()) {
                const int first = m_rangeFirst.load();
                const int lastInRange = m_rangeLast.load();
                // A range none of whose files opens is tried once round.
                if (first == lastInRange || ++failedOpens > lastInRange - first + 1) break;
                waitRingsEmpty();
                if (stop.load()) break;
                current = current < lastInRange ? current + 1 : first;
            } else {
                if (current >= count - 1) break;
                waitRingsEmpty();
                if (stop.load()) break;
                current = current + 1;
            }
            m_listIndex.store(current);
            uint32_t zero = 0;
            OnEvent(kEventStreamInfo, &zero);
            OnEvent(kEventListIndex, &current);
            StartNextFileThread(false);
        }
    }

    // 7. End.
    waitRingsEmpty();
    if (m_nextState.load() != kNextReady && NextFileThread::IsAlive()) StopNextFileThread();
    m_nextState.store(kNextNone);
    m_readerState.store(2);
}
