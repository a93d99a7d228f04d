#pragma once
// Sound files made by the tests: WAV by hand, Ogg Vorbis through libvorbisenc.

#include <cstdint>
#include <string>
#include <vector>

namespace test {

// A PCM WAV file of `channels` interleaved `samples` (8-bit: 0-255, 16-bit: signed).
std::string MakeWav(std::uint32_t channels, std::uint32_t rate, std::uint32_t bits,
                    const std::vector<int>& samples);
// A 16-bit WAV of `frames` frames, every sample `value` (mono unless `channels` says).
std::string ConstantWav(int value, std::uint32_t frames, std::uint32_t rate = 44100, std::uint32_t channels = 1);

// An Ogg Vorbis file of interleaved float samples; empty when the encoder refuses the format.
std::string EncodeOgg(std::uint32_t channels, std::uint32_t rate, const std::vector<float>& samples,
                      int serial = 1);

}  // namespace test
