#pragma once
// Our reader of RIFF WAVE files: PCM, 8-bit unsigned or 16-bit signed, mono or stereo.
// Every size in the file is untrusted: the chunk walk stays inside the bytes given, odd
// chunk sizes are padded, a data chunk running past the end is clipped to whole frames.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "Platform/Audio/Decoder.h"

namespace audio {

struct WavFormat {
  std::uint32_t channels = 0;
  std::uint32_t rate = 0;
  std::uint32_t bits = 0;          // 8 or 16
  std::uint64_t dataOffset = 0;    // of the first frame in the file
  std::uint64_t frames = 0;        // whole frames present
  std::uint32_t FrameBytes() const { return channels * bits / 8; }
};

// True when `bytes` begins like a WAVE file.
bool LooksLikeWav(std::span<const std::uint8_t> bytes);

// Finds the format and the frames; false with `error` set for anything but the PCM the
// reader knows (format tag 1, 1 or 2 channels, 8 or 16 bits, a rate in range).
bool ParseWav(std::span<const std::uint8_t> bytes, WavFormat& format, std::string& error);

// `frames` frames from `first` on (within format.frames) as float in [-1, 1).
void WavToFloat(std::span<const std::uint8_t> bytes, const WavFormat& format, std::uint64_t first,
                std::uint32_t frames, float* out);

std::unique_ptr<Decoder> OpenWavDecoder(std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace audio
