/*
 * Reads RIFF WAVE files held in memory: ParseWav walks the chunks into a WavFormat, WavToFloat
 * converts 8- or 16-bit PCM frames to float, and WavDecoder reads frames in order from them.
 * WavToFloat and WavDecoder depend on what ParseWav fills in: the channels, bits, data offset and
 * frame count. The data chunk's size is clipped to the bytes present, so the frame count never
 * reaches past the buffer.
 */
#include "Platform/Audio/Wav.h"

#include <algorithm>
#include <cstring>

namespace audio {
namespace {

// Little-endian; the top byte is widened to unsigned first so that shifting it by 24 cannot reach
// an int's sign bit.
std::uint32_t U32(const std::uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

constexpr std::uint16_t kFormatPcm = 1;

class WavDecoder final : public Decoder {
 public:
  WavDecoder(std::span<const std::uint8_t> bytes, const WavFormat& format)
      : Decoder(format.channels, format.rate), mBytes(bytes), mFormat(format) {}

  std::uint32_t Read(float* out, std::uint32_t frames) override {
    // mNext never passes mFormat.frames, so this cannot wrap; at the end count is 0 and Read
    // returns 0.
    const std::uint64_t left = mFormat.frames - mNext;
    const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(frames, left));
    WavToFloat(mBytes, mFormat, mNext, count, out);
    mNext += count;
    return count;
  }
  bool Rewind() override {
    mNext = 0;
    return true;
  }

 private:
  std::span<const std::uint8_t> mBytes;
  WavFormat mFormat;
  std::uint64_t mNext = 0;
};

}  // namespace

bool LooksLikeWav(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
         std::memcmp(bytes.data() + 8, "WAVE", 4) == 0;
}

bool ParseWav(std::span<const std::uint8_t> bytes, WavFormat& format, std::string& error) {
  format = {};
  if (!LooksLikeWav(bytes)) {
    error = "not a RIFF WAVE file";
    return false;
  }
  // The RIFF size is not trusted either: the walk ends at the end of the bytes.
  const std::uint64_t size = bytes.size();
  std::uint64_t at = 12;
  bool haveFormat = false;
  bool haveData = false;
  std::uint64_t dataSize = 0;
  // The walk stops once both chunks are found, or when fewer than 8 bytes remain for a chunk
  // header.
  while (at + 8 <= size && !(haveFormat && haveData)) {
    const std::uint8_t* chunk = bytes.data() + at;
    const std::uint64_t chunkSize = U32(chunk + 4);
    const std::uint64_t body = at + 8;
    // A chunk claiming 1,000,000 bytes with 400 left after its header counts as 400.
    const std::uint64_t present = std::min(chunkSize, size - body);
    // Only the first format chunk and the first data chunk are used; later ones are passed over.
    if (std::memcmp(chunk, "fmt ", 4) == 0 && !haveFormat) {
      if (present < 16) {
        error = "format chunk too short";
        return false;
      }
      const std::uint8_t* f = bytes.data() + body;
      const std::uint16_t tag = U16(f);
      format.channels = U16(f + 2);
      format.rate = U32(f + 4);
      const std::uint16_t blockAlign = U16(f + 12);
      format.bits = U16(f + 14);
      if (tag != kFormatPcm) {
        error = "format " + std::to_string(tag) + " is not PCM";
        return false;
      }
      if (format.channels != 1 && format.channels != 2) {
        error = std::to_string(format.channels) + " channels";
        return false;
      }
      if (format.bits != 8 && format.bits != 16) {
        error = std::to_string(format.bits) + "-bit samples";
        return false;
      }
      if (format.rate < kMinSourceRate || format.rate > kMaxSourceRate) {
        error = "rate " + std::to_string(format.rate) + " Hz";
        return false;
      }
      // The block size must equal the frame size computed from the format, which WavToFloat uses
      // to step through the data.
      if (blockAlign != format.FrameBytes()) {
        error = "block size " + std::to_string(blockAlign) + " does not match the format";
        return false;
      }
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0 && !haveData) {
      format.dataOffset = body;
      dataSize = present;  // clipped to the bytes there are
      haveData = true;
    }
    // Chunks are padded to an even length: a chunk at 12 with size 17 puts the next at 12 + 8 + 17
    // + 1 = 38.
    at = body + chunkSize + (chunkSize & 1);  // 64-bit: cannot wrap
  }
  if (!haveFormat) {
    error = "no format chunk";
    return false;
  }
  if (!haveData) {
    error = "no data chunk";
    return false;
  }
  // A partial trailing frame is dropped: 1001 bytes at 4 bytes a frame give 250 frames.
  format.frames = dataSize / format.FrameBytes();
  return true;
}

void WavToFloat(std::span<const std::uint8_t> bytes, const WavFormat& format, std::uint64_t first,
                std::uint32_t frames, float* out) {
  const std::uint64_t count = std::uint64_t{frames} * format.channels;
  // The caller keeps first + frames within format.frames; nothing here checks it.
  const std::uint8_t* p = bytes.data() + format.dataOffset + first * format.FrameBytes();
  if (format.bits == 8) {
    // 8-bit samples are unsigned around 128: 0 gives -1, 128 gives 0, 255 gives 127/128.
    for (std::uint64_t i = 0; i < count; ++i) out[i] = (static_cast<int>(p[i]) - 128) * (1.0f / 128.0f);
  } else {
    for (std::uint64_t i = 0; i < count; ++i) {
      // 16-bit samples are signed: -32768 gives -1, 32767 just under 1.
      out[i] = static_cast<std::int16_t>(U16(p + 2 * i)) * (1.0f / 32768.0f);
    }
  }
}

std::unique_ptr<Decoder> OpenWavDecoder(std::span<const std::uint8_t> bytes, std::string& error) {
  WavFormat format;
  if (!ParseWav(bytes, format, error)) return nullptr;
  return std::make_unique<WavDecoder>(bytes, format);
}

}  // namespace audio
