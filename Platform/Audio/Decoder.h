#pragma once
// Decoded sound: whole samples in memory, and progressive decoders for streams. Both read
// from bytes held in memory; they never touch a file.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace audio {

// Interleaved float frames, one or two channels, at the source's rate.
struct Pcm {
  std::vector<float> samples;
  std::uint32_t channels = 1;
  std::uint32_t rate = 0;

  std::uint64_t Frames() const { return channels ? samples.size() / channels : 0; }
};

// Longest sample decoded whole: about three minutes at 44,100 Hz. Longer sounds are streams.
inline constexpr std::uint64_t kMaxSampleFrames = std::uint64_t{1} << 23;
// Rates a source may have.
inline constexpr std::uint32_t kMinSourceRate = 1000;
inline constexpr std::uint32_t kMaxSourceRate = 384000;

// Reads a sound progressively. The bytes it was opened on must outlive it.
class Decoder {
 public:
  virtual ~Decoder() = default;

  std::uint32_t Channels() const { return mChannels; }
  std::uint32_t Rate() const { return mRate; }

  // Up to `frames` interleaved frames into `out`; 0 at the end, and after a decoding error.
  virtual std::uint32_t Read(float* out, std::uint32_t frames) = 0;
  // Back to the first frame; false when the decoder cannot go back (it then reads nothing).
  virtual bool Rewind() = 0;

 protected:
  Decoder(std::uint32_t channels, std::uint32_t rate) : mChannels(channels), mRate(rate) {}
  void SetFormat(std::uint32_t channels, std::uint32_t rate) {
    mChannels = channels;
    mRate = rate;
  }

 private:
  std::uint32_t mChannels;
  std::uint32_t mRate;
};

// A decoder for an Ogg Vorbis ("OggS") or WAV ("RIFF"/"WAVE") file in `bytes`; null with
// `error` set when the data is neither or is refused.
std::unique_ptr<Decoder> OpenDecoder(std::span<const std::uint8_t> bytes, std::string& error);

// The whole sound in `bytes`, decoded; false with `error` set when it is refused or longer
// than kMaxSampleFrames.
bool DecodeWhole(std::span<const std::uint8_t> bytes, Pcm& out, std::string& error);

}  // namespace audio
