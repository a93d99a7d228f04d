// The mixer listened to offline: every expectation is a number read from the mixed output.
#include <gtest/gtest.h>

#include <cmath>

#include "Platform/Audio/Audio.h"
#include "tests/Platform/Audio/AudioTestKit.h"
#include "tests/support/AudioFiles.h"

namespace {

using audio::Audio;
using audio::Handle;
using audio::OutputMode;
using audio::SyncKind;
using test::ConstantWav;
using test::LoadSample;
using test::MemoryFile;
using test::RenderFrames;
using test::SyncRecorder;

// Read as a float sample this is 16384 / 32768 = 0.5, so a voice at volume v plays as 0.5 * v; at
// volume 0.25 that is 0.125.
constexpr int kHalf = 16384;  // 0.5 in 16-bit
// One frame's share of a one-second slide. A slide from 0.5 output to 0 over 44,100 frames moves
// 0.5 / 44100 = 0.5 * kFrame per frame, so the slide tests allow one frame's step of error.
constexpr float kFrame = 1.0f / 44100.0f;

// A mono 16-bit ramp: frame i holds (i % 3000) * 10, so each frame is recognisable.
std::string RampWav(std::uint32_t frames) {
  // Values peak at 2999 * 10 = 29990, below 32767, so no frame needs clamping and frames 3000
  // apart are alike.
  std::vector<int> s(frames);
  for (std::uint32_t i = 0; i < frames; ++i) s[i] = static_cast<int>(i % 3000) * 10;
  return test::MakeWav(1, 44100, 16, s);
}
// The float a lone ramp voice at volume 1 is expected to mix to. For example, frame 4999 holds
// 1999 * 10 = 19990, giving 19990 / 32768.
float RampValue(std::uint32_t frame) { return static_cast<float>(frame % 3000) * 10 / 32768.0f; }

TEST(MixerTest, VolumeScalesEachVoiceAndVoicesAdd) {
  // Offline output mixes only when RenderFrames asks, so every number below is exact and free of
  // timing.
  Audio audio(OutputMode::Offline);
  const Handle mono = LoadSample(audio, ConstantWav(kHalf, 1000));
  const Handle stereo = LoadSample(audio, test::MakeWav(2, 44100, 16, std::vector<int>(2000, kHalf)));
  const Handle a = audio.SampleGetChannel(mono);
  ASSERT_NE(a, 0u);
  audio.ChannelSetVolume(a, 0.25f);
  audio.ChannelPlay(a);
  // The result is interleaved stereo, two floats a frame, hence out[2 * f] for left and out[2 * f
  // + 1] for right.
  std::vector<float> out = RenderFrames(audio, 1000);
  for (std::size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], 0.125f) << i;  // mono on both sides

  // A stereo voice keeps its sides apart; a second voice adds to the first.
  std::vector<int> sides;
  // Left holds 0.5 and right holds -0.25 in every frame.
  for (int i = 0; i < 1000; ++i) sides.insert(sides.end(), {kHalf, -kHalf / 2});
  const Handle b = audio.SampleGetChannel(LoadSample(audio, test::MakeWav(2, 44100, 16, sides)));
  // Voice a ended after its 1,000 frames, and playing it again starts it from its first frame.
  audio.ChannelPlay(a);
  audio.ChannelPlay(b);
  out = RenderFrames(audio, 1000);
  for (std::size_t f = 0; f < 1000; ++f) {
    // The left side is 0.125 + 0.5 = 0.625 and the right is 0.125 - 0.25 = -0.125. Both are exact
    // in float and inside full scale, so the limiter leaves them alone and ASSERT_EQ can be exact.
    ASSERT_EQ(out[2 * f], 0.125f + 0.5f) << f;
    ASSERT_EQ(out[2 * f + 1], 0.125f - 0.25f) << f;
  }
  EXPECT_NE(stereo, 0u);
}

TEST(MixerTest, VoicesPastFullScaleAreLimitedNotClipped) {
  Audio audio(OutputMode::Offline);
  std::vector<int> sides;
  // The extremes of 16-bit: left comes out 32767 / 32768 and right exactly -1.0.
  for (int i = 0; i < 500; ++i) sides.insert(sides.end(), {32767, -32768});
  const Handle sample = LoadSample(audio, test::MakeWav(2, 44100, 16, sides));
  const Handle one = audio.SampleGetChannel(sample);
  audio.ChannelPlay(one);
  std::vector<float> out = RenderFrames(audio, 10);
  EXPECT_EQ(out[0], 32767 / 32768.0f);  // full scale itself is not touched
  EXPECT_EQ(out[1], -1.0f);
  // A frame whose peak is at most 1.0 in magnitude does not count as limited.
  EXPECT_EQ(audio.LimitedFrames(), 0u);
  const Handle two = audio.SampleGetChannel(sample);
  audio.ChannelPlay(one);
  audio.ChannelPlay(two);
  // Summed, the left side is 2 * 32767 / 32768 and the right is -2.0. A gain of 0.5 puts right at
  // exactly -1 and left just under 1, which is why left gets the looser 1e-4 tolerance.
  out = RenderFrames(audio, 500);
  for (std::size_t f = 0; f < 500; ++f) {
    ASSERT_NEAR(out[2 * f], 1.0f, 1e-4f) << f;  // twice full scale, brought down to it
    ASSERT_NEAR(out[2 * f + 1], -1.0f, 1e-6f) << f;
  }
  EXPECT_EQ(audio.LimitedFrames(), 500u);
}

TEST(MixerTest, LimiterKeepsTheWaveformsShapeAndLetsGoOverItsRelease) {
  // A sine at twice full scale comes out a sine at full scale (a clip would flatten its
  // tops); after it, a quiet voice is ducked at first and back to its own level within half
  // a second.
  Audio audio(OutputMode::Offline);
  std::vector<int> loud(4410);
  // At 441 Hz and 44,100 frames a second one period is 100 frames, and 4,410 frames hold 44.1
  // periods. The two voices together reach twice full scale at each crest.
  for (std::size_t i = 0; i < loud.size(); ++i) loud[i] = static_cast<int>(32767 * std::sin(2 * M_PI * 441 * i / 44100.0));
  const Handle sine = LoadSample(audio, test::MakeWav(1, 44100, 16, loud));
  const Handle a = audio.SampleGetChannel(sine);
  const Handle b = audio.SampleGetChannel(sine);
  audio.ChannelPlay(a);
  audio.ChannelPlay(b);
  const std::vector<float> out = RenderFrames(audio, 4410);
  // Starting at frame 100 skips the first period, whose crest at frame 25 sets the gain. Stepping
  // by 7, which shares no factor with 100, samples many phases of the wave.
  for (std::size_t i = 100; i < 4410; i += 7) {  // after the first crest set the gain
    ASSERT_NEAR(out[2 * i], std::sin(2 * M_PI * 441 * i / 44100.0), 0.03) << i;
  }
  const Handle quiet = audio.SampleGetChannel(LoadSample(audio, ConstantWav(kHalf, 44100)));
  audio.ChannelPlay(quiet);
  // The sine sample's 4,410 frames ended with the previous render, so only the quiet voice of 0.5
  // plays here, for 22,050 frames (half a second).
  const std::vector<float> after = RenderFrames(audio, 22050);
  EXPECT_LT(after[0], 0.3f) << "ducked right after the peak";
  EXPECT_EQ(after[2 * 22049], 0.5f) << "at its own level again";
}

TEST(MixerTest, SlideIsLinearAndItsSyncComesWithTheLastSlidFrame) {
  Audio audio(OutputMode::Offline);
  const Handle ch = audio.SampleGetChannel(LoadSample(audio, ConstantWav(kHalf, 88200)));
  SyncRecorder syncs;
  ASSERT_NE(audio.ChannelSetSync(ch, SyncKind::SlideDone, &SyncRecorder::Proc, &syncs), 0u);
  audio.ChannelPlay(ch);
  // 1000 ms is 44,100 frames. Frame k plays at 0.5 * (1 - k / 44100), so frame 11025 gives 0.375,
  // frame 22050 gives 0.25, and the last frame, 44099, gives 0.5 / 44100.
  audio.ChannelSlideVolume(ch, 0.0f, 1000);

  std::vector<float> out = RenderFrames(audio, 22050);
  EXPECT_EQ(out[0], 0.5f);  // the slide starts from the volume it found
  EXPECT_NEAR(out[2 * 11025], 0.5f * 0.75f, 0.5f * kFrame);
  out = RenderFrames(audio, 1);  // frame 22,050: half way
  EXPECT_NEAR(out[0], 0.25f, 0.5f * kFrame);
  EXPECT_EQ(out[0], out[1]);

  // This renders frames 22051 to 44098, which leaves exactly one frame of the slide.
  RenderFrames(audio, 44099 - 22051);
  // Syncs run only inside Pump. The slide has not reached its last frame, so nothing is queued
  // yet.
  audio.Pump();
  EXPECT_TRUE(syncs.calls.empty()) << "queued after 44,099 frames";
  out = RenderFrames(audio, 1);  // frame 44,099, the last one on the slide
  EXPECT_NEAR(out[0], 0.5f * kFrame, 1e-6f);
  audio.Pump();
  ASSERT_EQ(syncs.calls.size(), 1u);
  EXPECT_EQ(syncs.calls[0].channel, ch);
  EXPECT_EQ(syncs.calls[0].kind, SyncKind::SlideDone);

  // After the slide the volume stays at its target of 0, and the channel keeps playing silence
  // without queuing a second sync.
  out = RenderFrames(audio, 1000);
  EXPECT_EQ(out[0], 0.0f);
  EXPECT_EQ(audio.ChannelIsActive(ch), 1);  // silent, still playing
  audio.Pump();
  EXPECT_EQ(syncs.calls.size(), 1u);
}

TEST(MixerTest, VolumeSetDuringSlideJumpsAndKeepsTargetAndEnd) {
  Audio audio(OutputMode::Offline);
  const Handle ch = audio.SampleGetChannel(LoadSample(audio, ConstantWav(kHalf, 88200)));
  SyncRecorder syncs;
  audio.ChannelSetSync(ch, SyncKind::SlideDone, &SyncRecorder::Proc, &syncs);
  audio.ChannelPlay(ch);
  audio.ChannelSlideVolume(ch, 0.0f, 1000);
  RenderFrames(audio, 22050);
  // The slide keeps its target of 0 and its end frame, 44099. From here it runs from 1.0 over the
  // 22,050 frames left.
  audio.ChannelSetVolume(ch, 1.0f);
  std::vector<float> out = RenderFrames(audio, 11026);
  EXPECT_EQ(out[0], 0.5f);                                // jumped to 1.0
  // Index 11025 is frame 33075, half way through the 22,050 frames left, so the volume is 0.5 and
  // the output is 0.5 * 0.5 = 0.25.
  EXPECT_NEAR(out[2 * 11025], 0.25f, 0.5f * kFrame);     // half way from 1.0 to 0 in the time left
  // This renders frames 33076 to 44098, so the next frame is the slide's last.
  RenderFrames(audio, 44099 - 22050 - 11026);
  audio.Pump();
  EXPECT_TRUE(syncs.calls.empty());
  RenderFrames(audio, 1);
  audio.Pump();
  EXPECT_EQ(syncs.calls.size(), 1u);  // the end did not move
}

TEST(MixerTest, NewSlideReplacesTheRunningOneWithOneSync) {
  Audio audio(OutputMode::Offline);
  const Handle ch = audio.SampleGetChannel(LoadSample(audio, ConstantWav(kHalf, 200000)));
  SyncRecorder syncs;
  audio.ChannelSetSync(ch, SyncKind::SlideDone, &SyncRecorder::Proc, &syncs);
  audio.ChannelPlay(ch);
  audio.ChannelSlideVolume(ch, 0.0f, 1000);
  RenderFrames(audio, 10000);
  // The new slide starts from whatever volume the first one had reached and runs 500 ms, or 22,050
  // frames. Its last frame is the 22,050th rendered from here.
  audio.ChannelSlideVolume(ch, 0.5f, 500);
  RenderFrames(audio, 22049);
  audio.Pump();
  EXPECT_TRUE(syncs.calls.empty());
  RenderFrames(audio, 1);
  audio.Pump();
  EXPECT_EQ(syncs.calls.size(), 1u);
  // The first slide's own end, 44,100 frames after it began, passes inside this render without a
  // sync. The volume holds at 0.5, giving 0.25.
  const std::vector<float> out = RenderFrames(audio, 44100);
  audio.Pump();
  EXPECT_EQ(syncs.calls.size(), 1u) << "the replaced slide never ends";
  EXPECT_EQ(out[0], 0.25f);
  EXPECT_EQ(out.back(), 0.25f);

  // 0 ms: set at once, and the slide is complete at once.
  audio.ChannelSlideVolume(ch, 0.2f, 0);
  audio.Pump();
  EXPECT_EQ(syncs.calls.size(), 2u);
  EXPECT_EQ(RenderFrames(audio, 1)[0], 0.5f * 0.2f);
}

TEST(MixerTest, SlideRunsWhileTheChannelIsStopped) {
  Audio audio(OutputMode::Offline);
  const Handle ch = audio.SampleGetChannel(LoadSample(audio, ConstantWav(kHalf, 1000)));
  SyncRecorder syncs;
  audio.ChannelSetSync(ch, SyncKind::SlideDone, &SyncRecorder::Proc, &syncs);
  // The channel has never been played. 100 ms is 4,410 frames, and the next render covers exactly
  // that many.
  audio.ChannelSlideVolume(ch, 0.5f, 100);
  RenderFrames(audio, 4410);
  audio.Pump();
  EXPECT_EQ(syncs.calls.size(), 1u);
  audio.ChannelPlay(ch);
  // The volume the slide reached while stopped is kept: 0.5 * 0.5 = 0.25.
  EXPECT_EQ(RenderFrames(audio, 1)[0], 0.25f);
}

// A sample's channel and a stream end alike: the end sync is queued with the last frame.
TEST(MixerTest, EndSyncComesWithTheLastFrame) {
  for (bool stream : {false, true}) {
    SCOPED_TRACE(stream ? "stream" : "sample");
    Audio audio(OutputMode::Offline);
    MemoryFile file{ConstantWav(kHalf, 5000)};
    const Handle ch = stream ? audio.StreamCreateFileUser(MemoryFile::Procs(), &file)
                             : audio.SampleGetChannel(LoadSample(audio, file.bytes));
    ASSERT_NE(ch, 0u);
    SyncRecorder syncs;
    audio.ChannelSetSync(ch, SyncKind::End, &SyncRecorder::Proc, &syncs);
    audio.ChannelPlay(ch);
    std::vector<float> out;
    // Blocks of 777 frames (six of them make 4,662, then 337 more) cross any internal window
    // boundary at uneven points, and they stop one frame short of the end.
    for (std::uint32_t done = 0; done < 4999;) {  // uneven blocks across the stream's windows
      const std::uint32_t n = std::min<std::uint32_t>(777, 4999 - done);
      const std::vector<float> part = RenderFrames(audio, n);
      out.insert(out.end(), part.begin(), part.end());
      done += n;
    }
    audio.Pump();
    EXPECT_TRUE(syncs.calls.empty());
    EXPECT_EQ(audio.ChannelIsActive(ch), 1);
    // Of these three frames, frame 4999 is the last with sound; indices 2 and 4 are the left sides
    // of the two silent frames after it.
    const std::vector<float> last = RenderFrames(audio, 3);
    audio.Pump();
    ASSERT_EQ(syncs.calls.size(), 1u);
    EXPECT_EQ(syncs.calls[0].channel, ch);
    EXPECT_EQ(syncs.calls[0].kind, SyncKind::End);
    EXPECT_EQ(audio.ChannelIsActive(ch), 0);
    for (float v : out) ASSERT_EQ(v, 0.5f);
    EXPECT_EQ(last[0], 0.5f);
    EXPECT_EQ(last[2], 0.0f);
    EXPECT_EQ(last[4], 0.0f);
  }
}

TEST(MixerTest, StopEndsWithoutEndSync) {
  Audio audio(OutputMode::Offline);
  MemoryFile file{ConstantWav(kHalf, 3000)};
  // The sample and the stream are made from the same bytes, so both are 3,000 frames long.
  const Handle handles[] = {audio.SampleGetChannel(LoadSample(audio, file.bytes)),
                            audio.StreamCreateFileUser(MemoryFile::Procs(), &file)};
  SyncRecorder syncs;
  for (Handle ch : handles) {
    audio.ChannelSetSync(ch, SyncKind::End, &SyncRecorder::Proc, &syncs);
    audio.ChannelPlay(ch);
  }
  RenderFrames(audio, 100);
  for (Handle ch : handles) audio.ChannelStop(ch);
  // 5,000 frames go well past the 3,000-frame end, so a stopped channel that still reached its end
  // would show up here as an End sync.
  const std::vector<float> out = RenderFrames(audio, 5000);
  audio.Pump();
  EXPECT_TRUE(syncs.calls.empty());
  for (Handle ch : handles) EXPECT_EQ(audio.ChannelIsActive(ch), 0);
  for (float v : out) ASSERT_EQ(v, 0.0f);
}

TEST(MixerTest, PauseFreezesPositionsSlidesAndSyncs) {
  // The same calls with and without a pause in the middle give the same output.
  auto setUp = [](Audio& audio, SyncRecorder& syncs) {
    const Handle ch = audio.SampleGetChannel(LoadSample(audio, RampWav(3000)));
    audio.ChannelSetSync(ch, SyncKind::End, &SyncRecorder::Proc, &syncs);
    audio.ChannelSetSync(ch, SyncKind::SlideDone, &SyncRecorder::Proc, &syncs);
    audio.ChannelPlay(ch);
    // The sound ends at frame 3000, before the slide's last frame at 4409. This fixes the sync
    // order checked below: End first, then SlideDone.
    audio.ChannelSlideVolume(ch, 0.0f, 100);  // 4,410 frames: ends after the sound
    return ch;
  };
  Audio plain(OutputMode::Offline);
  SyncRecorder plainSyncs;
  setUp(plain, plainSyncs);
  const std::vector<float> expected = RenderFrames(plain, 6000);

  Audio paused(OutputMode::Offline);
  SyncRecorder syncs;
  const Handle ch = setUp(paused, syncs);
  std::vector<float> out = RenderFrames(paused, 2900);
  paused.Pause();
  // While paused, rendering gives silence and moves neither position, slide nor sync. That is why
  // 2,900 + 3,100 frames after the pause must equal the plain 6,000.
  const std::vector<float> during = RenderFrames(paused, 44100);
  paused.Pump();
  EXPECT_TRUE(syncs.calls.empty());
  EXPECT_EQ(paused.ChannelIsActive(ch), 1);
  for (float v : during) ASSERT_EQ(v, 0.0f);
  paused.Start();
  const std::vector<float> rest = RenderFrames(paused, 3100);
  out.insert(out.end(), rest.begin(), rest.end());
  EXPECT_EQ(out, expected);
  paused.Pump();
  ASSERT_EQ(syncs.calls.size(), 2u);
  EXPECT_EQ(syncs.calls[0].kind, SyncKind::End);
  EXPECT_EQ(syncs.calls[1].kind, SyncKind::SlideDone);
}

TEST(MixerTest, PlayStartsFromTheFirstFrameAlsoWhilePlaying) {
  for (bool stream : {false, true}) {
    SCOPED_TRACE(stream ? "stream" : "sample");
    Audio audio(OutputMode::Offline);
    MemoryFile file{RampWav(9000)};
    const Handle ch = stream ? audio.StreamCreateFileUser(MemoryFile::Procs(), &file)
                             : audio.SampleGetChannel(LoadSample(audio, file.bytes));
    audio.ChannelPlay(ch);
    // Frame 4999 holds 1999 * 10, checked through RampValue.
    std::vector<float> out = RenderFrames(audio, 5000);  // past a stream's first window
    EXPECT_EQ(out[2 * 4999], RampValue(4999));
    // Playing a channel that is already playing restarts it at frame 0 rather than being ignored.
    audio.ChannelPlay(ch);
    out = RenderFrames(audio, 3);
    EXPECT_EQ(out[0], RampValue(0));
    EXPECT_EQ(out[4], RampValue(2));
    // After the restart 3 frames were played, so 9,000 more cover the remaining 8,997 and run past
    // the end.
    RenderFrames(audio, 9000);  // to the end
    EXPECT_EQ(audio.ChannelIsActive(ch), 0);
    audio.ChannelPlay(ch);
    EXPECT_EQ(audio.ChannelIsActive(ch), 1);
    // Index 2 is the left side of the second frame after the replay, so the position went back to
    // 0.
    EXPECT_EQ(RenderFrames(audio, 2)[2], RampValue(1));
  }
}

TEST(MixerTest, ZeroFreedAndStaleHandlesDoNothing) {
  Audio audio(OutputMode::Offline);
  const Handle sample = LoadSample(audio, ConstantWav(kHalf, 100000));
  const Handle ch = audio.SampleGetChannel(sample);
  MemoryFile file{ConstantWav(kHalf, 100000)};
  const Handle stream = audio.StreamCreateFileUser(MemoryFile::Procs(), &file);
  ASSERT_NE(sample, 0u);
  ASSERT_NE(ch, 0u);
  ASSERT_NE(stream, 0u);
  SyncRecorder syncs;
  // The list holds zero, a sample handle where a channel is wanted, live handles altered by one
  // bit or by one, and arbitrary values. None may act on the live sample, channel or stream.
  const Handle bad[] = {0, sample, ch ^ (1u << 16), ch + 1, stream ^ (1u << 16), 0xFFFFFFFF, 0x80000005};
  for (Handle h : bad) {
    SCOPED_TRACE(h);
    audio.ChannelPlay(h);
    audio.ChannelStop(h);
    audio.ChannelSetVolume(h, 0.0f);
    audio.ChannelSlideVolume(h, 0.0f, 0);
    EXPECT_EQ(audio.ChannelSetSync(h, SyncKind::End, &SyncRecorder::Proc, &syncs), 0u);
    EXPECT_EQ(audio.ChannelIsActive(h), 0);
    audio.StreamFree(h);
    // The sample handle is valid for these two calls, so it is left out here to keep the sample
    // loaded.
    if (h != sample) {
      EXPECT_EQ(audio.SampleGetChannel(h), 0u);
      audio.SampleFree(h);
    }
  }
  audio.Pump();
  EXPECT_TRUE(syncs.calls.empty());
  audio.ChannelPlay(ch);
  audio.ChannelPlay(stream);
  // Each source gives 0.5 and together they give exactly 1.0, which the limiter leaves untouched.
  // This shows the volume-0 and stop calls on the bad handles reached neither.
  EXPECT_EQ(RenderFrames(audio, 1)[0], 1.0f);  // both still whole, at full volume

  // Freed: the handles go dead, and a new sample or stream in the same slot is not theirs.
  audio.SampleFree(sample);
  audio.StreamFree(stream);
  // Freeing a freed stream a second time must do nothing.
  audio.StreamFree(stream);
  EXPECT_EQ(audio.ChannelIsActive(ch), 0);
  EXPECT_EQ(audio.SampleGetChannel(sample), 0u);
  const Handle sample2 = LoadSample(audio, ConstantWav(kHalf, 100000));
  const Handle ch2 = audio.SampleGetChannel(sample2);
  const Handle stream2 = audio.StreamCreateFileUser(MemoryFile::Procs(), &file);
  EXPECT_NE(sample2, sample);
  EXPECT_NE(ch2, ch);
  EXPECT_NE(stream2, stream);
  audio.ChannelPlay(ch2);
  audio.ChannelPlay(stream2);
  // These calls through the old handles must not reach the new sample's channel or the new stream,
  // which may sit in the same slots. The output stays at 1.0 and ch2 stays active.
  audio.ChannelSetVolume(ch, 0.0f);
  audio.ChannelSetVolume(stream, 0.0f);
  audio.ChannelStop(stream);
  audio.SampleFree(sample);
  EXPECT_EQ(RenderFrames(audio, 1)[0], 1.0f);
  EXPECT_EQ(audio.ChannelIsActive(ch2), 1);
}

TEST(MixerTest, EveryCallAfterShutdownDoesNothing) {
  Audio audio(OutputMode::Offline);
  const Handle sample = LoadSample(audio, ConstantWav(kHalf, 1000));
  const Handle ch = audio.SampleGetChannel(sample);
  SyncRecorder syncs;
  audio.ChannelSetSync(ch, SyncKind::SlideDone, &SyncRecorder::Proc, &syncs);
  audio.ChannelPlay(ch);
  // A zero-length slide queues SlideDone straight away, so a sync is waiting when Shutdown comes.
  audio.ChannelSlideVolume(ch, 0.0f, 0);  // queued
  audio.Shutdown();
  audio.Pump();
  EXPECT_TRUE(syncs.calls.empty()) << "queued syncs are dropped";
  MemoryFile file{ConstantWav(kHalf, 1000)};
  EXPECT_EQ(audio.StreamCreateFileUser(MemoryFile::Procs(), &file), 0u);
  EXPECT_EQ(LoadSample(audio, file.bytes), 0u);
  EXPECT_EQ(audio.SampleGetChannel(sample), 0u);
  EXPECT_EQ(audio.ChannelIsActive(ch), 0);
  EXPECT_EQ(audio.ChannelSetSync(ch, SyncKind::End, &SyncRecorder::Proc, &syncs), 0u);
  audio.ChannelPlay(ch);
  // Start after Shutdown brings nothing back: the render below is silent, and a second Shutdown is
  // harmless.
  audio.Start();
  for (float v : RenderFrames(audio, 100)) ASSERT_EQ(v, 0.0f);
  audio.SampleFree(sample);
  audio.Shutdown();
}

TEST(MixerTest, SampleHasAtMostItsPlaybacksAndFreeingStopsThem) {
  Audio audio(OutputMode::Offline);
  // The third argument caps this sample at two playbacks, so a third SampleGetChannel returns 0.
  const Handle sample = LoadSample(audio, ConstantWav(kHalf, 1000), 2);
  const Handle a = audio.SampleGetChannel(sample);
  const Handle b = audio.SampleGetChannel(sample);
  EXPECT_NE(a, 0u);
  EXPECT_NE(b, 0u);
  EXPECT_NE(a, b);
  EXPECT_EQ(audio.SampleGetChannel(sample), 0u);
  SyncRecorder syncs;
  audio.ChannelSetSync(a, SyncKind::End, &SyncRecorder::Proc, &syncs);
  audio.ChannelPlay(a);
  audio.SampleFree(sample);
  EXPECT_EQ(audio.ChannelIsActive(a), 0);
  // 2,000 frames is past the sample's 1,000-frame end, but the freed channel never reaches it, so
  // no End sync is queued.
  for (float v : RenderFrames(audio, 2000)) ASSERT_EQ(v, 0.0f);
  audio.Pump();
  EXPECT_TRUE(syncs.calls.empty());
}

// The same calls with and without the frees: kept, both end syncs run; freed, neither does.
TEST(MixerTest, QueuedSyncOfAFreedChannelIsDropped) {
  for (bool freed : {false, true}) {
    SCOPED_TRACE(freed ? "freed" : "kept");
    Audio audio(OutputMode::Offline);
    MemoryFile file{ConstantWav(kHalf, 100)};
    const Handle stream = audio.StreamCreateFileUser(MemoryFile::Procs(), &file);
    const Handle sample = LoadSample(audio, file.bytes);
    const Handle ch = audio.SampleGetChannel(sample);
    SyncRecorder syncs;
    for (Handle h : {stream, ch}) {
      ASSERT_NE(audio.ChannelSetSync(h, SyncKind::End, &SyncRecorder::Proc, &syncs), 0u);
      audio.ChannelPlay(h);
    }
    // Both sounds are 100 frames long, so 200 frames end both. Their End syncs wait in the queue
    // until Pump.
    RenderFrames(audio, 200);  // both ended: two syncs queued
    EXPECT_EQ(audio.ChannelIsActive(stream), 0);
    EXPECT_EQ(audio.ChannelIsActive(ch), 0);
    EXPECT_TRUE(syncs.calls.empty()) << "nothing runs before the pump";
    if (freed) {
      audio.StreamFree(stream);
      audio.SampleFree(sample);
    }
    audio.Pump();
    // Freeing after a sync is queued but before Pump drops it, for a stream and a sample channel
    // alike.
    if (freed) {
      EXPECT_TRUE(syncs.calls.empty());
    } else {
      ASSERT_EQ(syncs.calls.size(), 2u);
      EXPECT_EQ(syncs.Count(SyncKind::End), 2u);
      EXPECT_NE(syncs.calls[0].channel, syncs.calls[1].channel);
      for (const SyncRecorder::Call& call : syncs.calls) EXPECT_TRUE(call.channel == stream || call.channel == ch);
    }
  }
}

// A sync's callback may free its own channel and make another, as the music does.
TEST(MixerTest, SyncCallbackMayCallBackIntoTheLibrary) {
  struct Player {
    Audio* audio;
    MemoryFile file;
    Handle stream = 0;
    int started = 0;
    static void OnEnd(Handle channel, SyncKind, void* user) {
      auto* p = static_cast<Player*>(user);
      // The ended stream is freed from inside its own End sync. Start then makes a new stream from
      // the same MemoryFile, rewound to position 0.
      p->audio->StreamFree(channel);
      p->audio->Pump();  // pumping again from a callback does nothing
      p->Start();
    }
    void Start() {
      file.position = 0;
      stream = audio->StreamCreateFileUser(MemoryFile::Procs(), &file);
      audio->ChannelSetSync(stream, SyncKind::End, &Player::OnEnd, this);
      audio->ChannelPlay(stream);
      ++started;
    }
  };
  Audio audio(OutputMode::Offline);
  // Aggregate initialisation leaves stream and started at 0 until Start runs.
  Player player{&audio, MemoryFile{ConstantWav(kHalf, 1000)}};
  player.Start();
  // Each stream is 1,000 frames long, so each render plays one stream to its end, and the Pump
  // after it starts the next. One start plus five restarts makes the 6 checked below.
  for (int i = 0; i < 5; ++i) {
    RenderFrames(audio, 1000);
    audio.Pump();
  }
  EXPECT_EQ(player.started, 6);
  EXPECT_EQ(audio.ChannelIsActive(player.stream), 1);
}

TEST(MixerTest, StreamTakesTheWholeFileAtCreation) {
  Audio audio(OutputMode::Offline);
  MemoryFile file{ConstantWav(kHalf, 30000)};
  // Each read returns at most 1,000 bytes, so taking the file needs many reads.
  file.readLimit = 1000;  // the callback returns less than asked
  const Handle stream = audio.StreamCreateFileUser(MemoryFile::Procs(), &file);
  ASSERT_NE(stream, 0u);
  EXPECT_EQ(file.closes, 1);
  EXPECT_EQ(file.position, file.bytes.size());
  const int reads = file.reads;
  audio.ChannelPlay(stream);
  RenderFrames(audio, 30000);
  // No reads happen during playback, and freeing does not close the file again.
  EXPECT_EQ(file.reads, reads);
  audio.StreamFree(stream);
  EXPECT_EQ(file.closes, 1);

  // Refused: nothing decodable, a file shorter than its length; the file is closed either way.
  std::vector<std::string> logged;
  Audio logging(OutputMode::Offline, [&](std::string_view line) { logged.emplace_back(line); });
  MemoryFile garbage{std::string(5000, 'x')};
  EXPECT_EQ(logging.StreamCreateFileUser(MemoryFile::Procs(), &garbage), 0u);
  EXPECT_EQ(garbage.closes, 1);
  MemoryFile shortFile{ConstantWav(kHalf, 100)};
  audio::FileProcs procs = MemoryFile::Procs();
  // The reported length is 10 bytes longer than the data, so reading stops short; this is logged
  // as "reads short".
  procs.length = [](void* user) -> std::uint64_t { return static_cast<MemoryFile*>(user)->bytes.size() + 10; };
  EXPECT_EQ(logging.StreamCreateFileUser(procs, &shortFile), 0u);
  EXPECT_EQ(shortFile.closes, 1);
  // A length of 2^40 bytes is refused as too large. The same shortFile is reused, so its close
  // count goes from 1 to 2.
  procs.length = [](void*) -> std::uint64_t { return std::uint64_t{1} << 40; };
  EXPECT_EQ(logging.StreamCreateFileUser(procs, &shortFile), 0u);
  EXPECT_EQ(shortFile.closes, 2);
  // logged[0] comes from the garbage file; only its existence is checked.
  ASSERT_EQ(logged.size(), 3u);
  EXPECT_NE(logged[1].find("reads short"), std::string::npos) << logged[1];
  EXPECT_NE(logged[2].find("too large"), std::string::npos) << logged[2];
}

}  // namespace
