#pragma once
// The audio stand-in: samples, channels and streams mixed by our own mixer into one
// 44,100 Hz stereo output.
//
// Every operation may be called from the owner's thread while the mixer runs on the
// output's thread; they share one short lock. The mixer touches only its own state: it
// never calls out, reads no file and allocates nothing of ours. Syncs the mixer reaches
// are queued and run by Pump on the owner's thread.
//
// Handle 0, freed and stale handles are ignored, as is every call after Shutdown.

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Audio/Decoder.h"
#include "Platform/Audio/Limiter.h"
#include "Platform/Audio/Types.h"

namespace audio {

class SdlOutput;

class Audio {
 public:
  // Opens the output and starts it. Device mode falls back to NoDevice (with a log line)
  // when no device opens: it always succeeds.
  explicit Audio(OutputMode mode = OutputMode::Device, LogSink log = {});
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  // Closes the output and frees everything; queued syncs are dropped. Later calls do nothing.
  void Shutdown();
  // The mode in effect (Device only when a device is open).
  OutputMode Mode() const { return mMode; }

  // Output running (the state after construction) or paused. While paused nothing advances:
  // positions, slides and syncs wait.
  void Start();
  void Pause();

  // A stream over a file read through `procs`: the whole file is taken on this thread (close
  // runs once it is), then decoded as it plays. 0 when the file cannot be read or decoded.
  Handle StreamCreateFileUser(const FileProcs& procs, void* user);
  void StreamFree(Handle stream);

  // A sample from an Ogg Vorbis or WAV file in memory, decoded now; at most `maxPlaybacks`
  // channels at a time. 0 when it is refused (logged).
  Handle SampleLoad(const void* data, std::size_t length, std::uint32_t maxPlaybacks);
  // A new channel on the sample, stopped, at volume 1; 0 when the sample has its maximum.
  Handle SampleGetChannel(Handle sample);
  // Frees the sample and its channels (they stop, without end syncs).
  void SampleFree(Handle sample);

  // Channels (a sample's channel or a stream).
  // Plays from the first frame, also when playing.
  void ChannelPlay(Handle channel);
  // Stops without an end sync.
  void ChannelStop(Handle channel);
  // 0 stopped, 1 playing.
  int ChannelIsActive(Handle channel);
  // Volume, linear 0-1, at once. During a slide the slide keeps its target and end time and
  // goes on from the new value.
  void ChannelSetVolume(Handle channel, float volume);
  // Slides the volume linearly to `volume` over `milliseconds`, replacing a running slide;
  // 0 ms sets it at once and completes the slide.
  void ChannelSlideVolume(Handle channel, float volume, std::uint32_t milliseconds);
  // Runs `proc` (through Pump) each time the event happens; 0 for a bad channel.
  Handle ChannelSetSync(Handle channel, SyncKind kind, SyncProc proc, void* user);

  // On the owner's thread, once per frame: without a device, first advances the mix by the
  // time elapsed since the last call (at most a second); then runs the queued syncs in the
  // order they were reached. A sync whose channel has gone since is dropped.
  void Pump();

  // Channels and streams not freed; samples not freed.
  std::size_t LiveVoices();
  std::size_t LiveSamples();

  // Mixes `frames` stereo frames into `out` (interleaved, within [-1, 1]): the output's
  // callback, and the way offline tests listen. Silence while paused or after Shutdown. Where
  // the voices add up past full scale a limiter lowers the gain (at once, then back over about
  // a tenth of a second) rather than clipping.
  void Render(float* out, std::uint32_t frames);
  // Frames the limiter lowered since the start: a well-balanced mix has few.
  std::uint64_t LimitedFrames();

 private:
  struct Slide {
    bool active = false;
    float from = 0.0f;
    float to = 0.0f;
    std::uint64_t elapsed = 0;  // frames
    std::uint64_t total = 0;
  };
  struct Sync {
    Handle handle;
    SyncKind kind;
    SyncProc proc;
    void* user;
  };
  // What a stream owns: the file's bytes and a decoder over them, and the window of decoded
  // frames the mixer reads (its first frame repeats the last of the window before).
  struct StreamData {
    std::vector<std::uint8_t> bytes;
    std::unique_ptr<Decoder> decoder;
    std::vector<float> window;
  };
  enum class Kind : std::uint8_t { Free, Channel, Stream };
  struct Voice {
    std::uint32_t generation = 0;
    Kind kind = Kind::Free;
    bool playing = false;
    std::uint32_t sample = 0;  // slot of the sample, for a channel
    std::unique_ptr<StreamData> stream;
    // Source frames the mixer reads: a sample's frames, or the stream's window.
    const float* frames = nullptr;
    std::uint64_t available = 0;
    bool ended = true;  // no frames beyond `available`
    std::uint32_t channels = 1;
    std::uint64_t position = 0;  // 32.32 fixed point, in source frames from `frames`
    std::uint64_t step = 0;      // 32.32, source frames per output frame
    float volume = 1.0f;
    Slide slide;
    std::vector<Sync> syncs;
  };
  struct SampleSlot {
    std::uint32_t generation = 0;
    bool used = false;
    std::unique_ptr<Pcm> pcm;
    std::uint32_t maxPlaybacks = 0;
    std::vector<std::uint32_t> channels;  // voice slots
  };
  struct Fired {
    Handle channel;
    SyncKind kind;
    SyncProc proc;
    void* user;
  };

  void Log(const std::string& line) const;
  Voice* FindVoice(Handle channel);  // a live channel or stream
  std::uint32_t NewVoice();
  // Frees a voice; its stream data is handed to `keep` so that it is freed after the lock.
  void FreeVoice(std::uint32_t slot, std::vector<std::unique_ptr<StreamData>>& keep);
  void Restart(Voice& voice);
  void Fire(std::uint32_t slot, Voice& voice, SyncKind kind);
  void MixBlock(float* out, std::uint32_t frames);
  void AdvanceSlide(std::uint32_t slot, Voice& voice, std::uint32_t frames, float* gains);
  void MixVoice(std::uint32_t slot, Voice& voice, std::uint32_t frames, const float* gains);
  bool Refill(Voice& voice);

  LogSink mLog;
  OutputMode mMode;
  std::unique_ptr<SdlOutput> mOutput;

  std::mutex mLock;
  bool mClosed = false;
  bool mRunning = true;
  std::vector<Voice> mVoices;
  std::vector<std::uint32_t> mFreeVoices;
  std::vector<SampleSlot> mSamples;
  std::vector<std::uint32_t> mFreeSamples;
  std::uint32_t mNextSync = 0;
  // Fixed ring of syncs reached and not yet run; the mixer never allocates.
  std::vector<Fired> mFired;
  std::size_t mFiredHead = 0;
  std::size_t mFiredCount = 0;
  std::uint64_t mFiredLost = 0;
  // Mixer scratch, sized once.
  std::vector<float> mMix;
  std::vector<float> mGains;
  Limiter mLimiter;

  // Owner's thread only.
  bool mPumping = false;
  std::vector<Fired> mPumped;
  std::vector<float> mDiscard;
  std::chrono::steady_clock::time_point mLastPump;
  double mPendingFrames = 0.0;
};

}  // namespace audio
