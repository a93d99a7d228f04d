// The mixer offline, in the 1,024-frame blocks an output asks for: 1, 32 and 256 sample
// voices (half of them 8-bit stereo at 22,050 Hz, so resampled) plus the sample game's
// in-game music as an Ogg Vorbis stream decoded while it plays.
//
// Counters: realtime_x = seconds of sound mixed per CPU second (a device needs above 1;
// 32 voices and a stream should stay above 50); worst_block_us = the slowest block in CPU
// time, against the 23,220 us that a block lasts.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Platform/Audio/Audio.h"

namespace {

constexpr std::uint32_t kBlock = 1024;

void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}
void PutU16(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v));
  out.push_back(static_cast<char>(v >> 8));
}

// Two seconds of a tone as PCM WAV.
std::string ToneWav(std::uint32_t channels, std::uint32_t rate, std::uint32_t bits) {
  std::string data;
  for (std::uint32_t i = 0; i < 2 * rate; ++i) {
    const double v = 0.3 * std::sin(2 * M_PI * 330 * i / rate);
    for (std::uint32_t c = 0; c < channels; ++c) {
      if (bits == 8) data.push_back(static_cast<char>(128 + std::lround(127 * v)));
      else PutU16(data, static_cast<std::uint16_t>(std::lround(32767 * v)));
    }
  }
  std::string out = "RIFF";
  PutU32(out, static_cast<std::uint32_t>(36 + data.size()));
  out += "WAVEfmt ";
  PutU32(out, 16);
  PutU16(out, 1);
  PutU16(out, channels);
  PutU32(out, rate);
  PutU32(out, rate * channels * bits / 8);
  PutU16(out, channels * bits / 8);
  PutU16(out, bits);
  out += "data";
  PutU32(out, static_cast<std::uint32_t>(data.size()));
  return out + data;
}

struct MemoryFile {
  std::string bytes;
  std::size_t at = 0;
};

audio::FileProcs Procs() {
  return {
      [](void*) {},
      [](void* user) -> std::uint64_t { return static_cast<MemoryFile*>(user)->bytes.size(); },
      [](void* buffer, std::uint32_t length, void* user) -> std::uint32_t {
        auto* f = static_cast<MemoryFile*>(user);
        const std::size_t n = std::min<std::size_t>(length, f->bytes.size() - f->at);
        std::memcpy(buffer, f->bytes.data() + f->at, n);
        f->at += n;
        return static_cast<std::uint32_t>(n);
      },
      [](std::uint64_t offset, void* user) {
        static_cast<MemoryFile*>(user)->at = offset;
        return true;
      },
  };
}

// CPU time of this thread: a block's cost without the time the machine gave to others.
double ThreadMicroseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

void BM_Mix(benchmark::State& state) {
  const auto voices = static_cast<int>(state.range(0));
  audio::Audio mixer(audio::OutputMode::Offline);
  const std::string mono = ToneWav(1, 44100, 16);
  const std::string stereo = ToneWav(2, 22050, 8);
  const audio::Handle samples[] = {mixer.SampleLoad(mono.data(), mono.size(), 65535),
                                   mixer.SampleLoad(stereo.data(), stereo.size(), 65535)};
  std::vector<audio::Handle> channels;
  for (int i = 0; i < voices; ++i) {
    channels.push_back(mixer.SampleGetChannel(samples[i % 2]));
    mixer.ChannelSetVolume(channels.back(), 0.5f / static_cast<float>(voices));
    mixer.ChannelPlay(channels.back());
  }
  // Spread the voices over the sample, so that they do not all end in the same block.
  std::vector<float> out(2 * kBlock);
  for (int i = 0; i < voices; ++i) {
    for (int k = 0; k < i % 8; ++k) mixer.Render(out.data(), kBlock);
    mixer.ChannelPlay(channels[(i + 1) % voices]);
  }
  MemoryFile music;
  {
    std::ifstream in(TD_CONTENT_DIR "/td/data/music/ingame.ogg", std::ios::binary);
    music.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const audio::Handle stream = mixer.StreamCreateFileUser(Procs(), &music);
  if (!stream) {
    state.SkipWithError("the sample content's music does not open: build the target content");
    return;
  }
  mixer.ChannelPlay(stream);

  double worst = 0.0;
  for (auto _ : state) {
    const double start = ThreadMicroseconds();
    mixer.Render(out.data(), kBlock);
    worst = std::max(worst, ThreadMicroseconds() - start);
    benchmark::DoNotOptimize(out.data());
    // Whatever ended starts again (outside the mixer's time, as a game would between frames).
    state.PauseTiming();
    for (audio::Handle channel : channels)
      if (!mixer.ChannelIsActive(channel)) mixer.ChannelPlay(channel);
    if (!mixer.ChannelIsActive(stream)) mixer.ChannelPlay(stream);
    state.ResumeTiming();
  }
  state.counters["realtime_x"] =
      benchmark::Counter(static_cast<double>(kBlock) / 44100.0, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["worst_block_us"] = worst;
}
BENCHMARK(BM_Mix)->Arg(1)->Arg(32)->Arg(256)->ArgName("voices")->Unit(benchmark::kMicrosecond);

}  // namespace
