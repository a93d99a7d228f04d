// libFuzzer entry: any bytes as a WAV file. The reader finds the format and the frames or
// refuses; what it takes lies inside the bytes, decodes whole and progressively to the same
// samples, all in [-1, 1), and plays to its end.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Platform/Audio/Audio.h"
#include "Platform/Audio/Decoder.h"
#include "Platform/Audio/Wav.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  audio::WavFormat format;
  std::string error;
  const bool ok = audio::ParseWav(bytes, format, error);
  audio::Pcm pcm;
  std::string wholeError;
  const bool whole = audio::DecodeWhole(bytes, pcm, wholeError);
  if (!ok) {
    if (error.empty()) fuzz::Fail("refused without a reason");
    if (whole && audio::LooksLikeWav(bytes)) fuzz::Fail("a refused WAV decoded whole");
    return 0;
  }
  if (format.dataOffset + format.frames * format.FrameBytes() > size) fuzz::Fail("frames past the end of the file");
  if (format.frames > audio::kMaxSampleFrames) return 0;  // refused as a sample, fine as a stream
  if (!whole || pcm.Frames() != format.frames) fuzz::Fail("whole decoding disagrees with the header");
  for (float v : pcm.samples)
    if (!(v >= -1.0f && v < 1.0f)) fuzz::Fail("a sample out of range");

  std::unique_ptr<audio::Decoder> decoder = audio::OpenDecoder(bytes, error);
  if (!decoder) fuzz::Fail("no progressive decoder for a WAV that parses");
  std::vector<float> part(std::size_t{777} * decoder->Channels());
  std::uint64_t at = 0;
  while (std::uint32_t got = decoder->Read(part.data(), 777)) {
    for (std::size_t i = 0; i < std::size_t{got} * decoder->Channels(); ++i)
      if (part[i] != pcm.samples[at * decoder->Channels() + i]) fuzz::Fail("progressive decoding differs");
    at += got;
  }
  if (at != format.frames) fuzz::Fail("progressive decoding ends early or late");

  // Played as a sample at its rate, it ends.
  if (format.frames > 100000) return 0;
  audio::Audio player(audio::OutputMode::Offline);
  const audio::Handle channel = player.SampleGetChannel(player.SampleLoad(data, size, 1));
  player.ChannelPlay(channel);
  std::vector<float> out(2 * 4096);
  for (int i = 0; i < 1024 && player.ChannelIsActive(channel); ++i) player.Render(out.data(), 4096);
  if (player.ChannelIsActive(channel)) fuzz::Fail("a short sample does not end");
  return 0;
}
