// libFuzzer entry: any bytes as an Ogg Vorbis file, taken as a sample (decoded whole) and as a
// stream (decoded while it plays, restarted once). Nothing crashes or hangs, the mix stays in
// [-1, 1], and a stream plays as many frames as the whole decoding gives.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "Platform/Audio/Audio.h"
#include "Platform/Audio/Decoder.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

struct File {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
};

audio::FileProcs Procs() {
  return {
      [](void*) {},
      [](void* user) -> std::uint64_t { return static_cast<File*>(user)->size; },
      [](void* buffer, std::uint32_t length, void* user) -> std::uint32_t {
        auto* f = static_cast<File*>(user);
        const std::size_t n = std::min<std::size_t>(length, f->size - f->at);
        if (n) std::memcpy(buffer, f->data + f->at, n);
        f->at += n;
        return static_cast<std::uint32_t>(n);
      },
      [](std::uint64_t offset, void* user) {
        auto* f = static_cast<File*>(user);
        if (offset > f->size) return false;
        f->at = offset;
        return true;
      },
  };
}

// Output frames until the channel stops, at most `limit` blocks of 1,024.
std::uint64_t PlayOut(audio::Audio& player, audio::Handle channel, int limit) {
  std::vector<float> out(2 * 1024);
  std::uint64_t frames = 0;
  for (int i = 0; i < limit && player.ChannelIsActive(channel); ++i) {
    player.Render(out.data(), 1024);
    for (float v : out)
      if (!(v >= -1.0f && v <= 1.0f)) fuzz::Fail("mixed output out of range");
    frames += 1024;
  }
  return frames;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  audio::Pcm pcm;
  std::string error;
  const bool whole = audio::DecodeWhole(bytes, pcm, error);
  if (!whole && error.empty()) fuzz::Fail("refused without a reason");

  audio::Audio player(audio::OutputMode::Offline);
  const audio::Handle sample = player.SampleLoad(data, size, 2);
  if ((sample != 0) != whole) fuzz::Fail("a sample loads unlike its whole decoding");
  const audio::Handle channel = player.SampleGetChannel(sample);
  player.ChannelPlay(channel);
  PlayOut(player, channel, 64);

  File file{data, size};
  const audio::Handle stream = player.StreamCreateFileUser(Procs(), &file);
  if (whole && pcm.channels && !stream) fuzz::Fail("decodes whole but not as a stream");
  if (!stream) return 0;
  player.ChannelSetVolume(stream, 0.5f);
  player.ChannelPlay(stream);
  const std::uint64_t played = PlayOut(player, stream, 256);
  // A stream that ended played about its length at 44,100 Hz (whole blocks, so up to one more).
  if (whole && !player.ChannelIsActive(stream) && pcm.rate) {
    const std::uint64_t expected = (pcm.Frames() * 44100 + pcm.rate - 1) / pcm.rate;
    if (played < expected || played > expected + 1024) fuzz::Fail("the stream's length differs from the sample's");
  }
  player.ChannelPlay(stream);  // from the start again
  PlayOut(player, stream, 16);
  player.StreamFree(stream);
  return 0;
}
