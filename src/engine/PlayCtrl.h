// The playback engine: two reader codecs (the active one and a standby one
// that pre-opens the next file of the play list), the play list and range,
// the play state, the speed, a pending seek, two data windows with their
// descriptor rings, and three threads: the play thread (clock, A/V sync,
// presenting), the reader thread (fills the windows and rings ahead of the
// play thread) and the next-file thread (opens the next file of the list on
// the standby codec). Frames, audio chunks and state changes go to the
// derived class through OnVideoFrame, OnAudioFrame and OnEvent.
//
// Threads. The transport operations (SetCodecs to SetPlayRange) run on the
// caller's thread, the UI thread through the file player, one at a time;
// those that touch a codec first stop the play loop or wait until it has
// left. The getters read atomics and may run on any thread. The rings:
// PushVideoFrame and PushAudioChunk run on the reader thread, PopVideoFrame
// and PopAudioChunk on the play thread, ResetQueues on the reader thread at
// its start. OnVideoFrame, OnAudioFrame, OnAudioQuery, OnAudioFlush and the
// events run on the play thread while playing; OnVideoFrame and the events
// of an open, a seek or a stop while not playing run on the caller's thread;
// events 8 and 10 for a file the reader skips run on the reader thread.
//
// Locks. m_videoLock guards the video ring with its read and write indexes,
// the dropped-frames count and every write of m_videoCount and
// m_videoConsumed; m_audioLock the same for the audio ring, m_audioCount and
// m_audioConsumed; ResetQueues takes the video lock, then the audio lock,
// and no other code holds two. m_codecLock is held by the reader around
// each read from its codec and by the play thread while a hand-over switches
// m_activeCodec and m_activeSlot. m_listMutex guards m_list (m_listCount
// mirrors its size). m_seekMutex orders m_loopActive with the seek request
// between Seek and the end of the play loop. The WakeSignal mutexes only
// pair with their condition variables. Every other member is an atomic
// written by one side and read by the other, or belongs to one thread: the
// write pointers m_videoWp and m_audioWp to the reader; the play loop's and
// the reader's own state (PlayLoop, ReaderLoop) live on their thread's stack.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/WrenMutex.h"
#include "common/WrenThread.h"
#include "engine/ListFileInfo.h"
#include "media/MediaDecoderInstance.h"

class PlayCtrl : public WrenThread<PlayCtrl>, public WrenThread<int>, public WrenThread<char> {
public:
    using PlayThread = WrenThread<PlayCtrl>;
    using NextFileThread = WrenThread<int>;
    using ReaderThreadBase = WrenThread<char>;

    // States.
    static constexpr int kStateIdle = 0;
    static constexpr int kStatePlay = 1;
    static constexpr int kStatePause = 2;
    static constexpr int kStateStop = 3;

    // Event codes of OnEvent.
    static constexpr int kEventOpened = 1;  // arg: the codec
    static constexpr int kEventClosed = 2;
    static constexpr int kEventLoopStart = 3;
    static constexpr int kEventPaused = 4;
    static constexpr int kEventStopped = 5;
    static constexpr int kEventListEnd = 6;
    static constexpr int kEventPosition = 7;    // arg: int* frame index
    static constexpr int kEventStreamInfo = 8;  // arg: uint32_t* total frames
    static constexpr int kEventHandOver = 9;
    static constexpr int kEventListIndex = 10;  // arg: int* list index
    static constexpr int kEventSpeed = 13;      // arg: int* speed index

    // Next-file states.
    static constexpr int kNextNone = -1;
    static constexpr int kNextReady = 0;
    static constexpr int kNextStarted = 1;
    static constexpr int kNextOpening = 2;

    static constexpr uint32_t kVideoWindowSize = 0x6400000;  // 100 MiB
    static constexpr uint32_t kAudioWindowSize = 2646000;
    static constexpr uint32_t kVideoRoom = 0x240000;  // room kept for one frame
    static constexpr uint32_t kAudioRoom = 88712;     // room kept for one chunk
    static constexpr uint32_t kAudioDataMax = 88200;  // audio data the store holds
    static constexpr int kVideoRingSize = 1500;
    static constexpr int kAudioRingSize = 50;
    static constexpr int kListModeSingle = 1;
    static constexpr int kListModeList = 2;
    static constexpr int kPlayModeBuffered = 3;
    static constexpr unsigned kNextFileDelayMs = 500;

    PlayCtrl();
    ~PlayCtrl() override;

    int SetCodecs(MediaDecoderInstance* a, MediaDecoderInstance* b);
    int CloseCodecs();
    int OpenFile(const std::string& path);
    int PlayFile(const std::string& path);
    int Close();
    int Play();
    int Pause();
    int Stop();
    int Seek(int frameIndex);
    void SetSpeed(int index);
    int SetPlayList(const std::vector<ListFileInfo>& list);
    void ClearPlayList();
    int PlayIndex(int index);
    int SetPlayRange(int first, int last);

    bool IsPlaying() const { return m_state.load() == kStatePlay; }
    bool IsOpen();
    int GetSpeed() const { return m_speed.load(); }
    int GetPlayMode() const { return m_playMode; }
    int GetPlayState() const { return m_state.load(); }
    int GetListMode() const { return m_listMode.load(); }
    int GetListIndex() const { return m_listIndex.load(); }
    int GetListCount();
    bool IsRangeOn() const { return m_rangeOn.load(); }
    // Frame index reached by the last seek or speed change.
    int GetPosition() const { return m_position.load(); }
    bool IsSeekPending() const { return m_seekReq.load(); }
    MediaDecoderInstance* GetActiveCodec() const { return m_activeCodec.load(); }
    uint64_t GetDroppedTotal() const { return m_droppedTotal.load(); }
    // Times the reader has slept or waited since the control was made.
    uint64_t GetReaderWaitCount() const { return m_readerWaits.load(); }

    // Rings (used by the play and reader threads).
    int PushVideoFrame(const MediaVideoFrame& frame, int* dropped);
    int PushAudioChunk(const MediaAudioChunk& chunk);
    MediaVideoFrame* PopVideoFrame(MediaVideoFrame* out, int n);
    MediaAudioChunk* PopAudioChunk(MediaAudioChunk* out);
    void ResetQueues();
    int GetVideoCount() const { return m_videoCount.load(); }
    int GetAudioCount() const { return m_audioCount.load(); }
    bool IsLow() const { return m_low.load(); }
    // Whether [address, address + size) lies inside the video or the audio
    // data window (the reads of the reader land there).
    bool InDataWindows(const void* address, size_t size) const;

protected:
    // For tests: a smaller video window (at least three frame rooms).
    explicit PlayCtrl(uint32_t videoWindowSize);

    // 0 when the frame was presented; anything else keeps it for the next pass.
    virtual int OnVideoFrame(MediaVideoFrame* frame) = 0;
    // 0 accepted, -1 refused by the audio output, anything else keeps it.
    // latencyMs: the sound queued ahead of the play cursor before the write.
    virtual int OnAudioFrame(MediaAudioChunk* chunk, int* latencyMs) = 0;
    virtual int OnEvent(int code, void* arg) = 0;
    // The audio output's queued time and played time, measured without
    // writing. False when there is no audio output.
    virtual bool OnAudioQuery(int* queuedMs, int64_t* playedMs);
    // Drops what the audio output has queued (the play loop seeks).
    virtual void OnAudioFlush();

    // Stops every thread; the derived class calls it (or CloseCodecs) in its
    // destructor, before its own parts go.
    void StopThreads();

    void Run(PlayCtrl* tag) override;
    void Run(int* tag) override;
    void Run(char* tag) override;

private:
    void Construct();
    bool HasCodec();
    void StopWhenPlaying();
    void WaitPlayThreadLeaving();
    int OpenFileLocked(const std::string& path);
    int CloseLocked();
    int StopLocked();
    int SeekNotPlaying(int frameIndex);
    void ShowNextFrame();
    void SeekPresentSeek();
    void StartNextFileThread(bool async);
    void StopReader();
    void StopPlayThread();
    void StopNextFileThread();
    // A thread's waits and what wakes them.
    struct WakeSignal {
        std::mutex mutex;
        std::condition_variable cond;
    };
    // Asks a worker to stop, wakes its waits, and waits until it has left.
    template <typename T>
    void StopWorker(WakeSignal& signal);
    void SetNextState(int state);
    bool ListPath(int index, std::string* path);
    void ResetQueuesUnlocked();

    void ProcessBufferMode();
    void ReaderThread();
    void OpenNextFileThread();

    // The play loop, step by step (each step on the play thread, with the
    // state of the loop's run).
    struct PlayLoop;
    enum class PlayStep { Restart, FileInfo, End };
    // Runs passes until the loop restarts the reader, reaches a new file or ends.
    PlayStep RunPlayPasses(PlayLoop& p);
    // Takes the next video descriptor, dropping n before it.
    bool TakeVideo(PlayLoop& p, int n);
    // The frame index of the last descriptor taken (the play position).
    int LastTakenIndex(const PlayLoop& p) const;
    // A fresh reader on the active codec and the first frame it read; false
    // when the reader does not start.
    bool RestartReader(PlayLoop& p);
    // The active file's figures; the frame on hand is shown and sets the clock.
    void ReadFileInfo(PlayLoop& p);
    // True when a seek was carried out (the reader restarts).
    bool HandleSeekRequest(PlayLoop& p);
    // True when the speed became normal (the reader restarts).
    bool HandleSpeedChange(PlayLoop& p);
    void TakeDueFrames(PlayLoop& p);
    // True when the next file's first frame came and the codecs changed.
    bool HandOverAtFirstFrame(PlayLoop& p);
    // True when the reader's next file ended without a picture and the
    // codecs changed.
    bool HandOverWithoutPicture(PlayLoop& p);
    void HandOver(PlayLoop& p);
    // Drops the sound of the file a hand-over leaves (codec tag leftTag)
    // that is still on hand or at the front of the ring.
    void DropAudioOfFileLeft(PlayLoop& p, uintptr_t leftTag);
    void FeedAudio(PlayLoop& p);
    void FeedSameFileAudio(PlayLoop& p);
    // The clock follows the sound's latency at normal speed.
    void FollowAudioClock(PlayLoop& p, int64_t aDelay);
    void FeedNextFileAudio(PlayLoop& p);
    // True when the frame on hand was due and offered.
    bool PresentVideo(PlayLoop& p);
    void CountLateFrames(PlayLoop& p, int64_t wait);
    // False once the loop is to end (stop flag, or the state left playing).
    bool KeepPlaying(PlayLoop& p);
    void EndPlayLoop();

    // The reader, step by step (each step on the reader thread).
    struct ReaderLoop;
    void StartReaderFile(ReaderLoop& r);
    // One pass: read what there is room for, hand it to the rings, pace.
    void ReadAheadPass(ReaderLoop& r);
    void ApplyReaderSpeed(ReaderLoop& r);
    // Room for one more record at the write pointer of a window.
    static bool HasRoom(const uint8_t* writePointer, const uint8_t* consumed, uint32_t room);
    // A write pointer that comes within room of the window's end goes back
    // to its start, once the play thread has consumed that much of it.
    void WrapNearEnd(uint8_t** writePointer, uint8_t* start, uint8_t* end, uint32_t room,
                     const std::atomic<uint8_t*>& consumed, const std::atomic<bool>& stop);
    void ReadNextAudio(ReaderLoop& r);
    void ReadNextVideo(ReaderLoop& r);
    // The read rate and, from it, the frames to skip at high speed.
    void MeasureReadRate(ReaderLoop& r);
    void PushReadFrame(ReaderLoop& r);
    // What a reader pass saw before it looked at the rings: the wake count
    // and the rings' counts.
    struct RingLook {
        uint32_t wakes = 0;
        int video = 0;
        int audio = 0;
    };
    void WaitForRoom(ReaderLoop& r, const RingLook& seen);
    // False when stopped while waiting for the play thread's hand-over.
    bool WaitForHandOver(ReaderLoop& r);
    // True when the reader goes on with the next file's codec.
    bool MoveToNextFile(ReaderLoop& r);
    bool TakeStandbyCodec(ReaderLoop& r);
    // True when the reader moved past a file that did not open.
    bool SkipUnopenedFile(ReaderLoop& r);
    void WaitRingsEmpty(const std::atomic<bool>& stop);
    void FinishReader(ReaderLoop& r);

    // Sleeps up to ms, returning early when stop is set (signal is the
    // sleeping thread's own).
    void SleepUnless(unsigned ms, const std::atomic<bool>& stop, WakeSignal& signal);
    static void Wake(WakeSignal& signal);
    // Wakes the reader's waits: something the reader waits for other than
    // a take from a ring changed.
    void WakeReader();
    // After a take from a ring (left: the pictures still in the video
    // ring): wakes the reader when its wait asked for it (m_takeWakeAt).
    void WakeReaderAfterVideoTake(int left);
    void WakeReaderAfterAudioTake();
    // The reader waits until ready() holds or stop is set; ready() reads
    // atomics only. Video takes that leave at most takeWakeAt pictures, and
    // every audio take, wake it when takeWakeAt is 0 or more.
    template <typename Ready>
    void WaitUntil(const std::atomic<bool>& stop, Ready ready, int takeWakeAt = kNoTakeWake);
    // The reader waits for room: until the wake count moves away from the
    // one seen, the play thread has taken a batch of pictures (each one
    // while the ring holds at most fpsEff), a sound chunk, stop is set or a
    // short while has passed.
    void WaitForTakes(const RingLook& seen, int fpsEff, const std::atomic<bool>& stop);

    // Codecs.
    std::atomic<MediaDecoderInstance*> m_activeCodec{nullptr};
    std::atomic<MediaDecoderInstance*> m_readerCodec{nullptr};
    std::atomic<MediaDecoderInstance*> m_slot[2] = {nullptr, nullptr};
    std::atomic<int> m_slotListIndex[2] = {0, 0};
    std::atomic<int> m_activeSlot{0};

    std::atomic<int> m_listMode{kListModeSingle};
    int m_playMode = kPlayModeBuffered;
    std::atomic<int> m_state{kStateIdle};

    // Play list (guarded by m_listMutex).
    std::mutex m_listMutex;
    std::vector<ListFileInfo> m_list;
    std::atomic<int> m_listCount{0};
    std::atomic<int> m_listIndex{0};
    std::atomic<bool> m_rangeOn{false};
    std::atomic<int> m_rangeFirst{0};
    std::atomic<int> m_rangeLast{0};

    std::atomic<int> m_speed{4};
    std::atomic<bool> m_speedChanged{false};
    std::atomic<bool> m_seekReq{false};
    std::atomic<int> m_seekTarget{0};
    // True from Play until the play loop stops taking seek requests (its
    // end sequence). A UI seek is queued only while it is set; both change
    // under m_seekMutex, so that no request is left behind by a loop that
    // has already made its last check.
    std::mutex m_seekMutex;
    std::atomic<bool> m_loopActive{false};
    std::atomic<int> m_position{0};

    std::atomic<int> m_nextState{kNextNone};
    std::atomic<bool> m_handedOver{false};
    std::atomic<int> m_readerState{0};
    // The reader has read the last picture of the file it reads (written by
    // the reader, cleared before it switches files; read by the play thread).
    std::atomic<bool> m_readerPictureEnded{false};

    // The threads' waits, one signal per thread, woken when what the thread
    // waits for changes and when it is asked to stop. Each wait also looks
    // again after kWakeMs, so that a change made without a wake (a stop
    // through WrenThread::Stop) is still seen.
    static constexpr unsigned kWakeMs = 50;
    WakeSignal m_playWake;
    WakeSignal m_readerWake;
    WakeSignal m_nextWake;
    std::atomic<uint32_t> m_wakeCount{0};  // counts the reader's wakes other than takes
    // Takes wake the reader only while it waits for one: a video take that
    // leaves at most this many pictures, any audio take; kNoTakeWake while
    // it reads or waits for something else (a hand-over, the next file).
    static constexpr int kNoTakeWake = -1;
    static constexpr int kRefillBatch = 16;
    std::atomic<int> m_takeWakeAt{kNoTakeWake};
    std::atomic<uint64_t> m_readerWaits{0};

    // Rings.
    WrenMutex m_audioLock{""};
    WrenMutex m_videoLock{""};
    WrenMutex m_codecLock{""};
    uint32_t m_videoWindowSize = kVideoWindowSize;
    // The video window is mapped on its own, in large pages where the
    // system has them: its pages are still touched only as the reader
    // fills them, with far fewer faults on the first pass.
    struct WindowRelease {
        size_t bytes;
        void operator()(uint8_t* window) const;
    };
    std::unique_ptr<uint8_t[], WindowRelease> m_videoWindow;
    std::unique_ptr<uint8_t[]> m_audioWindow;
    uint8_t* m_videoWp = nullptr;  // reader only
    uint8_t* m_audioWp = nullptr;  // reader only
    std::atomic<uint8_t*> m_videoConsumed{nullptr};
    std::atomic<uint8_t*> m_audioConsumed{nullptr};
    std::vector<MediaVideoFrame> m_videoRing;
    std::vector<MediaAudioChunk> m_audioRing;
    std::atomic<int> m_videoCount{0};
    int m_videoRead = 0;
    int m_videoWrite = 0;
    std::atomic<int> m_audioCount{0};
    int m_audioRead = 0;
    int m_audioWrite = 0;
    int m_dropped = 0;  // under the video lock
    std::atomic<uint64_t> m_droppedTotal{0};
    std::atomic<bool> m_low{true};
};
