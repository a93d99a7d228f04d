#include "Platform/Audio/Decoder.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

#include "Platform/Audio/Wav.h"

namespace audio {
namespace {

// The Ogg Vorbis file as libvorbisfile reads it, from memory.
struct MemoryFile {
  std::span<const std::uint8_t> bytes;
  std::size_t position = 0;
};

std::size_t MemoryRead(void* out, std::size_t size, std::size_t count, void* source) {
  auto* file = static_cast<MemoryFile*>(source);
  if (size == 0) return 0;
  const std::size_t left = file->bytes.size() - file->position;
  const std::size_t items = std::min(count, left / size);
  std::memcpy(out, file->bytes.data() + file->position, items * size);
  file->position += items * size;
  return items;
}

class OggDecoder final : public Decoder {
 public:
  static std::unique_ptr<OggDecoder> Open(std::span<const std::uint8_t> bytes, std::string& error) {
    std::unique_ptr<OggDecoder> decoder(new OggDecoder(bytes));
    if (!decoder->OpenFile(error)) return nullptr;
    const vorbis_info* info = ov_info(&decoder->mFile, -1);
    if (!info || (info->channels != 1 && info->channels != 2)) {
      error = std::to_string(info ? info->channels : 0) + " channels";
      return nullptr;
    }
    if (info->rate < kMinSourceRate || info->rate > kMaxSourceRate) {
      error = "rate " + std::to_string(info->rate) + " Hz";
      return nullptr;
    }
    decoder->SetFormat(static_cast<std::uint32_t>(info->channels), static_cast<std::uint32_t>(info->rate));
    return decoder;
  }

  ~OggDecoder() override {
    if (mOpen) ov_clear(&mFile);
  }

  std::uint32_t Read(float* out, std::uint32_t frames) override {
    std::uint32_t done = 0;
    int holes = 0;
    while (done < frames && !mFailed) {
      float** planes = nullptr;
      int link = 0;
      const long got = ov_read_float(&mFile, &planes, static_cast<int>(std::min<std::uint32_t>(frames - done, 4096)),
                                     &link);
      if (got == OV_HOLE && ++holes < 64) continue;  // a gap in the data: go on after it
      if (got <= 0) {
        mFailed = got < 0;
        break;
      }
      // A chained file whose later part differs in layout ends where the layout changes.
      if (!SameLayout(ov_info(&mFile, link))) {
        mFailed = true;
        break;
      }
      const std::uint32_t channels = Channels();
      for (long i = 0; i < got; ++i) {
        for (std::uint32_t c = 0; c < channels; ++c) out[(done + i) * channels + c] = planes[c][i];
      }
      done += static_cast<std::uint32_t>(got);
    }
    return done;
  }

  bool Rewind() override {
    // Opened as a plain sequence of pages (see OpenFile), so going back is opening again.
    std::string error;
    mFailed = !OpenFile(error) || !SameLayout(ov_info(&mFile, -1));
    return !mFailed;
  }

 private:
  explicit OggDecoder(std::span<const std::uint8_t> bytes) : Decoder(1, kMinSourceRate), mMemory{bytes, 0} {
    std::memset(&mFile, 0, sizeof mFile);
  }
  // Read front to back without seeking: libvorbisfile then neither searches the untrusted
  // data for its end nor gives up on a file cut short, which plays as far as it goes.
  bool OpenFile(std::string& error) {
    if (mOpen) ov_clear(&mFile);
    mOpen = false;
    mMemory.position = 0;
    const ov_callbacks callbacks{MemoryRead, nullptr, nullptr, nullptr};
    const int result = ov_open_callbacks(&mMemory, &mFile, nullptr, 0, callbacks);
    if (result != 0) {
      error = "not an Ogg Vorbis stream (" + std::to_string(result) + ")";
      return false;  // a failed open has cleared the file itself
    }
    mOpen = true;
    return true;
  }

  bool SameLayout(const vorbis_info* info) const {
    return info && info->channels == static_cast<int>(Channels()) && info->rate == static_cast<long>(Rate());
  }

  MemoryFile mMemory;
  OggVorbis_File mFile;
  bool mOpen = false;
  bool mFailed = false;
};

bool LooksLikeOgg(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0;
}

}  // namespace

std::unique_ptr<Decoder> OpenDecoder(std::span<const std::uint8_t> bytes, std::string& error) {
  if (LooksLikeOgg(bytes)) return OggDecoder::Open(bytes, error);
  if (LooksLikeWav(bytes)) return OpenWavDecoder(bytes, error);
  error = "neither Ogg Vorbis nor WAV";
  return nullptr;
}

bool DecodeWhole(std::span<const std::uint8_t> bytes, Pcm& out, std::string& error) {
  out = {};
  if (LooksLikeWav(bytes)) {
    WavFormat format;
    if (!ParseWav(bytes, format, error)) return false;
    if (format.frames > kMaxSampleFrames) {
      error = "longer than " + std::to_string(kMaxSampleFrames) + " frames";
      return false;
    }
    out.channels = format.channels;
    out.rate = format.rate;
    out.samples.resize(format.frames * format.channels);
    WavToFloat(bytes, format, 0, static_cast<std::uint32_t>(format.frames), out.samples.data());
    return true;
  }
  std::unique_ptr<Decoder> decoder = OpenDecoder(bytes, error);
  if (!decoder) return false;
  out.channels = decoder->Channels();
  out.rate = decoder->Rate();
  // The length a file states is not trusted: decode in steps up to the limit.
  constexpr std::uint32_t kStep = 16384;
  std::uint64_t frames = 0;
  for (;;) {
    if (frames >= kMaxSampleFrames) {
      float probe[2];
      if (decoder->Read(probe, 1) != 0) {
        error = "longer than " + std::to_string(kMaxSampleFrames) + " frames";
        out = {};
        return false;
      }
      break;
    }
    const auto want = static_cast<std::uint32_t>(std::min<std::uint64_t>(kStep, kMaxSampleFrames - frames));
    out.samples.resize((frames + want) * out.channels);
    const std::uint32_t got = decoder->Read(out.samples.data() + frames * out.channels, want);
    frames += got;
    if (got == 0) break;
  }
  out.samples.resize(frames * out.channels);
  out.samples.shrink_to_fit();
  return true;
}

}  // namespace audio
