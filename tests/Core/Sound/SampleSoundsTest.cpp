// The sample content's sounds and music, as the build generated them, decode and play.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>

#include "Core/Base/SingletoneRegistry.h"
#include "Core/Sound/Sound.h"
#include "Core/Sound/SoundSystem.h"
#include "Platform/Audio/Audio.h"
#include "Platform/Audio/Wav.h"
#include "Platform/System/Directory.h"
#include "tests/Platform/Audio/AudioTestKit.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Lists the entries of a folder under TD_CONTENT_DIR as paths relative to it, such as
// "td/data/sound/<name>", sorted so the run order and the equality check on the music folder do
// not depend on the directory's listing order.
std::vector<std::string> Files(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& entry : fs::directory_iterator(fs::path(TD_CONTENT_DIR) / folder)) {
    out.push_back(folder + "/" + entry.path().filename().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Root mean square over all values, channels interleaved; an empty vector gives 0/0, a NaN, which
// fails every EXPECT_GT below.
double Rms(const std::vector<float>& samples) {
  double sum = 0;
  for (float v : samples) sum += double{v} * v;
  return std::sqrt(sum / static_cast<double>(samples.size()));
}

TEST(SampleSoundsTest, EveryEffectAndBothTracksDecode) {
  std::set<std::string> paths;  // decoder paths the effects cover
  for (const std::string& rel : Files("td/data/sound")) {
    SCOPED_TRACE(rel);
    const std::string bytes = test::ReadFile(std::string(TD_CONTENT_DIR) + "/" + rel);
    // A byte view over the string read just above; both live for this iteration only.
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    audio::Pcm pcm;
    std::string error;
    ASSERT_TRUE(audio::DecodeWhole(data, pcm, error)) << error;
    // More than 1000 frames and an RMS above 0.02 rule out an empty or silent effect.
    EXPECT_GT(pcm.Frames(), 1000u);
    EXPECT_GT(Rms(pcm.samples), 0.02);
    audio::WavFormat format;
    // A file that parses as WAV is keyed by bit depth, channels and rate; any other is taken to be
    // Ogg and keyed by its decoded channels, so the three checks after the loop demand that the
    // effects reach each decoder path at least once.
    if (audio::ParseWav(data, format, error)) {
      paths.insert("wav " + std::to_string(format.bits) + "-bit " + std::to_string(format.channels) + "ch " +
                   std::to_string(format.rate));
    } else {
      paths.insert("ogg " + std::to_string(pcm.channels) + "ch");
    }
  }
  EXPECT_TRUE(paths.count("wav 16-bit 1ch 44100"));
  EXPECT_TRUE(paths.count("wav 8-bit 2ch 22050"));
  EXPECT_TRUE(paths.count("ogg 1ch"));

  // Exactly these two tracks, in sorted order.
  EXPECT_EQ(Files("td/data/music"), (std::vector<std::string>{"td/data/music/ingame.ogg", "td/data/music/main_menu.ogg"}));
  for (const std::string& rel : Files("td/data/music")) {
    SCOPED_TRACE(rel);
    test::MemoryFile file{test::ReadFile(std::string(TD_CONTENT_DIR) + "/" + rel)};
    audio::Pcm pcm;
    std::string error;
    ASSERT_TRUE(audio::DecodeWhole({reinterpret_cast<const std::uint8_t*>(file.bytes.data()), file.bytes.size()}, pcm,
                                   error))
        << error;
    EXPECT_EQ(pcm.channels, 2u);
    EXPECT_EQ(pcm.rate, 44100u);
    // About 30 seconds, 1323000 frames at 44100 Hz, with one second either way.
    EXPECT_NEAR(static_cast<double>(pcm.Frames()) / 44100, 30.0, 1.0);
    // A loop: the end leads into the start without a jump.
    const std::size_t last = pcm.samples.size() - 2;
    EXPECT_NEAR(pcm.samples[last], pcm.samples[0], 0.1);
    EXPECT_NEAR(pcm.samples[last + 1], pcm.samples[1], 0.1);

    // As a stream it lasts as long as decoded whole.
    audio::Audio player(audio::OutputMode::Offline);
    const audio::Handle stream = player.StreamCreateFileUser(test::MemoryFile::Procs(), &file);
    test::SyncRecorder syncs;
    player.ChannelSetSync(stream, audio::SyncKind::End, &test::SyncRecorder::Proc, &syncs);
    player.ChannelPlay(stream);
    std::vector<float> block;
    // Renders all but the final frame in blocks of up to 4096; the last block is cut at Frames() -
    // 1, so the End sync must not have fired yet.
    for (std::uint64_t done = 0; done + 1 < pcm.Frames(); done += 4096) {
      block = test::RenderFrames(player, static_cast<std::uint32_t>(std::min<std::uint64_t>(4096, pcm.Frames() - 1 - done)));
    }
    player.Pump();
    EXPECT_TRUE(syncs.calls.empty());
    // The one remaining frame ends the stream, and after Pump the End sync has been recorded
    // exactly once.
    test::RenderFrames(player, 1);
    player.Pump();
    EXPECT_EQ(syncs.calls.size(), 1u);
  }
}

// Through the engine, by the names the game uses.
TEST(SampleSoundsTest, TheGameFindsThemByName) {
  // CreateSound and PlayPlaylist take names relative to the working directory, so the test runs
  // from the content folder and restores the previous one after the singletons are gone.
  const std::string previous = platform::GetCurrentDirectory();
  ASSERT_TRUE(platform::ChangeDirectory(TD_CONTENT_DIR));
  {
    SoundSystem::ScopedOutputMode offline(audio::OutputMode::Offline);
    SoundSystem& system = *SoundSystem::Instance();
    for (const std::string& rel : Files("td/data/sound")) {
      SCOPED_TRACE(rel);
      // The name is cut at its last dot, so the system must find the file from the bare name.
      std::unique_ptr<Sound> sound = system.CreateSound(rel.substr(0, rel.rfind('.')));  // without extension
      sound->Play();
      EXPECT_GT(Rms(test::RenderFrames(system.GetAudio(), 2000)), 0.02);
      // Released before the next effect so one effect's output does not add into the next one's
      // RMS.
      sound.reset();
    }
    system.PlayPlaylist({"td/data/music/main_menu.ogg"});
    ASSERT_NE(system.GetMusicStream(), 0u);
    // One second of the menu track must be audible.
    EXPECT_GT(Rms(test::RenderFrames(system.GetAudio(), 44100)), 0.05);
  }
  base::SingletoneRegistry::DestroyAll();
  platform::ChangeDirectory(previous);
}

}  // namespace
