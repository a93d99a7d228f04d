// The sound system over the offline mixer. Each music track is a constant level, so the
// mixed output tells which track plays and how loud.
#include <gtest/gtest.h>

#include <filesystem>

#include "Core/Base/LogOutput.h"
#include "Core/Base/MainLog.h"
#include "Core/Base/MemoryStream.h"
#include "Core/Base/SingletoneRegistry.h"
#include "Core/File/FileManager.h"
#include "Core/File/PackWriter.h"
#include "Core/Resource/ResourceManager.h"
#include "Core/Sound/ResourceSound.h"
#include "Core/Sound/Sound.h"
#include "Core/Sound/SoundSystem.h"
#include "Platform/Audio/Audio.h"
#include "Platform/System/Directory.h"
#include "tests/Platform/Audio/AudioTestKit.h"
#include "tests/support/AudioFiles.h"
#include "tests/support/LogLines.h"
#include "tests/support/TempDir.h"

namespace {

using audio::Handle;

using Lines = test::LogLines;

// Levels of the test tracks.
constexpr float kA = 0.5f;
// 12288 / 32768, the level ConstantWav(12288) decodes to; kA is 16384 / 32768 and kC is 4096 /
// 32768.
constexpr float kB = 0.375f;
constexpr float kC = 0.125f;
// Frames per second of the test files, 44100 Hz.
constexpr std::uint32_t kSecond = 44100;

class SoundSystemTest : public testing::Test {
 protected:
  void SetUp() override {
    // Tracks are resolved relative to the working directory, so each test runs in its own
    // temporary folder.
    mPrevious = platform::GetCurrentDirectory();
    ASSERT_TRUE(platform::ChangeDirectory(dir.Path()));
    // Every log line lands in log, which Logged searches.
    base::MainLog::Instance()->AddTextOutput(std::make_unique<Lines>(log));
    // Long tracks outlast every fade; short ones end within a test.
    Put("music/a.wav", test::ConstantWav(16384, 3 * kSecond));
    Put("music/b.wav", test::ConstantWav(12288, 3 * kSecond));
    Put("music/c.wav", test::ConstantWav(4096, 3 * kSecond));
    // 1000 frames each, so one Mix(1000) plays a short track exactly to its last frame.
    Put("music/short_a.wav", test::ConstantWav(16384, 1000));
    Put("music/short_b.wav", test::ConstantWav(12288, 1000));
    Put("music/short_c.wav", test::ConstantWav(4096, 1000));
    // Each frame's value is its index, so a rendered i / 32768 tells exactly where in the track
    // playback is.
    std::vector<int> ramp(5000);
    for (int i = 0; i < 5000; ++i) ramp[i] = i;
    Put("music/ramp.wav", test::MakeWav(1, 44100, 16, ramp));
  }
  // Singletons, the sound system among them, go before the directory is restored; the offline
  // scope and the temporary folder are released afterwards, as members.
  void TearDown() override {
    base::SingletoneRegistry::DestroyAll();
    platform::ChangeDirectory(mPrevious);
  }

  // Creates parent folders first, as paths such as "music/a.wav" need them.
  void Put(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(dir / path).parent_path());
    test::WriteFile(dir / path, bytes);
  }
  static SoundSystem& System() { return *SoundSystem::Instance(); }
  // Renders through the system's mixer; output is interleaved stereo, so frame i's left value sits
  // at index 2 * i.
  static std::vector<float> Mix(std::uint32_t frames) { return test::RenderFrames(System().GetAudio(), frames); }
  // The level of the next frame (left side).
  static float Level() { return Mix(1)[0]; }
  // Counts lines containing part, so a message logged twice counts two.
  int Logged(const std::wstring& part) const {
    int n = 0;
    for (const std::wstring& line : log) n += line.find(part) != std::wstring::npos;
    return n;
  }

  test::TempDir dir;
  // Held for the whole test, so the system that System() makes on first use gets the offline
  // mixer.
  SoundSystem::ScopedOutputMode offline{audio::OutputMode::Offline};
  std::vector<std::wstring> log;
  std::string mPrevious;
};

TEST_F(SoundSystemTest, SwitchToTheSameTrackPlaysOnOrStartsItAgain) {
  System().PlayMusic("music/ramp.wav");
  const Handle stream = System().GetMusicStream();
  ASSERT_NE(stream, 0u);
  // Frame 999 of the ramp is 999 / 32768.
  EXPECT_EQ(Mix(1000)[2 * 999], 999 / 32768.0f);
  System().SwitchMusic("music/ramp.wav");  // playing: nothing
  // Switching to the track already playing leaves it running: the next frame is 1000.
  EXPECT_EQ(Level(), 1000 / 32768.0f);
  // 1001 frames have played, so 5000 more reach the end.
  Mix(5000);  // played once, to its end
  System().Update();
  EXPECT_EQ(System().GetAudio().ChannelIsActive(stream), 0);
  System().SwitchMusic("music/ramp.wav");  // stopped: from the start, the same stream
  EXPECT_EQ(System().GetMusicStream(), stream);
  // Restarted from frame 0: frame 2, left value at index 4, is 2 / 32768.
  EXPECT_EQ(Mix(3)[4], 2 / 32768.0f);
}

TEST_F(SoundSystemTest, SwitchWhilePlayingFadesOutThenStartsThePendingTrackAtTheMusicVolume) {
  System().SetMusicVolume(0.8f);
  System().PlayMusic("music/a.wav");
  const Handle first = System().GetMusicStream();
  EXPECT_FLOAT_EQ(Level(), kA * 0.8f);
  System().SwitchMusic("music/b.wav");
  EXPECT_EQ(System().GetCurrentTrack(), "music/a.wav");
  EXPECT_EQ(System().GetPendingTrack(), "music/b.wav");
  // The fade lasts one second; its middle, frame kSecond / 2, has its left value at index kSecond,
  // where the 0.8 volume is halved.
  std::vector<float> out = Mix(kSecond / 2 + 1);
  EXPECT_FLOAT_EQ(out[0], kA * 0.8f);
  EXPECT_NEAR(out[kSecond], kA * 0.8f * 0.5f, 1e-4f);  // half way through the fade
  // kSecond / 2 + 1 plus kSecond / 2 - 2 frames since the switch: one frame of the fade remains.
  Mix(kSecond / 2 - 2);
  System().Update();
  EXPECT_EQ(System().GetCurrentTrack(), "music/a.wav") << "one frame of the fade is left";
  EXPECT_NE(Level(), 0.0f);
  // The last fade frame was rendered by Level, so this Update starts b.
  System().Update();
  EXPECT_EQ(System().GetCurrentTrack(), "music/b.wav");
  EXPECT_NE(System().GetMusicStream(), first);
  EXPECT_EQ(System().GetAudio().ChannelIsActive(first), 0);
  EXPECT_TRUE(System().HasMusicFile());
  out = Mix(kSecond);
  // b starts at the music volume set before the switch: 0.375 × 0.8 = 0.3.
  EXPECT_FLOAT_EQ(out[0], kB * 0.8f);
  EXPECT_FLOAT_EQ(out.back(), kB * 0.8f);
  // A second of b and an Update do not end it; it lasts three seconds.
  System().Update();
  EXPECT_EQ(System().GetCurrentTrack(), "music/b.wav");
}

TEST_F(SoundSystemTest, SwitchWhileStoppedStartsAtOnce) {
  System().PlayMusic("music/short_a.wav");
  const Handle first = System().GetMusicStream();
  // 2000 frames outlast short_a's 1000, so its stream has ended before the switch and no fade is
  // needed.
  Mix(2000);
  System().SwitchMusic("music/b.wav");
  EXPECT_EQ(System().GetCurrentTrack(), "music/b.wav");
  EXPECT_NE(System().GetMusicStream(), first);
  // Default music volume, so the level is kB itself.
  EXPECT_EQ(Level(), kB);
}

TEST_F(SoundSystemTest, EmptyPathStopsAtOnceAndStartsNothing) {
  System().PlayPlaylist({"music/a.wav", "music/b.wav"});
  Mix(100);
  // The empty path stops the stream, forgets the track and clears the playlist, all without a
  // fade.
  System().PlayMusic("");
  EXPECT_EQ(System().GetMusicStream(), 0u);
  EXPECT_FALSE(System().HasMusicFile());
  EXPECT_EQ(System().GetCurrentTrack(), "");
  EXPECT_TRUE(System().GetPlaylist().empty());
  EXPECT_EQ(Level(), 0.0f);
  // Five seconds of silence with Updates show that nothing pending or queued starts later.
  for (int i = 0; i < 5; ++i) {
    for (float v : Mix(kSecond)) ASSERT_EQ(v, 0.0f);
    System().Update();
  }
  EXPECT_EQ(System().GetMusicStream(), 0u);
}

TEST_F(SoundSystemTest, MissingOrUndecodableTrackIsLoggedAndLeavesNoStream) {
  // Begins with the Ogg signature but does not decode.
  Put("music/bad.ogg", "OggS and nothing that decodes");
  for (const char* path : {"music/none.ogg", "music/bad.ogg"}) {
    SCOPED_TRACE(path);
    System().PlayMusic("music/a.wav");
    System().PlayMusic(path);  // a fade, then the track that does not play
    // One second completes the fade; the Update then tries path.
    Mix(kSecond);
    System().Update();
    EXPECT_EQ(System().GetCurrentTrack(), path) << "the track is recorded all the same";
    EXPECT_EQ(System().GetMusicStream(), 0u);
    EXPECT_FALSE(System().HasMusicFile()) << "the file is not kept without a stream";
    EXPECT_EQ(Level(), 0.0f);
    System().SwitchMusic(path);  // the same, still missing: nothing
    EXPECT_EQ(System().GetMusicStream(), 0u);
  }
  // Each message appears once over the whole loop, so the second SwitchMusic to the same path did
  // not try the file again.
  EXPECT_EQ(Logged(L"music/none.ogg(0): music track not found"), 1);
  EXPECT_EQ(Logged(L"music/bad.ogg(0): music track cannot be played"), 1);
  System().SwitchMusic("music/c.wav");  // no stream: plays at once
  EXPECT_EQ(Level(), kC);
}

TEST_F(SoundSystemTest, SecondSwitchDuringTheFadeChangesOnlyWhereItLeads) {
  System().PlayMusic("music/a.wav");
  System().SwitchMusic("music/b.wav");
  // 10000 frames into the one-second fade.
  Mix(10000);
  System().SwitchMusic("music/c.wav");
  EXPECT_EQ(System().GetPendingTrack(), "music/c.wav");
  Mix(kSecond - 10000);  // the fade's end did not move
  System().Update();
  EXPECT_EQ(System().GetCurrentTrack(), "music/c.wav");
  const Handle stream = System().GetMusicStream();
  EXPECT_EQ(Level(), kC);
  // Three half seconds lie within c's three seconds, so the stream must stay the same.
  for (int i = 0; i < 3; ++i) {
    Mix(kSecond / 2);
    System().Update();
  }
  EXPECT_EQ(System().GetMusicStream(), stream) << "a second sync would have started c again";

  // Back to the track that is fading out: the fade leads to it, from its start.
  System().PlayMusic("music/ramp.wav");
  Mix(kSecond);
  System().Update();
  // ramp plays on to frame 1000, away from its start.
  Mix(1000);
  // a becomes pending during the fade from ramp, then ramp replaces it as the pending track.
  System().SwitchMusic("music/a.wav");
  System().SwitchMusic("music/ramp.wav");
  EXPECT_EQ(System().GetPendingTrack(), "music/ramp.wav");
  Mix(kSecond);
  System().Update();
  EXPECT_EQ(System().GetCurrentTrack(), "music/ramp.wav");
  // Frame 1, left value at index 2, is 1 / 32768: ramp restarted from its start rather than
  // resuming near frame 1000.
  EXPECT_EQ(Mix(2)[2], 1 / 32768.0f);
}

TEST_F(SoundSystemTest, PlaylistRepeatsAndPlayMusicPlaysOnce) {
  System().PlayPlaylist({"music/short_a.wav", "music/short_b.wav", "music/short_c.wav"});
  std::vector<float> levels;
  for (int i = 0; i < 7; ++i) {
    const std::vector<float> out = Mix(1000);  // exactly one track: it ends with the last frame
    levels.push_back(out[0]);
    // The block's last left value equals its first, so one constant track filled the whole block.
    EXPECT_EQ(out[2 * 999], out[0]);
    // After a track ends, Update moves to the next entry.
    System().Update();
  }
  // Seven tracks wrap around the three-entry list twice and begin it a third time.
  EXPECT_EQ(levels, (std::vector<float>{kA, kB, kC, kA, kB, kC, kA}));

  // Stopping and clearing first makes the new playlist start at once.
  System().PlayMusic("");
  System().PlayPlaylist({"music/short_b.wav"});  // one entry: it loops
  for (int i = 0; i < 3; ++i) {
    // Mix(1000) ends the track and Update restarts it; Level takes one frame and Mix(999) the
    // rest, so each round is exactly one play.
    Mix(1000);
    System().Update();
    EXPECT_EQ(Level(), kB);
    Mix(999);
    System().Update();
  }

  System().PlayMusic("");
  System().PlayMusic("music/short_c.wav");
  Mix(2000);
  System().Update();
  // After 2000 frames and an Update nothing restarts a PlayMusic track, yet it stays recorded and
  // its stream stays, inactive.
  EXPECT_EQ(Level(), 0.0f);
  EXPECT_EQ(System().GetCurrentTrack(), "music/short_c.wav");
  EXPECT_EQ(System().GetAudio().ChannelIsActive(System().GetMusicStream()), 0);
}

TEST_F(SoundSystemTest, MusicVolumeAppliesToThePlayingStream) {
  System().PlayMusic("music/a.wav");
  System().SetMusicVolume(0.5f);
  EXPECT_EQ(System().GetMusicVolume(), 0.5f);
  EXPECT_EQ(Level(), kA * 0.5f);
  // The sound volume leaves the music level unchanged.
  System().SetSoundVolume(0.25f);
  EXPECT_EQ(System().GetSoundVolume(), 0.25f);
  EXPECT_EQ(Level(), kA * 0.5f);
  // Pause silences the mix; Resume brings back the same volume.
  System().Pause();
  EXPECT_EQ(Level(), 0.0f);
  System().Resume();
  EXPECT_EQ(Level(), kA * 0.5f);
}

TEST_F(SoundSystemTest, SoundsFindTheirFileByExtensionAndShareTheSample) {
  // The name as given first, then ".ogg", then ".wav"; the silent file must not be chosen.
  const std::string silentOgg = test::EncodeOgg(1, 44100, std::vector<float>(4410, 0.0f));
  Put("snd/plain", test::ConstantWav(16384, 4410));
  Put("snd/plain.ogg", silentOgg);
  Put("snd/vorbis.ogg", test::EncodeOgg(1, 44100, std::vector<float>(4410, 0.5f)));
  Put("snd/vorbis.wav", test::ConstantWav(0, 4410));
  Put("snd/wave.wav", test::ConstantWav(16384, 4410));
  for (const char* name : {"snd/plain", "snd/vorbis", "snd/wave"}) {
    SCOPED_TRACE(name);
    std::unique_ptr<Sound> sound = System().CreateSound(name);
    ASSERT_NE(sound->GetChannel(), 0u);
    EXPECT_FALSE(sound->IsPlaying());
    sound->Play();
    EXPECT_TRUE(sound->IsPlaying());
    const std::vector<float> out = Mix(2000);
    // Frame 1000's left value; the tolerance covers the Ogg encoding error.
    EXPECT_NEAR(out[2 * 1000], 0.5f, 0.05f);
  }

  // Two sounds on one sample: one resource, two channels; it goes with the last sound.
  std::unique_ptr<Sound> one = System().CreateSound("snd/wave");
  std::unique_ptr<Sound> two = System().CreateSound("snd/wave");
  // Both sounds hold the same resource, counted twice.
  EXPECT_EQ(one->GetSample().Get(), two->GetSample().Get());
  EXPECT_EQ(one->GetSample().GetCount(), 2);
  EXPECT_NE(one->GetChannel(), two->GetChannel());
  one->Play();
  two->Play();
  // Two channels at 0.5 add up to 1.0.
  EXPECT_EQ(Level(), 1.0f);
  const Handle channel = one->GetChannel();
  one.reset();  // stops its channel
  EXPECT_EQ(System().GetAudio().ChannelIsActive(channel), 0);
  EXPECT_EQ(Level(), 0.5f);
  // Taken while two still holds the resource.
  auto* resource = two->GetSample().As<resource::ResourceSound>();
  EXPECT_TRUE(resource->IsLoaded());
  const Handle second = two->GetChannel();
  two.reset();
  EXPECT_EQ(System().GetAudio().ChannelIsActive(second), 0);
  // Looked up again by name, the resource is a fresh, unloaded one.
  resource::ResourcePtr again = resource::ResourceManager::Get<resource::ResourceSound>(L"snd/wave");
  EXPECT_FALSE(again->IsLoaded()) << "unloaded and deleted with its last handle";
}

TEST_F(SoundSystemTest, SoundsPlayFromAMountedPackWithoutLooseFiles) {
  // A pack entry's own name lacks the mount's prefix: the sample must be read from the pack
  // that found it, not looked for on disk under that name.
  Put("td/snd/wave.wav", test::ConstantWav(16384, 4410));
  Put("td/snd/vorbis.ogg", test::EncodeOgg(1, 44100, std::vector<float>(4410, 0.5f)));
  // Packs everything under td/ into data.dat; the loose copies are then removed, so only the pack
  // holds the sounds.
  ASSERT_EQ(file::WritePack(L"td/", L"data.dat"), QS_OK);
  std::filesystem::remove_all(dir / "td");
  Put("snd/wave.wav", test::ConstantWav(0, 4410));  // the pack's inner name, silent, on disk
  file::FileManager::Instance()->Mount(L"td/", L"data.dat");
  for (const char* name : {"td/snd/wave", "td/snd/vorbis"}) {
    SCOPED_TRACE(name);
    std::unique_ptr<Sound> sound = System().CreateSound(name);
    ASSERT_NE(sound->GetChannel(), 0u);
    sound->Play();
    // 0.5 shows the pack's entry was read, not the silent file on disk.
    EXPECT_NEAR(Mix(2000)[2 * 1000], 0.5f, 0.05f);
  }
  EXPECT_EQ(Logged(L"(0):"), 0) << "no file complaint";
}

TEST_F(SoundSystemTest, MissingSoundRetriesAndUndecodableSoundDoesNot) {
  // The explicit length 16 keeps the zero bytes inside the literal, which a plain C string would
  // stop at.
  Put("snd/bad.wav", std::string("RIFF\x04\0\0\0WAVEjunk", 16));
  // Handles that keep the resources registered from one round to the next, as the game's
  // sound tags do across a level restart.
  resource::ResourcePtr keepMissing, keepBad;
  // Two rounds, each creating both sounds anew.
  for (int i = 0; i < 2; ++i) {
    std::unique_ptr<Sound> missing = System().CreateSound("snd/none");
    std::unique_ptr<Sound> bad = System().CreateSound("snd/bad");
    for (Sound* s : {missing.get(), bad.get()}) {
      EXPECT_EQ(s->GetChannel(), 0u);
      s->Play();
      // Play and SetVolume on a sound without a channel are ignored.
      s->SetVolume(0.5f, 1.0f);
      EXPECT_FALSE(s->IsPlaying());
    }
    EXPECT_FALSE(missing->GetSample()->IsLoaded());
    EXPECT_TRUE(bad->GetSample()->IsLoaded()) << "refused, but loaded as no sample";
    EXPECT_EQ(bad->GetSample().As<resource::ResourceSound>()->GetSample(), 0u);
    keepMissing = missing->GetSample();
    keepBad = bad->GetSample();
  }
  EXPECT_EQ(Logged(L"snd/none(0): sound not found"), 2) << "a missing file is tried again";
  EXPECT_EQ(Logged(L"snd/bad.wav(0): sound cannot be decoded"), 1) << "a refused one is not";
  EXPECT_EQ(Logged(L"audio: sample refused: no format chunk"), 1);
}

TEST_F(SoundSystemTest, SoundVolumeFadesOverItsSecondsOrSetsAtOnce) {
  Put("snd/long.wav", test::ConstantWav(16384, 3 * kSecond));
  std::unique_ptr<Sound> sound = System().CreateSound("snd/long");
  sound->Play();
  sound->SetVolume(0.0f, 0.5f);  // 500 ms
  // 0.5 s is 22050 frames; one extra frame shows where the fade ends.
  const std::vector<float> out = Mix(kSecond / 2 + 1);
  EXPECT_EQ(out[0], 0.5f);
  // Frame 11025 is half way: 0.5 × 0.5.
  EXPECT_NEAR(out[2 * 11025], 0.25f, 1e-4f);
  // The last fade frame, one step of 0.5 / 22050 above zero.
  EXPECT_NEAR(out[2 * 22049], 0.5f / 22050, 1e-6f);
  EXPECT_EQ(out[2 * 22050], 0.0f);
  sound->SetVolume(0.5f, 0.0f);
  // Zero seconds sets at once: 0.5 × 0.5 = 0.25.
  EXPECT_EQ(Level(), 0.25f);
  // Negative seconds also set at once: 1.0 × 0.5.
  sound->SetVolume(1.0f, -1.0f);
  EXPECT_EQ(Level(), 0.5f);
}

// A sound kept past its library, or a library made after it, is left alone.
TEST(SoundTest, ASoundNeverReachesAnotherLibrary) {
  auto first = std::make_shared<audio::Audio>(audio::OutputMode::Offline);
  const std::string wav = test::ConstantWav(16384, 10000);
  // A channel on a sample loaded into the first library.
  const Handle channel = first->SampleGetChannel(test::LoadSample(*first, wav));
  // The sound holds no resource, only the channel and the library.
  auto sound = std::make_unique<Sound>(resource::ResourcePtr(), channel, first);
  sound->Play();
  EXPECT_TRUE(sound->IsPlaying());
  first.reset();
  // Once the library is released, the sound reports not playing.
  EXPECT_FALSE(sound->IsPlaying());

  audio::Audio second(audio::OutputMode::Offline);
  const Handle same = second.SampleGetChannel(test::LoadSample(second, wav));
  ASSERT_EQ(same, channel) << "a fresh library hands out the same numbers";
  second.ChannelPlay(same);
  // Neither the volume change nor deleting the sound reaches the second library's channel of the
  // same number: it stays active at the full 0.5.
  sound->SetVolume(0.0f, 0.0f);
  sound.reset();
  EXPECT_EQ(second.ChannelIsActive(same), 1);
  EXPECT_EQ(test::RenderFrames(second, 1)[0], 0.5f);
}

TEST(MusicFileTest, CallbacksReadTheStream) {
  base::MemoryStream stream("0123456789", 10);
  const audio::FileProcs procs = MusicFileProcs();
  EXPECT_EQ(procs.length(&stream), 10u);
  EXPECT_TRUE(procs.seek(3, &stream));
  char buffer[8] = {};
  EXPECT_EQ(procs.read(buffer, 4, &stream), 4u);
  EXPECT_EQ(std::string(buffer, 4), "3456");
  // Only 3 bytes remain after position 7.
  EXPECT_EQ(procs.read(buffer, 8, &stream), 3u);
  EXPECT_TRUE(procs.seek(10, &stream));
  // Seeking to the end, 10, succeeds; one past it fails.
  EXPECT_FALSE(procs.seek(11, &stream));
  procs.close(&stream);  // nothing: the system deletes the file
  EXPECT_EQ(procs.length(&stream), 10u);
}

}  // namespace
