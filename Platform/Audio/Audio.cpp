/*
 * Mixes sample channels and decoded file streams into stereo output at kOutputRate. The mix is
 * driven either by the device callback through Render or, with no device, by Pump rendering into a
 * discard buffer at wall-clock pace. Callers hold 32-bit handles; a slot's generation goes up when
 * it is freed, so FindVoice turns away handles to its earlier occupants. mLock guards all voice
 * and sample state, while decoding and the freeing of large data happen outside it. The mixer only
 * queues sync events through Fire, and Pump later runs their callbacks without the lock.
 */
#include "Platform/Audio/Audio.h"

#include <algorithm>

#include "Platform/Audio/SdlOutput.h"

namespace audio {
namespace {

// Handle layout: kind in the top two bits, then 14 bits of the slot's generation, then the
// slot in the low 16 bits.
enum HandleKind : std::uint32_t { kSampleHandle = 1, kChannelHandle = 2, kStreamHandle = 3 };
// Slots fit the low 16 bits; NewVoice also returns this value to mean that no slot is left.
constexpr std::uint32_t kMaxSlots = 1u << 16;
constexpr std::uint32_t kGenerationMask = 0x3FFF;

// Kind is never 0, so no valid handle is 0 and 0 serves as the failure result. Example: kind 2,
// generation 5, slot 7 gives 0x80050007; generation 16389 masks back to 5.
Handle MakeHandle(std::uint32_t kind, std::uint32_t generation, std::uint32_t slot) {
  return kind << 30 | (generation & kGenerationMask) << 16 | slot;
}
std::uint32_t KindOf(Handle handle) { return handle >> 30; }
std::uint32_t GenerationOf(Handle handle) { return (handle >> 16) & kGenerationMask; }
std::uint32_t SlotOf(Handle handle) { return handle & 0xFFFF; }

constexpr std::uint32_t kBlockFrames = 1024;       // mixed at a time
constexpr std::uint32_t kWindowFrames = 2048;      // a stream decodes at a time
constexpr std::size_t kFiredCapacity = 256;        // syncs waiting for the pump
constexpr std::uint64_t kMaxStreamBytes = 1u << 29;  // a file a stream takes whole
constexpr std::uint32_t kReadStep = 1u << 20;

// Rounded up, so that a source of n frames lasts ceil(n x 44,100 / rate) output frames.
std::uint64_t StepFor(std::uint32_t rate) { return ((std::uint64_t{rate} << 32) + kOutputRate - 1) / kOutputRate; }

// Maps any volume into 0 to 1: -0.5 and NaN give 0, 2.5 gives 1.
float ClampVolume(float volume) {
  if (!(volume > 0.0f)) return 0.0f;  // NaN too
  return std::min(volume, 1.0f);
}

// Adds `count` output frames of a source with `Channels` channels to `mix`, starting at the
// 32.32 `position`. Interp: between source frames (else the position stays on whole frames);
// Ramp: a gain per frame (else `gain`).
template <std::uint32_t Channels, bool Interp, bool Ramp>
void Run(const float* src, std::uint64_t& position, std::uint64_t step, float* mix, std::uint32_t count,
         const float* gains, float gain) {
  // Scales the low 32 bits of a position to a blend weight in [0, 1).
  constexpr float kFraction = 1.0f / 4294967296.0f;
  std::uint64_t pos = position;
  for (std::uint32_t j = 0; j < count; ++j) {
    // Interleaved offset of the current whole frame. Example: position 2.5 (2 << 32 | 1 << 31) in
    // stereo gives i = 4 and f = 0.5, so left is the mean of src[4] and src[6].
    const std::uint64_t i = (pos >> 32) * Channels;
    const float g = Ramp ? gains[j] : gain;
    float left;
    float right;
    if constexpr (Interp) {
      const float f = static_cast<float>(pos & 0xFFFFFFFFu) * kFraction;
      left = src[i] + (src[i + Channels] - src[i]) * f;
      // A mono source is copied to both output channels.
      right = Channels == 2 ? src[i + 1] + (src[i + Channels + 1] - src[i + 1]) * f : left;
    } else {
      left = src[i];
      right = Channels == 2 ? src[i + 1] : left;
    }
    mix[2 * j] += left * g;
    mix[2 * j + 1] += right * g;
    pos += step;
  }
  // Written back so the voice resumes from here on its next run.
  position = pos;
}

template <std::uint32_t Channels>
void RunAny(bool interp, const float* src, std::uint64_t& position, std::uint64_t step, float* mix,
            std::uint32_t count, const float* gains, float gain) {
  // Picks one of four instantiations, so the per-frame loop tests no flags.
  if (interp) {
    gains ? Run<Channels, true, true>(src, position, step, mix, count, gains, gain)
          : Run<Channels, true, false>(src, position, step, mix, count, gains, gain);
  } else {
    gains ? Run<Channels, false, true>(src, position, step, mix, count, gains, gain)
          : Run<Channels, false, false>(src, position, step, mix, count, gains, gain);
  }
}

}  // namespace

// Every buffer the mixer uses is sized here: the fired ring at its fixed capacity, and mMix and
// mGains at one block of kBlockFrames.
Audio::Audio(OutputMode mode, LogSink log) : mLog(std::move(log)), mMode(mode) {
  mFired.resize(kFiredCapacity);
  mPumped.reserve(kFiredCapacity);
  mMix.resize(std::size_t{kBlockFrames} * kOutputChannels);
  mGains.resize(kBlockFrames);
  mLastPump = std::chrono::steady_clock::now();
  if (mode == OutputMode::Device) {
    auto output = std::make_unique<SdlOutput>();
    std::string error;
    // The lambda captures nothing, so it converts to a plain function pointer; the Audio object
    // travels as the user pointer.
    const SdlOutput::Fill fill = [](void* self, float* out, std::uint32_t frames) {
      static_cast<Audio*>(self)->Render(out, frames);
    };
    if (output->Open(fill, this, error)) {
      Log("audio: playing on " + output->Describe());
      mOutput = std::move(output);
    } else {
      Log("audio: no output device (" + error + "), playing silently");
      // Falls back to NoDevice, so Pump paces the mixing instead.
      mMode = OutputMode::NoDevice;
    }
  }
  // Tests the argument, so this line is logged only when silence was asked for; the fallback was
  // logged above.
  if (mode == OutputMode::NoDevice) Log("audio: no output asked for, playing silently");
  // Pump renders into mDiscard in both silent cases.
  if (mMode == OutputMode::NoDevice) mDiscard.resize(std::size_t{kBlockFrames} * kOutputChannels);
}

Audio::~Audio() { Shutdown(); }

void Audio::Log(const std::string& line) const {
  if (mLog) mLog(line);
}

void Audio::Shutdown() {
  if (mOutput) {
    mOutput->Close();  // the callback has returned and does not run again
    mOutput.reset();
  }
  std::vector<Voice> voices;
  std::vector<SampleSlot> samples;
  {
    std::lock_guard lock(mLock);
    // A second call, such as from the destructor after an explicit Shutdown, ends here.
    if (mClosed) return;
    mClosed = true;
    voices.swap(mVoices);
    samples.swap(mSamples);
    mFreeVoices.clear();
    mFreeSamples.clear();
    // Queued syncs are dropped without their callbacks running.
    mFiredCount = 0;
  }
  // The decoded data goes here, outside the lock.
}

// The pacing clock and leftover fraction restart, so Pump does not render the time spent paused in
// one burst.
void Audio::Start() {
  {
    std::lock_guard lock(mLock);
    if (mClosed) return;
    mRunning = true;
  }
  if (mOutput) mOutput->SetPaused(false);
  mLastPump = std::chrono::steady_clock::now();
  mPendingFrames = 0.0;
}

// Render writes silence while not running; positions, slides and queued syncs stay as they are.
void Audio::Pause() {
  {
    std::lock_guard lock(mLock);
    if (mClosed) return;
    mRunning = false;
  }
  if (mOutput) mOutput->SetPaused(true);
}

// Callers hold mLock. Returns null for a sample handle, a slot past the end, a slot now of the
// other kind, or a generation that no longer matches.
Audio::Voice* Audio::FindVoice(Handle channel) {
  const std::uint32_t kind = KindOf(channel);
  if (kind != kChannelHandle && kind != kStreamHandle) return nullptr;
  const std::uint32_t slot = SlotOf(channel);
  if (slot >= mVoices.size()) return nullptr;
  Voice& voice = mVoices[slot];
  const Kind expected = kind == kChannelHandle ? Kind::Channel : Kind::Stream;
  if (voice.kind != expected || (voice.generation & kGenerationMask) != GenerationOf(channel)) return nullptr;
  return &voice;
}

// Slots ever made minus those waiting for reuse.
std::size_t Audio::LiveVoices() {
  const std::lock_guard<std::mutex> hold(mLock);
  return mVoices.size() - mFreeVoices.size();
}

std::size_t Audio::LiveSamples() {
  const std::lock_guard<std::mutex> hold(mLock);
  return mSamples.size() - mFreeSamples.size();
}

std::uint64_t Audio::LimitedFrames() {
  const std::lock_guard<std::mutex> hold(mLock);
  return mLimiter.LimitedFrames();
}

// Caller holds mLock. The most recently freed slot is reused first and keeps the generation
// FreeVoice raised; kMaxSlots comes back once all 65,536 are taken.
std::uint32_t Audio::NewVoice() {
  if (!mFreeVoices.empty()) {
    const std::uint32_t slot = mFreeVoices.back();
    mFreeVoices.pop_back();
    return slot;
  }
  if (mVoices.size() >= kMaxSlots) return kMaxSlots;
  mVoices.emplace_back();
  return static_cast<std::uint32_t>(mVoices.size() - 1);
}

// The stream's data moves into keep, which callers declare before their lock guard so it is
// destroyed after the unlock. Syncs and slide go with the reset, and the generation goes up by
// one.
void Audio::FreeVoice(std::uint32_t slot, std::vector<std::unique_ptr<StreamData>>& keep) {
  Voice& voice = mVoices[slot];
  if (voice.stream) keep.push_back(std::move(voice.stream));
  const std::uint32_t generation = voice.generation + 1;
  voice = Voice{};
  voice.generation = generation;
  mFreeVoices.push_back(slot);
}

// Checks for shutdown, reads and decodes without the lock, then checks again under the lock before
// taking a slot, since Shutdown may have run meanwhile.
Handle Audio::StreamCreateFileUser(const FileProcs& procs, void* user) {
  {
    std::lock_guard lock(mLock);
    if (mClosed) return 0;
  }
  // The close callback still runs, so the user's file is released on this refusal too.
  if (!procs.length || !procs.read) {
    Log("audio: stream without length or read function");
    if (procs.close) procs.close(user);
    return 0;
  }
  // The whole file, on this thread; the callbacks are done with once it is taken.
  auto data = std::make_unique<StreamData>();
  const std::uint64_t length = procs.length(user);
  std::string error;
  // Anything over kMaxStreamBytes (512 MiB) is refused before the buffer is sized.
  if (length > kMaxStreamBytes) {
    error = "file of " + std::to_string(length) + " bytes is too large";
  } else if (procs.seek && !procs.seek(0, user)) {
    error = "cannot seek to the start of the file";
  } else {
    data->bytes.resize(length);
    std::uint64_t got = 0;
    while (got < length) {
      // Reads at most kReadStep bytes at a time; a callback reporting more than asked is held to
      // want.
      const auto want = static_cast<std::uint32_t>(std::min<std::uint64_t>(length - got, kReadStep));
      const std::uint32_t read = std::min(procs.read(data->bytes.data() + got, want, user), want);
      // A read of 0 ends the loop, and the shortfall becomes the error below.
      if (read == 0) break;
      got += read;
    }
    if (got < length) error = "file reads short (" + std::to_string(got) + " of " + std::to_string(length) + " bytes)";
  }
  if (procs.close) procs.close(user);
  // The decoder is opened only after a full read, so a null decoder covers both kinds of failure.
  if (error.empty()) data->decoder = OpenDecoder(data->bytes, error);
  if (!data->decoder) {
    Log("audio: cannot open stream: " + error);
    return 0;
  }
  const std::uint32_t channels = data->decoder->Channels();
  const std::uint32_t rate = data->decoder->Rate();
  // One frame more than a decode, for the frame Refill carries over.
  data->window.resize(std::size_t{kWindowFrames + 1} * channels);

  std::lock_guard lock(mLock);
  if (mClosed) return 0;
  const std::uint32_t slot = NewVoice();
  if (slot == kMaxSlots) {
    Log("audio: too many channels");
    return 0;
  }
  Voice& voice = mVoices[slot];
  voice.kind = Kind::Stream;
  // Nothing decoded yet and not ended, so the first mix calls Refill.
  voice.frames = data->window.data();
  voice.available = 0;
  voice.ended = false;
  voice.channels = channels;
  voice.step = StepFor(rate);
  voice.stream = std::move(data);
  return MakeHandle(kStreamHandle, voice.generation, slot);
}

// Other kinds are turned away before the lock is taken.
void Audio::StreamFree(Handle stream) {
  if (KindOf(stream) != kStreamHandle) return;
  std::vector<std::unique_ptr<StreamData>> keep;  // freed after the lock
  std::lock_guard lock(mLock);
  if (mClosed || !FindVoice(stream)) return;
  FreeVoice(SlotOf(stream), keep);
}

// As with streams, decoding runs without the lock and the shutdown check is repeated afterwards.
Handle Audio::SampleLoad(const void* data, std::size_t length, std::uint32_t maxPlaybacks) {
  {
    std::lock_guard lock(mLock);
    if (mClosed) return 0;
  }
  auto pcm = std::make_unique<Pcm>();
  std::string error;
  if (!data || length == 0) {
    error = "no data";
  } else {
    DecodeWhole({static_cast<const std::uint8_t*>(data), length}, *pcm, error);
  }
  if (!error.empty()) {
    Log("audio: sample refused: " + error);
    return 0;
  }
  std::lock_guard lock(mLock);
  if (mClosed) return 0;
  std::uint32_t slot;
  if (!mFreeSamples.empty()) {
    slot = mFreeSamples.back();
    mFreeSamples.pop_back();
  } else if (mSamples.size() < kMaxSlots) {
    mSamples.emplace_back();
    slot = static_cast<std::uint32_t>(mSamples.size() - 1);
  } else {
    Log("audio: too many samples");
    return 0;
  }
  SampleSlot& sample = mSamples[slot];
  sample.used = true;
  sample.pcm = std::move(pcm);
  // A maxPlaybacks of 0 allows one channel.
  sample.maxPlaybacks = std::max<std::uint32_t>(maxPlaybacks, 1);
  return MakeHandle(kSampleHandle, sample.generation, slot);
}

// Each call makes a new voice that plays straight from the sample's shared frames; ended is true
// because all frames are already present and nothing is refilled.
Handle Audio::SampleGetChannel(Handle sample) {
  if (KindOf(sample) != kSampleHandle) return 0;
  std::lock_guard lock(mLock);
  const std::uint32_t index = SlotOf(sample);
  if (mClosed || index >= mSamples.size()) return 0;
  SampleSlot& slot = mSamples[index];
  if (!slot.used || (slot.generation & kGenerationMask) != GenerationOf(sample)) return 0;
  // Channels leave slot.channels only in SampleFree, so this caps every channel made since the
  // load, whether playing or not.
  if (slot.channels.size() >= slot.maxPlaybacks) return 0;
  const std::uint32_t voiceSlot = NewVoice();
  if (voiceSlot == kMaxSlots) return 0;
  slot.channels.push_back(voiceSlot);
  Voice& voice = mVoices[voiceSlot];
  voice.kind = Kind::Channel;
  voice.sample = index;
  voice.frames = slot.pcm->samples.data();
  voice.available = slot.pcm->Frames();
  voice.ended = true;
  voice.channels = slot.pcm->channels;
  voice.step = StepFor(slot.pcm->rate);
  return MakeHandle(kChannelHandle, voice.generation, voiceSlot);
}

// All its channels are freed with it, and the decoded frames move to pcm, which is destroyed after
// the unlock.
void Audio::SampleFree(Handle sample) {
  if (KindOf(sample) != kSampleHandle) return;
  std::vector<std::unique_ptr<StreamData>> keep;
  std::unique_ptr<Pcm> pcm;  // freed after the lock
  std::lock_guard lock(mLock);
  const std::uint32_t index = SlotOf(sample);
  if (mClosed || index >= mSamples.size()) return;
  SampleSlot& slot = mSamples[index];
  if (!slot.used || (slot.generation & kGenerationMask) != GenerationOf(sample)) return;
  for (std::uint32_t channel : slot.channels) FreeVoice(channel, keep);
  pcm = std::move(slot.pcm);
  slot.channels.clear();
  slot.used = false;
  // Old sample handles now fail the generation check.
  ++slot.generation;
  mFreeSamples.push_back(index);
}

// A stream drops its window and rewinds its decoder; if rewinding fails it is marked ended, so the
// next mix stops it and fires End.
void Audio::Restart(Voice& voice) {
  voice.position = 0;
  if (voice.kind == Kind::Stream) {
    voice.available = 0;
    voice.ended = !voice.stream->decoder->Rewind();
  }
}

// Always from the start, even when already playing.
void Audio::ChannelPlay(Handle channel) {
  std::lock_guard lock(mLock);
  if (mClosed) return;
  if (Voice* voice = FindVoice(channel)) {
    Restart(*voice);
    voice->playing = true;
  }
}

// The position is kept, but ChannelPlay restarts from 0 anyway.
void Audio::ChannelStop(Handle channel) {
  std::lock_guard lock(mLock);
  if (mClosed) return;
  if (Voice* voice = FindVoice(channel)) voice->playing = false;
}

int Audio::ChannelIsActive(Handle channel) {
  std::lock_guard lock(mLock);
  if (mClosed) return 0;
  const Voice* voice = FindVoice(channel);
  return voice && voice->playing ? 1 : 0;
}

void Audio::ChannelSetVolume(Handle channel, float volume) {
  std::lock_guard lock(mLock);
  if (mClosed) return;
  Voice* voice = FindVoice(channel);
  if (!voice) return;
  voice->volume = ClampVolume(volume);
  Slide& slide = voice->slide;
  if (slide.active) {
    // Same target, same end: the slide goes on from here.
    slide.from = voice->volume;
    // Example: a slide from 0 to 1 over 1000 frames, set to 0.2 at frame 400, becomes 0.2 to 1
    // over the remaining 600.
    slide.total -= slide.elapsed;
    slide.elapsed = 0;
  }
}

void Audio::ChannelSlideVolume(Handle channel, float volume, std::uint32_t milliseconds) {
  std::lock_guard lock(mLock);
  if (mClosed) return;
  Voice* voice = FindVoice(channel);
  if (!voice) return;
  // Milliseconds to output frames: 500 ms gives 22,050, 0 ms gives 0.
  const std::uint64_t total = std::uint64_t{milliseconds} * kOutputRate / 1000;
  // A zero-length slide sets the volume at once, ends any running slide and queues SlideDone
  // straight away.
  if (total == 0) {
    voice->volume = ClampVolume(volume);
    voice->slide = Slide{};
    Fire(SlotOf(channel), *voice, SyncKind::SlideDone);
    return;
  }
  // Starts from the current volume, which a slide in progress keeps up to date.
  voice->slide = Slide{true, voice->volume, ClampVolume(volume), 0, total};
}

Handle Audio::ChannelSetSync(Handle channel, SyncKind kind, SyncProc proc, void* user) {
  // Only End and SlideDone are accepted; 0 means refused.
  if (!proc || (kind != SyncKind::End && kind != SyncKind::SlideDone)) return 0;
  std::lock_guard lock(mLock);
  if (mClosed) return 0;
  Voice* voice = FindVoice(channel);
  if (!voice) return 0;
  // Ids skip 0 when the counter wraps, keeping 0 for failure; a sync stays attached until its
  // voice is freed.
  if (++mNextSync == 0) ++mNextSync;
  voice->syncs.push_back({mNextSync, kind, proc, user});
  return mNextSync;
}

// Caller holds mLock. The handle is rebuilt from slot and generation, so Pump can drop events
// whose voice was freed in the meantime.
void Audio::Fire(std::uint32_t slot, Voice& voice, SyncKind kind) {
  const Handle channel =
      MakeHandle(voice.kind == Kind::Stream ? kStreamHandle : kChannelHandle, voice.generation, slot);
  for (const Sync& sync : voice.syncs) {
    if (sync.kind != kind) continue;
    if (mFiredCount == mFired.size()) {
      // With the ring full, the event is dropped and counted for the next Pump to log.
      ++mFiredLost;
      continue;
    }
    // The ring index wraps: head 250 with 10 queued writes at 260 % 256 = 4.
    mFired[(mFiredHead + mFiredCount) % mFired.size()] = {channel, kind, sync.proc, sync.user};
    ++mFiredCount;
  }
}

// Needs calling regularly: without a device it advances the mix, and in every mode it is where
// sync callbacks run.
void Audio::Pump() {
  if (mPumping) return;  // a sync's callback pumping again
  mPumping = true;
  if (mMode == OutputMode::NoDevice) {
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - mLastPump).count();
    mLastPump = now;
    // Elapsed time in output frames, at most one second's worth: 10 ms adds 441, and the fraction
    // left over carries to the next call.
    mPendingFrames = std::min(mPendingFrames + seconds * kOutputRate, double{kOutputRate});
    auto frames = static_cast<std::uint32_t>(mPendingFrames);
    mPendingFrames -= frames;
    while (frames > 0) {
      const std::uint32_t n = std::min(frames, kBlockFrames);
      Render(mDiscard.data(), n);
      frames -= n;
    }
  }
  std::uint64_t lost = 0;
  mPumped.clear();
  {
    std::lock_guard lock(mLock);
    // Copied under the lock, so the callbacks below run with mLock free and may call into Audio.
    for (std::size_t i = 0; i < mFiredCount; ++i) mPumped.push_back(mFired[(mFiredHead + i) % mFired.size()]);
    mFiredHead = 0;
    mFiredCount = 0;
    lost = mFiredLost;
    mFiredLost = 0;
  }
  if (lost) Log("audio: " + std::to_string(lost) + " syncs lost: too many waiting");
  for (const Fired& fired : mPumped) {
    bool live;
    {
      std::lock_guard lock(mLock);
      // Checked per event, so a callback that frees a channel silences that channel's later
      // events.
      live = !mClosed && FindVoice(fired.channel);
    }
    if (live) fired.proc(fired.channel, fired.kind, fired.user);
  }
  mPumped.clear();
  mPumping = false;
}

// Runs on the device's thread, or on Pump's caller without a device, and splits the request into
// blocks because mMix holds one.
void Audio::Render(float* out, std::uint32_t frames) {
  std::lock_guard lock(mLock);
  if (mClosed || !mRunning) {
    std::fill(out, out + std::size_t{frames} * kOutputChannels, 0.0f);
    return;
  }
  while (frames > 0) {
    const std::uint32_t n = std::min(frames, kBlockFrames);
    MixBlock(out, n);
    out += std::size_t{n} * kOutputChannels;
    frames -= n;
  }
}

void Audio::MixBlock(float* out, std::uint32_t frames) {
  const std::size_t count = std::size_t{frames} * kOutputChannels;
  // Clears only the part of mMix that this block uses.
  std::fill(mMix.begin(), mMix.begin() + count, 0.0f);
  for (std::uint32_t slot = 0; slot < mVoices.size(); ++slot) {
    Voice& voice = mVoices[slot];
    if (voice.kind == Kind::Free) continue;
    // A slide runs in time whether or not the channel plays; a playing one gets a gain per frame.
    float* gains = nullptr;
    if (voice.slide.active) {
      if (voice.playing) gains = mGains.data();
      AdvanceSlide(slot, voice, frames, gains);
    }
    if (voice.playing) MixVoice(slot, voice, frames, gains);
  }
  // The limiter writes the summed mix into out.
  mLimiter.Process(mMix.data(), out, frames);
}

// Example: total 1500, elapsed 1024 and a 1024-frame block give sliding = 476; gains from 476 on
// hold the target, elapsed reaches 1500 and SlideDone fires.
void Audio::AdvanceSlide(std::uint32_t slot, Voice& voice, std::uint32_t frames, float* gains) {
  Slide& slide = voice.slide;
  const auto sliding = static_cast<std::uint32_t>(std::min<std::uint64_t>(frames, slide.total - slide.elapsed));
  const double span = double{slide.to} - slide.from;
  const double perFrame = 1.0 / static_cast<double>(slide.total);
  if (gains) {
    for (std::uint32_t k = 0; k < sliding; ++k) {
      gains[k] = static_cast<float>(slide.from + span * (static_cast<double>(slide.elapsed + k) * perFrame));
    }
    std::fill(gains + sliding, gains + frames, slide.to);
  }
  slide.elapsed += sliding;
  if (slide.elapsed < slide.total) {
    // Mid-slide the volume follows the slide, so a later ChannelSetVolume or new slide starts from
    // the level reached.
    voice.volume = static_cast<float>(slide.from + span * (static_cast<double>(slide.elapsed) * perFrame));
    return;
  }
  voice.volume = slide.to;
  slide.active = false;
  Fire(slot, voice, SyncKind::SlideDone);
}

// Example: with 2049 frames held and the position at 2048.3, frame 2048 moves to the front and the
// position becomes 0.3; up to kWindowFrames new frames follow it. Returns whether any frame was
// decoded.
bool Audio::Refill(Voice& voice) {
  StreamData& stream = *voice.stream;
  const std::uint32_t channels = voice.channels;
  std::uint32_t keep = 0;
  if (voice.available > 0) {
    // The last frame stays as the first, so the frames before and after the window's edge
    // can be blended.
    std::copy_n(stream.window.data() + (voice.available - 1) * channels, channels, stream.window.data());
    voice.position -= (voice.available - 1) << 32;
    keep = 1;
  }
  const std::uint32_t got = stream.decoder->Read(stream.window.data() + std::size_t{keep} * channels, kWindowFrames);
  voice.available = keep + got;
  if (got == 0) voice.ended = true;
  return got > 0;
}

// Mixes until the block is full or the voice ends; the end test comes first, so a voice running
// out exactly at the block's end stops and fires End in this block.
void Audio::MixVoice(std::uint32_t slot, Voice& voice, std::uint32_t frames, const float* gains) {
  float* mix = mMix.data();
  std::uint32_t done = 0;
  for (;;) {
    const std::uint64_t index = voice.position >> 32;
    if (index >= voice.available) {
      if (!voice.ended) {
        Refill(voice);
        continue;
      }
      voice.playing = false;
      Fire(slot, voice, SyncKind::End);
      return;
    }
    if (done == frames) return;
    const float* g = gains ? gains + done : nullptr;
    std::uint32_t count;
    bool interp;
    if (index + 1 < voice.available) {
      // Every position below `limit` has the frame after it in the window.
      const std::uint64_t limit = (voice.available - 1) << 32;
      // Ceiling division counts the output frames whose positions stay below limit. Example:
      // position 8.5, step 1.0 and 10 frames held give limit 9, so one frame is mixed and the
      // position moves to 9.5.
      count = static_cast<std::uint32_t>(
          std::min<std::uint64_t>(frames - done, (limit - voice.position + voice.step - 1) / voice.step));
      // Blending is skipped only when the step is exactly one source frame and the position sits
      // on a whole frame, since every position then lands on a whole frame.
      interp = voice.step != (std::uint64_t{1} << 32) || (voice.position & 0xFFFFFFFFu) != 0;
    } else if (voice.ended) {
      count = 1;  // the last frame: nothing follows to blend with
      interp = false;
    } else {
      // The last held frame of an unfinished stream waits: Refill moves it to the front with new
      // frames after it.
      Refill(voice);
      continue;
    }
    float* at = mix + std::size_t{done} * kOutputChannels;
    if (voice.channels == 1) {
      // voice.frames points into the stream's window or the sample's frames, so what Refill writes
      // into the window is read here.
      RunAny<1>(interp, voice.frames, voice.position, voice.step, at, count, g, voice.volume);
    } else {
      RunAny<2>(interp, voice.frames, voice.position, voice.step, at, count, g, voice.volume);
    }
    done += count;
  }
}

}  // namespace audio
