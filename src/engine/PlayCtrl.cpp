// Play control: transport operations, rings, the play loop, the reader and
// the next-file thread. The play loop and the reader are a short loop over
// named steps each; their state is a struct on their own thread's stack.
#include "engine/PlayCtrl.h"

#include <sys/mman.h>

#include <algorithm>
#include <climits>
#include <chrono>
#include <new>

#include "common/TickTime.h"
#include "engine/PlayClock.h"
#include "platform/Clock.h"
#include "platform/Trace.h"

void PlayCtrl::WindowRelease::operator()(uint8_t* window) const
{
    if (window) munmap(window, bytes);
}

PlayCtrl::PlayCtrl() { Construct(); }

PlayCtrl::PlayCtrl(uint32_t videoWindowSize) : m_videoWindowSize(std::max(videoWindowSize, 3 * kVideoRoom))
{
    Construct();
}

void PlayCtrl::Construct()
{
    // Not zeroed: the windows are written before they are read.
    void* video = mmap(nullptr, m_videoWindowSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (video != MAP_FAILED) {
        madvise(video, m_videoWindowSize, MADV_HUGEPAGE);
        m_videoWindow =
            std::unique_ptr<uint8_t[], WindowRelease>(static_cast<uint8_t*>(video), WindowRelease{m_videoWindowSize});
    }
    m_audioWindow.reset(new (std::nothrow) uint8_t[kAudioWindowSize]);
    if (!m_videoWindow || !m_audioWindow) VTRACE("PlayCtrl::PlayCtrl - data window allocation failed \n");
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
    {
        std::lock_guard<std::mutex> lock(signal.mutex);
    }
    signal.cond.notify_all();
}

void PlayCtrl::WakeReader()
{
    m_wakeCount.fetch_add(1);
    Wake(m_readerWake);
}

void PlayCtrl::WakeReaderAfterVideoTake(int left)
{
    const int at = m_takeWakeAt.load();
    if (at >= 0 && left <= at) Wake(m_readerWake);
}

void PlayCtrl::WakeReaderAfterAudioTake()
{
    if (m_takeWakeAt.load() >= 0) Wake(m_readerWake);
}

template <typename Ready>
void PlayCtrl::WaitUntil(const std::atomic<bool>& stop, Ready ready, int takeWakeAt)
{
    // Published before the first look: a take after it either sees it and
    // wakes, or comes before that look and is seen by ready().
    m_takeWakeAt.store(takeWakeAt);
    {
        std::unique_lock<std::mutex> lock(m_readerWake.mutex);
        while (!stop.load() && !ready()) {
            m_readerWaits.fetch_add(1, std::memory_order_relaxed);
            m_readerWake.cond.wait_for(lock, std::chrono::milliseconds(kWakeMs));
        }
    }
    m_takeWakeAt.store(kNoTakeWake);
}

void PlayCtrl::WaitForTakes(const RingLook& seen, int fpsEff, const std::atomic<bool>& stop)
{
    // With more than a second of pictures ahead the play thread wakes the
    // reader once per batch of pictures taken, and at every take below
    // that; any sound chunk taken wakes it too. Counted from what the pass
    // saw, so that a take made while it looked ends the wait.
    const int at = std::max(seen.video - kRefillBatch, std::min(seen.video - 1, fpsEff));
    m_takeWakeAt.store(std::max(at, 0));
    m_readerWaits.fetch_add(1, std::memory_order_relaxed);
    {
        std::unique_lock<std::mutex> lock(m_readerWake.mutex);
        m_readerWake.cond.wait_for(lock, std::chrono::milliseconds(kWakeMs), [&] {
            return stop.load() || m_wakeCount.load() != seen.wakes || m_videoCount.load() <= at ||
                   m_audioCount.load() < seen.audio;
        });
    }
    m_takeWakeAt.store(kNoTakeWake);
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
    if (PlayThread::IsAlive() && (m_state.load() != kStatePlay || !m_loopActive.load())) StopPlayThread();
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
    if (m_rangeOn.load() && (index < m_rangeFirst.load() || index > m_rangeLast.load())) m_rangeOn.store(false);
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
    int droppedOfReaderFile = 0;
    const uintptr_t readerTag = reinterpret_cast<uintptr_t>(m_readerCodec.load());
    const int most = std::max(n, 0) + 1;
    while (taken < most && count > 0) {
        if (taken > 0 && out->codecTag == readerTag) ++droppedOfReaderFile;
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
    // The reader reads fewer frames of its file for those dropped of it;
    // drops of a file it has left would only cut the start of the next.
    m_dropped += droppedOfReaderFile;
    m_videoLock.Unlock();
    if (taken > 1) m_droppedTotal.fetch_add(static_cast<uint64_t>(taken - 1));
    WakeReaderAfterVideoTake(count);  // room in the ring and the window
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
    WakeReaderAfterAudioTake();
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

// The play loop's state: on the play thread's stack, one per run of the
// loop; no other thread sees it.
struct PlayCtrl::PlayLoop {
    explicit PlayLoop(const std::atomic<bool>& stopFlag) : stop(stopFlag) {}

    const std::atomic<bool>& stop;  // the play thread's stop flag

    // The clock: a descriptor is due when its time x factor is not later
    // than now - base.
    int speed = PlayClock::kNormalSpeed;
    double factor = 1.0;
    int64_t base = 0;
    // Without a frame yet, the clock starts from the first one taken.
    bool clockPending = false;

    // The active file's figures, read at each start and hand-over.
    uint64_t durationNs = 1;
    int64_t durationMs = 0;
    uint32_t total = 0;
    int fps = 1;

    MediaVideoFrame cur{};  // the current video descriptor
    bool haveCur = false;
    MediaVideoFrame last{};  // the last one taken; its frame index is the position
    bool haveLast = false;
    MediaAudioChunk audio{};  // the current audio chunk
    bool haveAudio = false;

    int skip = 0;  // descriptors the next take from the ring drops
    bool audioRefused = false;
    bool nextAudioTaken = false;
    bool noVideo = false;   // the previous pass found no video descriptor
    int latency = 0;        // ms the audio output had queued at the last offer
    int internalSeek = -1;  // a resynchronising seek of the loop's own

    // Played position of the audio output at the last accepted chunk. After
    // a resynchronisation the loop follows its own clock until it moves.
    int64_t lastPlayed = -1;
    bool resyncHold = false;
};

void PlayCtrl::ProcessBufferMode()
{
    PlayLoop p(PlayThread::m_bStop);
    VTRACE("ProcessBufferMode() Start , file index %d .. \n", m_listIndex.load());
    OnEvent(kEventLoopStart, nullptr);
    m_handedOver.store(false);
    p.speed = PlayClock::ClampSpeed(m_speed.load());
    p.factor = PlayClock::Factor(p.speed);

    PlayStep next = PlayStep::Restart;
    while (next != PlayStep::End) {
        if (next == PlayStep::Restart && !RestartReader(p)) break;
        ReadFileInfo(p);
        next = RunPlayPasses(p);
    }
    EndPlayLoop();
}

PlayCtrl::PlayStep PlayCtrl::RunPlayPasses(PlayLoop& p)
{
    for (;;) {
        // Once the reader has finished (the end of the list), the frame on
        // hand, the list's last, is still shown when it is due.
        const int reader = m_readerState.load();
        const bool finished = reader == 2;
        if (reader != 1 && !(finished && p.haveCur)) return PlayStep::End;
        if (HandleSeekRequest(p)) return PlayStep::Restart;
        if (HandleSpeedChange(p)) return PlayStep::Restart;
        TakeDueFrames(p);
        if (HandOverAtFirstFrame(p) || HandOverWithoutPicture(p)) return PlayStep::FileInfo;
        if (p.haveAudio) FeedAudio(p);
        if (PresentVideo(p) && finished) p.haveCur = false;  // offered once
        if (!KeepPlaying(p)) return PlayStep::End;
    }
}

bool PlayCtrl::TakeVideo(PlayLoop& p, int n)
{
    if (!PopVideoFrame(&p.cur, n)) return false;
    p.last = p.cur;
    p.haveLast = true;
    return true;
}

int PlayCtrl::LastTakenIndex(const PlayLoop& p) const
{
    return p.haveLast ? static_cast<int>(p.last.frameIndex) : m_position.load();
}

bool PlayCtrl::RestartReader(PlayLoop& p)
{
    m_readerCodec.store(m_activeCodec.load());
    m_readerPictureEnded.store(false);
    m_readerState.store(0);
    if (!ReaderThreadBase::Start()) return false;
    while (m_readerState.load() == 0 && !p.stop.load() && ReaderThreadBase::IsAlive()) velkor::SleepMs(10);
    SleepUnless(200, p.stop, m_playWake);
    p.haveAudio = false;
    p.haveCur = TakeVideo(p, 0);
    p.clockPending = !p.haveCur;
    return true;
}

void PlayCtrl::ReadFileInfo(PlayLoop& p)
{
    MediaDecoderInstance* codec = m_activeCodec.load();
    p.durationNs = std::max<uint64_t>(codec->GetFrameDuration(), 1);
    p.durationMs = static_cast<int64_t>(p.durationNs / 1000000);
    p.total = codec->GetTotalFrames();
    p.fps = static_cast<int>(std::max<uint32_t>(codec->GetFrameRate(), 1));
    p.skip = 0;
    p.noVideo = false;
    if (p.haveCur) {
        // The file's first frame is shown at once and sets the clock.
        OnVideoFrame(&p.cur);
        p.base = NowNs() - PlayClock::DueNs(p.cur.time, p.factor);
        p.haveCur = false;
        p.clockPending = false;
    }
}

bool PlayCtrl::HandleSeekRequest(PlayLoop& p)
{
    int target = -1;
    if (m_seekReq.load())
        target = m_seekTarget.load();
    else if (p.internalSeek >= 0)
        target = p.internalSeek;
    if (target < 0) return false;
    VTRACE("ProcessBufferMode() Seek to %d \n", target);
    StopReader();
    OnAudioFlush();
    int position = m_activeCodec.load()->SeekVideo(static_cast<uint32_t>(target));
    if (position < 0) position = 0;
    m_position.store(position);
    OnEvent(kEventPosition, &position);
    m_seekReq.store(false);
    p.internalSeek = -1;
    return true;
}

bool PlayCtrl::HandleSpeedChange(PlayLoop& p)
{
    if (!m_speedChanged.exchange(false)) return false;
    const double oldFactor = p.factor;
    p.speed = PlayClock::ClampSpeed(m_speed.load());
    p.factor = PlayClock::Factor(p.speed);
    if (!p.haveCur) p.haveCur = TakeVideo(p, p.skip);
    // The clock goes on from the media time it has reached: not from the
    // frame on hand, which may lie after frames the reader skipped, nor from
    // a late frame, which would hold the clock back by its lateness at every
    // change. A clock not yet started starts from the frame on hand (or the
    // last one taken).
    const MediaVideoFrame* ref = p.haveCur ? &p.cur : (p.haveLast ? &p.last : nullptr);
    const int64_t now = NowNs();
    if (!p.clockPending)
        p.base = now - PlayClock::DueNs(PlayClock::MediaReachedNs(now - p.base, oldFactor), p.factor);
    else
        p.base = now - (ref ? PlayClock::DueNs(ref->time, p.factor) : 0);
    int position = ref ? static_cast<int>(ref->frameIndex) : m_position.load();
    m_position.store(position);
    int event = p.speed;
    OnEvent(kEventSpeed, &event);
    if (p.speed != PlayClock::kNormalSpeed) return false;
    // Back at normal speed the reader reads every frame again from here.
    StopReader();
    position = m_activeCodec.load()->SeekVideo(static_cast<uint32_t>(position));
    if (position < 0) position = 0;
    m_position.store(position);
    return true;
}

void PlayCtrl::TakeDueFrames(PlayLoop& p)
{
    if (!p.haveAudio) p.haveAudio = PopAudioChunk(&p.audio) != nullptr;
    if (!p.haveCur) {
        p.haveCur = TakeVideo(p, p.skip);
        if (p.haveCur && p.clockPending) {
            p.base = NowNs() - PlayClock::DueNs(p.cur.time, p.factor);
            p.clockPending = false;
        }
    }
    if (p.clockPending && p.haveAudio && !p.haveCur) {
        // Sound but no picture yet: the clock starts from the sound.
        p.base = NowNs() - PlayClock::DueNs(p.audio.time, p.factor);
        p.clockPending = false;
    }
    if (!p.haveAudio && !p.haveCur) std::this_thread::yield();
}

bool PlayCtrl::HandOverAtFirstFrame(PlayLoop& p)
{
    if (!p.haveCur || p.cur.frameIndex != 0 || m_handedOver.load()) return false;
    if (m_readerCodec.load() != m_activeCodec.load() &&
        p.cur.codecTag != reinterpret_cast<uintptr_t>(m_activeCodec.load())) {
        HandOver(p);
        return true;
    }
    // The first frame of the file being played: the clock starts from it.
    p.base = NowNs() - PlayClock::DueNs(p.cur.time, p.factor);
    return false;
}

bool PlayCtrl::HandOverWithoutPicture(PlayLoop& p)
{
    // The reader has moved to the next file and read all of its pictures,
    // and none is left to take: that file has no first frame to hand over
    // at (it opened, but no picture of it can be read). The hand-over comes
    // now, so that the list goes on after it (or ends) instead of the loop
    // waiting for the frame for ever.
    if (p.haveCur || m_handedOver.load()) return false;
    MediaDecoderInstance* next = m_readerCodec.load();
    if (next == m_activeCodec.load()) return false;
    // In this order: the reader clears the flag before it switches codecs
    // and sets it after its last push.
    if (!m_readerPictureEnded.load() || m_videoCount.load() != 0) return false;
    VTRACE("PlayCtrl::ProcessBufferMode - no picture in the next file, hand over \n");
    HandOver(p);
    // The file plays from its start now, its sound on this clock.
    p.last = MediaVideoFrame{};
    p.last.codecTag = reinterpret_cast<uintptr_t>(next);
    p.last.listIndex = static_cast<uint32_t>(m_listIndex.load());
    p.haveLast = true;
    p.base = NowNs();
    p.clockPending = false;
    return true;
}

void PlayCtrl::HandOver(PlayLoop& p)
{
    DropAudioOfFileLeft(p, reinterpret_cast<uintptr_t>(m_activeCodec.load()));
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
    p.nextAudioTaken = false;
}

void PlayCtrl::DropAudioOfFileLeft(PlayLoop& p, uintptr_t leftTag)
{
    // The reader moves to the next file only once it has handed every
    // chunk of the file before to the ring, so at the next file's first
    // frame whatever sound of the file left is still on hand or in the ring
    // lies at the front. Its picture is over: it is not played, and taken
    // for the next file's first second it would wait for a hand-over that
    // never comes (and hold back the end of the list).
    int dropped = 0;
    if (!p.haveAudio) p.haveAudio = PopAudioChunk(&p.audio) != nullptr;
    while (p.haveAudio && p.audio.codecTag == leftTag) {
        ++dropped;
        p.haveAudio = PopAudioChunk(&p.audio) != nullptr;
    }
    if (dropped == 0) return;
    p.audioRefused = false;  // the refusal was the dropped chunk's
    VTRACE("PlayCtrl::ProcessBufferMode - %d audio chunks of the file left dropped \n", dropped);
}

void PlayCtrl::FeedAudio(PlayLoop& p)
{
    const bool sameFile = !p.haveLast || p.audio.codecTag == p.last.codecTag;
    if (sameFile)
        FeedSameFileAudio(p);
    else if (!p.nextAudioTaken)
        FeedNextFileAudio(p);
}

void PlayCtrl::FeedSameFileAudio(PlayLoop& p)
{
    const int64_t elapsed = NowNs() - p.base;
    const int64_t atime = PlayClock::DueNs(p.audio.time, p.factor);
    const int64_t ahead = atime - elapsed;
    if (PlayClock::AudioHeldBack(ahead, p.factor)) return;  // kept for a later pass
    // A refused chunk is held until it is due, and dropped when it is late:
    // both against its due time at the speed in use (elapsed and atime are
    // both wall time), so that a change of speed after a refusal holds it
    // no longer than its own file lasts.
    if (p.audioRefused && elapsed < atime) return;
    const bool normal = p.speed == PlayClock::kNormalSpeed;
    if (!normal) p.audio.data = nullptr;  // silent; its event mark still counts
    const int r = OnAudioFrame(&p.audio, &p.latency);
    if (r == 0) {
        if (normal) FollowAudioClock(p, PlayClock::AudioDelayMs(ahead, p.factor));
        p.haveAudio = false;
        p.audioRefused = false;
    } else if (r == -1) {
        if (elapsed > atime) p.haveAudio = false;  // late
        p.audioRefused = true;
    }
}

void PlayCtrl::FollowAudioClock(PlayLoop& p, int64_t aDelay)
{
    int64_t played = 0;
    int queued = 0;
    if (!OnAudioQuery(&queued, &played)) played = 0;
    if (played > p.lastPlayed) {
        p.lastPlayed = played;
        p.resyncHold = false;
    } else if (played < p.lastPlayed) {
        p.lastPlayed = played;  // the output started over
    }
    if (p.resyncHold) return;
    // The clock moves by what the sound is late or early against it; far
    // out of step, the loop seeks to where it is.
    const int64_t drift = p.latency - aDelay;
    p.base += drift * 1000000;
    if (drift > 300 || drift < -300) {
        p.internalSeek = LastTakenIndex(p);
        p.resyncHold = true;
        VTRACE("Audio drift ~~~~~~~~ %d , latency %d , a_delay %d , sync a/v \n", static_cast<int>(drift), p.latency,
               static_cast<int>(aDelay));
    }
}

void PlayCtrl::FeedNextFileAudio(PlayLoop& p)
{
    // The next file's first second: written now only when the queued sound
    // runs out before this file's picture does; otherwise it waits for the
    // hand-over (and is written once).
    int queued = 0;
    int64_t played = 0;
    if (!OnAudioQuery(&queued, &played)) queued = p.latency;
    const uint32_t framesLeft = p.total > p.last.frameIndex ? p.total - p.last.frameIndex : 0;
    const int64_t left = static_cast<int64_t>((static_cast<uint64_t>(framesLeft) * p.durationNs) / 1000000);
    if (queued > left - 500) {
        if (p.speed != PlayClock::kNormalSpeed) p.audio.data = nullptr;
        if (OnAudioFrame(&p.audio, &p.latency) == 0) {
            VTRACE("MyAudio first audio ok, latency %d ,video time left %d , tf %d , vf %d \n", p.latency,
                   static_cast<int>(left), static_cast<int>(p.total), static_cast<int>(p.last.frameIndex));
            p.haveAudio = false;
            p.nextAudioTaken = true;
        }
    } else {
        VTRACE("MyAudio first audio wait, latency %d ,video time left %d , tf %d , vf %d \n", queued,
               static_cast<int>(left), static_cast<int>(p.total), static_cast<int>(p.last.frameIndex));
        p.nextAudioTaken = true;
    }
}

bool PlayCtrl::PresentVideo(PlayLoop& p)
{
    if (!p.haveCur) {
        VTRACE("PlayCtrl::ProcessBufferMode - @@@@@@@@@@@@@ No Video DATA @@@@@@@@@@@@@ \n");
        const int64_t ms = static_cast<int64_t>(static_cast<double>(p.durationMs) * p.factor);
        SleepUnless(static_cast<unsigned>(std::clamp<int64_t>(ms, 0, PlayClock::kMaxSleepMs)), p.stop, m_playWake);
        p.noVideo = true;
        return false;
    }
    const int64_t elapsed = NowNs() - p.base;
    const int64_t wait = PlayClock::WaitNs(p.cur.time, p.factor, elapsed);
    if (wait >= 0)
        p.skip = 0;
    else
        CountLateFrames(p, wait);
    p.noVideo = false;
    bool present = true;
    const unsigned sleepMs = PlayClock::PresentSleepMs(wait);
    if (sleepMs > PlayClock::kMaxSleepMs) {
        // Far ahead: sleep a while and look again.
        SleepUnless(PlayClock::kMaxSleepMs, p.stop, m_playWake);
        present = false;
    } else if (sleepMs > 0) {
        SleepUnless(sleepMs, p.stop, m_playWake);
    }
    if (!p.cur.data)
        p.haveCur = false;  // nothing to show
    else if (present && OnVideoFrame(&p.cur) == 0)
        p.haveCur = false;
    return present;
}

void PlayCtrl::CountLateFrames(PlayLoop& p, int64_t wait)
{
    // The next take drops the frames this one is late by, up to the cap of
    // the speed; far behind right after a pass without video, the loop
    // seeks to where it is.
    p.skip = PlayClock::LateSkip(wait, p.durationNs, p.factor);
    if (p.noVideo && p.cur.frameIndex > 1 && static_cast<double>(p.skip) > static_cast<double>(p.fps / 2) / p.factor) {
        p.internalSeek = LastTakenIndex(p);
        VTRACE("PlayCtrl::ProcessBufferMode - drop == %d after No Video Sync \n", p.skip);
    }
    const int cap = PlayClock::LateCap(p.speed);
    if (p.skip >= cap) p.skip = cap;
}

bool PlayCtrl::KeepPlaying(PlayLoop& p)
{
    if (!p.stop.load() && m_state.load() == kStatePlay) return true;
    if (m_state.load() == kStatePause) {
        // Paused: the codec waits on the frame reached.
        StopReader();
        m_activeCodec.load()->SeekVideo(static_cast<uint32_t>(LastTakenIndex(p)));
    }
    return false;
}

void PlayCtrl::EndPlayLoop()
{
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

// The reader's state: on the reader thread's stack, one per run of the
// reader; no other thread sees it.
struct PlayCtrl::ReaderLoop {
    explicit ReaderLoop(const std::atomic<bool>& stopFlag) : stop(stopFlag) {}

    const std::atomic<bool>& stop;  // the reader thread's stop flag

    MediaDecoderInstance* codec = nullptr;  // the codec read
    uint32_t tag = 0;                       // the play-list index of its file
    int speedInUse = PlayClock::kNormalSpeed;
    bool fresh = true;  // no read rate measured since the start or the last speed change
    uint8_t* videoStart = nullptr;
    uint8_t* videoEnd = nullptr;
    uint8_t* audioStart = nullptr;
    uint8_t* audioEnd = nullptr;

    // Kept from file to file while the frame rate and picture size stay.
    int prevFps = -1;
    uint32_t prevWidth = 0;
    uint32_t prevHeight = 0;
    int fps = 1;
    int fpsEff = 1;         // the frame rate at the speed in use
    int extra = 0;          // frames skipped on every read at high speed
    int history[20] = {};   // read rates, frames per second of media time
    bool switched = false;  // moved to the next file before the play thread handed over
    int failedOpens = 0;

    // Per file.
    int endFlags = 0;  // bit 0 no more video, bit 1 no more sound
    int skip = 0;      // frames the next read skips
    int perRead = 0;
    int everyN = 0;
    int countdown = 0;
    int64_t windowStart = 0;  // the read-rate window
    uint32_t firstIndex = 0;
    uint32_t lastIndex = 0;
    int historyPos = 0;
    int lastDropped = 0;  // frames the play thread dropped, as the last push reported
    MediaAudioChunk chunk{};
    bool audioPending = false;
    MediaVideoFrame frame{};
    bool videoPending = false;

    // Per pass.
    bool progress = false;  // a read was tried
    bool moved = false;     // something was read or handed over
};

bool PlayCtrl::InDataWindows(const void* address, size_t size) const
{
    const auto inside = [&](const uint8_t* start, size_t length) {
        const auto a = reinterpret_cast<uintptr_t>(address), s = reinterpret_cast<uintptr_t>(start);
        return start && a >= s && size <= length && a - s <= length - size;
    };
    return inside(m_videoWindow.get(), m_videoWindowSize) || inside(m_audioWindow.get(), kAudioWindowSize);
}

void PlayCtrl::Run(char*) { ReaderThread(); }

void PlayCtrl::ReaderThread()
{
    ReaderLoop r(ReaderThreadBase::m_bStop);
    r.codec = m_readerCodec.load();
    r.tag = static_cast<uint32_t>(m_listIndex.load());
    r.speedInUse = PlayClock::ClampSpeed(m_speed.load());
    ResetQueues();
    if (m_listMode.load() == kListModeList) StartNextFileThread(true);
    r.videoStart = m_videoWindow.get();
    r.videoEnd = r.videoStart + m_videoWindowSize;
    r.audioStart = m_audioWindow.get();
    r.audioEnd = r.audioStart + kAudioWindowSize;

    bool fileStart = r.codec != nullptr;
    while (fileStart) {
        StartReaderFile(r);
        while (!r.stop.load() && r.endFlags != 3) ReadAheadPass(r);
        if (!WaitForHandOver(r)) break;
        // Only a list goes on to a next file.
        if (r.stop.load() || m_listMode.load() != kListModeList) break;
        fileStart = MoveToNextFile(r);
    }
    FinishReader(r);
}

void PlayCtrl::StartReaderFile(ReaderLoop& r)
{
    const MediaVideoFormat* format = r.codec->GetVideoFormat();
    const uint32_t width = format ? format->width : 0;
    const uint32_t height = format ? format->height : 0;
    const int rate = static_cast<int>(std::max<uint32_t>(r.codec->GetFrameRate(), 1));
    if (rate != r.prevFps || width != r.prevWidth || height != r.prevHeight) {
        // Another kind of file: its read rates are measured afresh.
        r.fps = rate;
        r.fpsEff = PlayClock::EffectiveFps(r.fps, r.speedInUse);
        r.extra = 0;
        for (int& h : r.history) h = r.fps;
        r.prevFps = rate;
        r.prevWidth = width;
        r.prevHeight = height;
    }
    r.endFlags = 0;
    r.skip = 0;
    r.perRead = 0;
    r.everyN = 0;
    r.countdown = 0;
    r.windowStart = NowNs();
    r.firstIndex = 0;
    r.lastIndex = 0;
    r.historyPos = 0;
    r.lastDropped = 0;
    r.chunk = MediaAudioChunk{};
    r.audioPending = false;
    r.frame = MediaVideoFrame{};
    r.videoPending = false;
}

void PlayCtrl::ReadAheadPass(ReaderLoop& r)
{
    // Taken before the pass looks at the rings, so that nothing the play
    // thread takes meanwhile goes unnoticed.
    RingLook seen;
    seen.wakes = m_wakeCount.load();
    seen.video = m_videoCount.load();
    seen.audio = m_audioCount.load();
    r.progress = false;
    r.moved = false;
    ApplyReaderSpeed(r);
    if (!r.audioPending && !(r.endFlags & 2)) ReadNextAudio(r);
    if (!r.videoPending) ReadNextVideo(r);
    r.skip = 0;
    if (r.audioPending && PushAudioChunk(r.chunk) == 0) {
        r.audioPending = false;
        r.moved = true;
    }
    MeasureReadRate(r);
    if (r.videoPending) PushReadFrame(r);
    // Running; the next-file opener starts again after a hand-over.
    m_readerState.store(1);
    if (m_handedOver.load()) {
        if (m_listMode.load() == kListModeList) StartNextFileThread(false);
        m_handedOver.store(false);
        r.switched = false;
    }
    WaitForRoom(r, seen);
}

void PlayCtrl::ApplyReaderSpeed(ReaderLoop& r)
{
    if (m_speed.load() == r.speedInUse) return;
    r.speedInUse = PlayClock::ClampSpeed(m_speed.load());
    r.fpsEff = PlayClock::EffectiveFps(r.fps, std::max(r.speedInUse, PlayClock::kNormalSpeed));
    r.windowStart = NowNs();
    r.fresh = true;
    r.extra = 0;
}

bool PlayCtrl::HasRoom(const uint8_t* writePointer, const uint8_t* consumed, uint32_t room)
{
    return writePointer >= consumed || consumed - writePointer > static_cast<ptrdiff_t>(room);
}

void PlayCtrl::WrapNearEnd(uint8_t** writePointer, uint8_t* start, uint8_t* end, uint32_t room,
                           const std::atomic<uint8_t*>& consumed, const std::atomic<bool>& stop)
{
    if (*writePointer + room < end) return;
    // Back to the start once the play thread has taken the start of the window.
    WaitUntil(
        stop, [&] { return consumed.load() >= start + room; }, INT_MAX);
    *writePointer = start;
}

void PlayCtrl::ReadNextAudio(ReaderLoop& r)
{
    if (!HasRoom(m_audioWp, m_audioConsumed.load(), kAudioRoom)) return;
    r.chunk = MediaAudioChunk{};
    r.chunk.data = m_audioWp;
    r.chunk.capacity = kAudioDataMax + MEDIA_USER_BLOCK_ROOM;
    m_codecLock.Lock();
    MediaAudioChunk* got = r.codec->ReadAudioChunk(&r.chunk);
    m_codecLock.Unlock();
    r.progress = true;
    if (!got) {
        r.endFlags |= 2;
        return;
    }
    r.moved = true;
    if (r.chunk.data != m_audioWp || r.chunk.dataSize > kAudioDataMax ||
        uint64_t(r.chunk.dataSize) + r.chunk.userBlockLength > r.chunk.capacity) {
        // Larger than the store holds: dropped.
        VTRACE("PlayCtrl::ReaderThread - audio chunk of %u bytes dropped \n", r.chunk.dataSize);
        return;
    }
    m_audioWp = r.chunk.data + r.chunk.dataSize + r.chunk.userBlockLength;
    WrapNearEnd(&m_audioWp, r.audioStart, r.audioEnd, kAudioRoom, m_audioConsumed, r.stop);
    r.chunk.listIndex = r.tag;
    r.chunk.codecTag = reinterpret_cast<uintptr_t>(r.codec);
    r.audioPending = true;
}

void PlayCtrl::ReadNextVideo(ReaderLoop& r)
{
    if (!HasRoom(m_videoWp, m_videoConsumed.load(), kVideoRoom)) return;
    r.frame = MediaVideoFrame{};
    r.frame.data = m_videoWp;
    r.frame.capacity = kVideoRoom;
    m_codecLock.Lock();
    MediaVideoFrame* got = r.codec->ReadVideoFrame(&r.frame, static_cast<uint32_t>(r.skip));
    m_codecLock.Unlock();
    r.progress = true;
    if (!got) {
        r.endFlags |= 1;
        m_readerPictureEnded.store(true);
        return;
    }
    r.moved = true;
    if (r.frame.data != m_videoWp || r.frame.dataSize > kVideoRoom) {
        VTRACE("PlayCtrl::ReaderThread - video frame of %u bytes dropped \n", r.frame.dataSize);
        return;
    }
    r.lastIndex = r.frame.frameIndex;
    if (r.firstIndex == 0) r.firstIndex = r.lastIndex;
    m_videoWp = r.frame.data + r.frame.dataSize;
    WrapNearEnd(&m_videoWp, r.videoStart, r.videoEnd, kVideoRoom, m_videoConsumed, r.stop);
    r.frame.listIndex = r.tag;
    r.frame.codecTag = reinterpret_cast<uintptr_t>(r.codec);
    r.videoPending = true;
}

void PlayCtrl::MeasureReadRate(ReaderLoop& r)
{
    // Measured only while the ring runs low.
    const int64_t now = NowNs();
    if (!m_low.load()) {
        r.windowStart = now;
        r.firstIndex = r.lastIndex;
    }
    const double factor = PlayClock::Factor(r.speedInUse);
    const int64_t ms = static_cast<int64_t>(static_cast<double>(now - r.windowStart) / factor / 1000000.0);
    if (ms <= 1000) return;
    const float seconds = static_cast<float>(ms / 1000.0);
    r.history[r.historyPos] = static_cast<int>(static_cast<float>(r.lastIndex - r.firstIndex) / seconds);
    r.historyPos = (r.historyPos + 1) % 20;
    int sum = 0;
    for (int h : r.history) sum += h;
    const PlayClock::ReaderSkip rule = PlayClock::ReaderSkipRule(sum, 20, m_videoCount.load(), r.fps, r.fpsEff);
    r.perRead = rule.perRead;
    r.everyN = rule.everyN;
    r.windowStart = now;
    r.firstIndex = r.lastIndex;
    r.fresh = false;
}

void PlayCtrl::PushReadFrame(ReaderLoop& r)
{
    int dropped = 0;
    if (PushVideoFrame(r.frame, &dropped) != 0) return;  // ring full
    r.videoPending = false;
    r.moved = true;
    r.lastDropped = dropped;
    if (r.speedInUse > PlayClock::kNormalSpeed && r.everyN > 0) {
        if (++r.countdown >= r.everyN) {
            r.countdown = 0;
            r.skip = 1;
        }
    } else if (r.perRead > 0) {
        r.skip = r.perRead;
    }
}

void PlayCtrl::WaitForRoom(ReaderLoop& r, const RingLook& seen)
{
    r.skip += r.perRead;
    // With more than a second of pictures in the ring the reader goes on
    // without a pause: a sleep per frame read would only add a wake-up per
    // frame, and the rings and windows bound how far ahead it reads.
    if (m_videoCount.load() <= r.fpsEff) {
        if (!r.fresh && r.extra == 0) r.extra = PlayClock::ExtraSkip(r.speedInUse);
        r.skip += r.lastDropped;  // frames the play thread dropped, read no more
        r.lastDropped = 0;
    }
    r.skip += r.extra;
    if (!r.moved) {
        // Rings or windows full (or the picture has ended while the sound
        // ring is full): nothing changes until the play thread takes
        // something, the speed changes or a stop comes.
        WaitForTakes(seen, r.fpsEff, r.stop);
    } else if (!r.progress && m_videoCount.load() <= r.fpsEff) {
        m_readerWaits.fetch_add(1, std::memory_order_relaxed);
        velkor::SleepMs(1);  // waiting for room
    }
}

bool PlayCtrl::WaitForHandOver(ReaderLoop& r)
{
    // A switch the play thread has not reached yet.
    if (!r.switched) return true;
    WaitUntil(r.stop, [&] { return m_handedOver.load(); });
    if (r.stop.load()) return false;
    m_handedOver.store(false);
    r.switched = false;
    if (m_listMode.load() == kListModeList) StartNextFileThread(false);
    return true;
}

bool PlayCtrl::MoveToNextFile(ReaderLoop& r)
{
    for (;;) {
        WaitUntil(r.stop, [&] { return m_nextState.load() <= kNextReady; });
        if (r.stop.load()) return false;
        if (m_nextState.load() == kNextReady) return TakeStandbyCodec(r);
        if (!SkipUnopenedFile(r)) return false;
    }
}

bool PlayCtrl::TakeStandbyCodec(ReaderLoop& r)
{
    m_nextState.store(kNextNone);
    const int standby = 1 - m_activeSlot.load();
    MediaDecoderInstance* next = m_slot[standby].load();
    if (!next || next->GetTotalFrames() < 1) return false;
    // The play thread hands over when it reaches this file's frame 0.
    r.failedOpens = 0;
    r.switched = true;
    r.codec = next;
    m_readerPictureEnded.store(false);  // before the switch the play thread looks at
    m_videoLock.Lock();
    m_readerCodec.store(next);
    m_dropped = 0;  // frames of the file left behind
    m_videoLock.Unlock();
    r.tag = static_cast<uint32_t>(m_slotListIndex[standby].load());
    return true;
}

bool PlayCtrl::SkipUnopenedFile(ReaderLoop& r)
{
    // No next file, or it did not open: once the current file has played
    // out, the one after it is tried.
    const int count = m_listCount.load();
    int current = m_listIndex.load();
    if (m_rangeOn.load()) {
        const int first = m_rangeFirst.load();
        const int lastInRange = m_rangeLast.load();
        // A range none of whose files opens is tried once round.
        if (first == lastInRange || ++r.failedOpens > lastInRange - first + 1) return false;
        WaitRingsEmpty(r.stop);
        if (r.stop.load()) return false;
        current = current < lastInRange ? current + 1 : first;
    } else {
        if (current >= count - 1) return false;
        WaitRingsEmpty(r.stop);
        if (r.stop.load()) return false;
        current = current + 1;
    }
    m_listIndex.store(current);
    uint32_t zero = 0;
    OnEvent(kEventStreamInfo, &zero);
    OnEvent(kEventListIndex, &current);
    StartNextFileThread(false);
    return true;
}

void PlayCtrl::WaitRingsEmpty(const std::atomic<bool>& stop)
{
    WaitUntil(
        stop, [&] { return m_videoCount.load() == 0 && m_audioCount.load() == 0; }, 0);
}

void PlayCtrl::FinishReader(ReaderLoop& r)
{
    WaitRingsEmpty(r.stop);
    if (m_nextState.load() != kNextReady && NextFileThread::IsAlive()) StopNextFileThread();
    m_nextState.store(kNextNone);
    m_readerState.store(2);
}
