// The output: SDL's dummy driver mixing on its own thread (the suite runs with
// SDL_AUDIODRIVER=dummy), no device at all, and random calls while the device mixes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <random>
#include <thread>

#include "Platform/Audio/Audio.h"
#include "tests/Platform/Audio/AudioTestKit.h"
#include "tests/support/AudioFiles.h"

namespace {

using audio::Audio;
using audio::Handle;
using audio::OutputMode;
using audio::SyncKind;
using namespace std::chrono_literals;

// Pumps until `done` or the time is up.
template <class Done>
bool PumpUntil(Audio& audio, Done done, std::chrono::milliseconds limit = 5000ms) {
  // The loop polls every 2 ms against a steady clock. On timeout it returns false, so a missing
  // sync fails the EXPECT instead of hanging the test.
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    audio.Pump();
    if (done()) return true;
    std::this_thread::sleep_for(2ms);
  }
  return false;
}

// Sets an environment variable for its lifetime.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : mName(name) {
    // The old value is copied into a std::string, because setenv may overwrite the storage getenv
    // points to.
    if (const char* old = std::getenv(name)) mOld = old;
    setenv(name, value, 1);
  }
  // The destructor restores the earlier value, or unsets the variable if there was none. mName is
  // kept as a pointer, so the name must outlive the object; string literals do.
  ~ScopedEnv() { mOld ? setenv(mName, mOld->c_str(), 1) : unsetenv(mName); }

 private:
  const char* mName;
  std::optional<std::string> mOld;
};

TEST(OutputTest, WithoutADeviceItOpensSilentAndTimeStillPasses) {
  // A driver name that does not exist makes a Device request fall back to NoDevice, which logs one
  // line.
  ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
  std::vector<std::string> logged;
  Audio audio(OutputMode::Device, [&](std::string_view line) { logged.emplace_back(line); });
  EXPECT_EQ(audio.Mode(), OutputMode::NoDevice);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("no output device"), std::string::npos) << logged[0];
  std::vector<std::string> silent;
  Audio none(OutputMode::NoDevice, [&](std::string_view line) { silent.emplace_back(line); });
  EXPECT_EQ(silent, std::vector<std::string>{"audio: no output asked for, playing silently"});

  // 50 ms of sound ends by the clock: the pump mixes the time that passed and drops it.
  const Handle ch = audio.SampleGetChannel(test::LoadSample(audio, test::ConstantWav(100, 2205)));
  test::SyncRecorder syncs;
  audio.ChannelSetSync(ch, SyncKind::End, &test::SyncRecorder::Proc, &syncs);
  audio.Pump();  // the clock counts from here
  audio.ChannelPlay(ch);
  audio.Pump();
  EXPECT_TRUE(syncs.calls.empty());
  EXPECT_TRUE(PumpUntil(audio, [&] { return !syncs.calls.empty(); }));
  const auto started = std::chrono::steady_clock::now();

  // Paused, the clock does not count.
  audio.Pause();
  // The channel has ended, so playing it again while paused starts a second 50 ms run. Its End
  // sync must wait for Start.
  audio.ChannelPlay(ch);
  std::this_thread::sleep_for(120ms);
  audio.Pump();
  EXPECT_EQ(syncs.calls.size(), 1u);
  EXPECT_EQ(audio.ChannelIsActive(ch), 1);
  audio.Start();
  EXPECT_TRUE(PumpUntil(audio, [&] { return syncs.calls.size() == 2; }));
  // The 120 ms pause plus the 50 ms of sound; the check asks for 40 of the 50 ms, leaving room for
  // timing error.
  EXPECT_GE(std::chrono::steady_clock::now() - started, 120ms + 40ms);
}

TEST(OutputTest, DummyDeviceMixesOnItsThread) {
  std::vector<std::string> logged;
  Audio audio(OutputMode::Device, [&](std::string_view line) { logged.emplace_back(line); });
  ASSERT_EQ(audio.Mode(), OutputMode::Device);
  // The log tells what plays the sound.
  ASSERT_EQ(logged.size(), 1u);
  // The dummy driver comes from SDL_AUDIODRIVER=dummy, which the suite sets. This line is compared
  // word for word.
  EXPECT_EQ(logged[0], "audio: playing on SDL driver dummy, 44100 Hz, 2 channels, 32-bit float, 1024 frames a buffer");
  const Handle ch = audio.SampleGetChannel(test::LoadSample(audio, test::ConstantWav(100, 2205)));
  test::SyncRecorder syncs;
  audio.ChannelSetSync(ch, SyncKind::End, &test::SyncRecorder::Proc, &syncs);
  audio.ChannelSetSync(ch, SyncKind::SlideDone, &test::SyncRecorder::Proc, &syncs);
  audio.ChannelPlay(ch);
  // The 20 ms slide ends before the 50 ms sound, so both syncs arrive from the device thread's
  // mixing.
  audio.ChannelSlideVolume(ch, 0.5f, 20);
  EXPECT_TRUE(PumpUntil(audio, [&] { return syncs.calls.size() == 2; }));
  // Shutdown with the device running, then a Pump, must leave nothing to run.
  audio.Shutdown();
  audio.Pump();
}

// Random calls, stale handles included, while the dummy device mixes: nothing crashes, races
// or leaks (this suite also runs under AddressSanitizer and, once, ThreadSanitizer).
TEST(OutputTest, RandomCallsWhileTheDeviceMixes) {
  Audio audio(OutputMode::Device);
  ASSERT_EQ(audio.Mode(), OutputMode::Device);
  // A fixed seed gives the same sequence of calls on every run, though the mixer thread's timing
  // still varies.
  std::mt19937 rng(20240611);
  auto pick = [&](std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); };
  std::vector<std::string> files = {
      test::ConstantWav(3000, 300), test::ConstantWav(-2000, 1500, 22050, 2),
      test::MakeWav(2, 11025, 8, std::vector<int>(800, 200)),
      test::EncodeOgg(1, 44100, std::vector<float>(3000, 0.1f)),
      test::EncodeOgg(2, 32000, std::vector<float>(4000, -0.1f)),
      "not a sound",
  };
  // Freed handles stay in these lists, so later picks reach stale handles, as well as any failed
  // results that were pushed.
  std::vector<Handle> samples, channels;
  struct Counter {
    Audio* audio;
    int calls = 0;
    static void Proc(Handle channel, SyncKind, void* user) {
      auto* c = static_cast<Counter*>(user);
      ++c->calls;
      // Calling back into the library from a sync while the device thread is mixing.
      c->audio->ChannelSetVolume(channel, 0.5f);  // back into the library from a sync
    }
  } counter{&audio};

  const auto end = std::chrono::steady_clock::now() + 1500ms;
  for (int i = 0; std::chrono::steady_clock::now() < end; ++i) {
    // An empty list yields handle 0, which is passed on as well.
    auto any = [&](std::vector<Handle>& from) { return from.empty() ? Handle{0} : from[pick(from.size())]; };
    switch (pick(14)) {
      case 0: {
        const std::string& f = files[pick(files.size())];
        // Files include a bad one and other rates, channel counts and an 8-bit sample, each loaded
        // with a cap of 1 to 4 playbacks.
        samples.push_back(audio.SampleLoad(f.data(), f.size(), 1 + pick(4)));
        break;
      }
      case 1:
        if (pick(4) == 0) audio.SampleFree(any(samples));
        break;
      case 2:
        channels.push_back(audio.SampleGetChannel(any(samples)));
        break;
      case 3:
      case 4:
        audio.ChannelPlay(any(channels));
        break;
      case 5:
        audio.ChannelStop(any(channels));
        break;
      case 6:
        // Volumes run from 0 to 99 / 80, about 1.24, so some voices go past full scale and reach
        // the limiter.
        audio.ChannelSetVolume(any(channels), static_cast<float>(pick(100)) / 80.0f);
        break;
      case 7:
        audio.ChannelSlideVolume(any(channels), static_cast<float>(pick(100)) / 100.0f, pick(60));
        break;
      case 8:
        audio.ChannelSetSync(any(channels), pick(2) ? SyncKind::End : SyncKind::SlideDone, &Counter::Proc, &counter);
        break;
      case 9: {
        // The MemoryFile dies at the end of this case. StreamTakesTheWholeFileAtCreation checks
        // that the stream reads and closes the file during creation.
        test::MemoryFile file{files[pick(files.size())]};
        channels.push_back(audio.StreamCreateFileUser(test::MemoryFile::Procs(), &file));
        break;
      }
      case 10:
        if (pick(3) == 0) audio.StreamFree(any(channels));
        break;
      case 11:
        audio.ChannelIsActive(any(channels));
        break;
      case 12:
        audio.Pump();
        break;
      case 13:
        if (pick(20) == 0) {
          audio.Pause();
          std::this_thread::sleep_for(1ms);
          audio.Start();
        }
        break;
    }
    // A 1 ms sleep every 64 iterations lets the mixing thread interleave with the calls.
    if (i % 64 == 0) std::this_thread::sleep_for(1ms);
  }
  // A last Pump delivers any syncs still queued before they are counted.
  audio.Pump();
  EXPECT_GT(counter.calls, 0) << "the device mixed: syncs came";
}

}  // namespace
