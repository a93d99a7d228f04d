// The WAV reader on well-formed and malformed files; Ogg Vorbis lengths; sources at other rates
// keep their duration and pitch.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "Platform/Audio/Audio.h"
#include "Platform/Audio/Wav.h"
#include "tests/Platform/Audio/AudioTestKit.h"
#include "tests/support/AudioFiles.h"

namespace {

using audio::Audio;
using audio::Handle;
using audio::OutputMode;
using audio::SyncKind;

// Little-endian: 44100 (0x0000AC44) gives the bytes 44 AC 00 00.
std::string U32(std::uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
  return s;
}
// The low two bytes of v, low byte first.
std::string U16(std::uint32_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }

// The 16-byte PCM format body: tag, channels, rate, bytes per second, block size and bits. The
// block defaults to channels x bits / 8, so 16-bit stereo at 44100 gives block 4 and 176400 bytes
// per second. align lets a case state a wrong block.
std::string Fmt(std::uint32_t tag, std::uint32_t channels, std::uint32_t rate, std::uint32_t bits,
                std::optional<std::uint32_t> align = {}) {
  const std::uint32_t block = align.value_or(channels * bits / 8);
  return U16(tag) + U16(channels) + U32(rate) + U32(rate * block) + U16(block) + U16(bits);
}
// A chunk with its stated size (the body's unless given) and its pad byte when odd.
std::string Chunk(const std::string& id, const std::string& body, std::optional<std::uint32_t> size = {},
                  bool pad = true) {
  // "abc" is stated as 3 bytes and followed by one pad byte, making the chunk 12 bytes.
  std::string s = id + U32(size.value_or(static_cast<std::uint32_t>(body.size()))) + body;
  if (pad && body.size() % 2) s.push_back('\0');
  return s;
}
// The size field counts "WAVE" and the chunks after it, not the first eight bytes.
std::string Riff(const std::string& chunks) { return "RIFF" + U32(static_cast<std::uint32_t>(4 + chunks.size())) + "WAVE" + chunks; }

TEST(WavReaderTest, TakesWhatIsThereAndRefusesWhatItDoesNotKnow) {
  // 16-bit mono has 2 bytes per frame, so the 100 data bytes are 50 frames; 8-bit stereo also has
  // 2 bytes per frame.
  const std::string fmt16 = Chunk("fmt ", Fmt(1, 1, 44100, 16));
  const std::string data100 = Chunk("data", std::string(100, '\x10'));
  struct Case {
    const char* name;
    std::string bytes;
    std::uint64_t frames;  // when taken
    const char* refusal;   // when refused: part of the reason
  };
  // A data size of 1000 is cut to the 100 bytes present, and 10 bytes of 16-bit stereo (4 per
  // frame) give 2 frames, dropping 2. A missing pad byte shifts every later chunk header by one,
  // so the format is never found. A first chunk stated as 0xFFFFFFFF bytes runs past the end,
  // hiding what follows. "format cut by the end" keeps 12 of the 16 stated body bytes.
  const Case cases[] = {
      {"16-bit mono", Riff(fmt16 + data100), 50, nullptr},
      {"8-bit stereo", Riff(Chunk("fmt ", Fmt(1, 2, 22050, 8)) + data100), 50, nullptr},
      {"data before format", Riff(data100 + fmt16), 50, nullptr},
      {"odd chunk padded", Riff(Chunk("LIST", "abc") + fmt16 + data100), 50, nullptr},
      {"longer format chunk", Riff(Chunk("fmt ", Fmt(1, 1, 44100, 16) + "\0\0", {}) + data100), 50, nullptr},
      {"data past the end clipped", Riff(fmt16 + Chunk("data", std::string(100, '\x10'), 1000)), 50, nullptr},
      {"partial frame dropped", Riff(Chunk("fmt ", Fmt(1, 2, 44100, 16)) + Chunk("data", std::string(10, '\0'))), 2,
       nullptr},
      {"RIFF size wrong", "RIFF" + U32(4) + "WAVE" + fmt16 + data100, 50, nullptr},
      {"empty data", Riff(fmt16 + Chunk("data", "")), 0, nullptr},
      {"odd chunk without its pad", Riff(Chunk("LIST", "abc", {}, false) + fmt16 + data100), 0, "no format"},
      {"huge chunk first", Riff(Chunk("junk", "", 0xFFFFFFFF) + fmt16 + data100), 0, "no format"},
      {"huge chunk last", Riff(fmt16 + Chunk("junk", "", 0xFFFFFFFE)), 0, "no data"},
      {"no data", Riff(fmt16), 0, "no data"},
      {"no format", Riff(data100), 0, "no format"},
      {"float format", Riff(Chunk("fmt ", Fmt(3, 1, 44100, 32)) + data100), 0, "not PCM"},
      {"extensible format", Riff(Chunk("fmt ", Fmt(0xFFFE, 2, 44100, 16)) + data100), 0, "not PCM"},
      {"24-bit", Riff(Chunk("fmt ", Fmt(1, 1, 44100, 24)) + data100), 0, "24-bit"},
      {"3 channels", Riff(Chunk("fmt ", Fmt(1, 3, 44100, 16)) + data100), 0, "3 channels"},
      {"0 channels", Riff(Chunk("fmt ", Fmt(1, 0, 44100, 16)) + data100), 0, "0 channels"},
      {"rate 0", Riff(Chunk("fmt ", Fmt(1, 1, 0, 16)) + data100), 0, "rate"},
      {"rate too high", Riff(Chunk("fmt ", Fmt(1, 1, 0x7FFFFFFF, 16)) + data100), 0, "rate"},
      {"block size wrong", Riff(Chunk("fmt ", Fmt(1, 2, 44100, 16, 2)) + data100), 0, "block size"},
      {"format chunk short", Riff(Chunk("fmt ", Fmt(1, 1, 44100, 16).substr(0, 14)) + data100), 0, "too short"},
      {"format cut by the end", Riff(Chunk("fmt ", Fmt(1, 1, 44100, 16), 16).substr(0, 20)), 0, "too short"},
      {"header only", "RIFF" + U32(0), 0, "not a RIFF"},
      {"not RIFF", "RIFX" + U32(100) + "WAVE" + fmt16 + data100, 0, "not a RIFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The reader takes a byte view of the string and does not copy it.
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size());
    audio::WavFormat format;
    std::string error;
    const bool ok = audio::ParseWav(bytes, format, error);
    audio::Pcm pcm;
    std::string decodeError;
    // Decoding the whole file must accept and refuse exactly the files the header parser does.
    EXPECT_EQ(audio::DecodeWhole(bytes, pcm, decodeError), ok);
    if (c.refusal) {
      EXPECT_FALSE(ok);
      EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
      continue;
    }
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(format.frames, c.frames);
    EXPECT_EQ(pcm.Frames(), c.frames);
    // The data range the format points to lies inside the file, even when the stated data size
    // runs past the end.
    EXPECT_LE(format.dataOffset + format.frames * format.FrameBytes(), c.bytes.size());
  }
}

// 8-bit samples are unsigned around 128 and divided by 128, so 0 is -1, 64 is -0.5 and 255 is
// 127/128. 16-bit samples are signed and divided by 32768, so -1 is -1/32768.
TEST(WavReaderTest, SampleValuesOfBothWidths) {
  audio::Pcm pcm;
  std::string error;
  const std::string eight = test::MakeWav(1, 8000, 8, {0, 64, 128, 192, 255});
  ASSERT_TRUE(audio::DecodeWhole({reinterpret_cast<const std::uint8_t*>(eight.data()), eight.size()}, pcm, error));
  EXPECT_EQ(pcm.samples, (std::vector<float>{-1.0f, -0.5f, 0.0f, 0.5f, 127 / 128.0f}));
  const std::string sixteen = test::MakeWav(2, 8000, 16, {-32768, 32767, 16384, -1});
  ASSERT_TRUE(audio::DecodeWhole({reinterpret_cast<const std::uint8_t*>(sixteen.data()), sixteen.size()}, pcm, error));
  EXPECT_EQ(pcm.channels, 2u);
  EXPECT_EQ(pcm.rate, 8000u);
  EXPECT_EQ(pcm.samples, (std::vector<float>{-1.0f, 32767 / 32768.0f, 0.5f, -1 / 32768.0f}));
}

// Rising zero crossings of one side of interleaved stereo frames.
int RisingCrossings(const std::vector<float>& frames, int side) {
  // Starting at 2 + side makes frames[i - 2] the previous frame of the same side; a crossing is a
  // step from below zero to zero or above.
  int n = 0;
  for (std::size_t i = 2 + side; i < frames.size(); i += 2) n += frames[i - 2] < 0.0f && frames[i] >= 0.0f;
  return n;
}

TEST(ResampleTest, EightBitStereoAt22050KeepsDurationAndPitch) {
  // One second of a 441 Hz tone, the right side inverted.
  std::vector<int> s;
  // 22050 frames is one second at 22050 Hz, so a 441 Hz tone makes 441 cycles. The right byte is
  // 128 minus the left's offset, so the two sides decode to opposite values.
  for (int i = 0; i < 22050; ++i) {
    const double v = std::sin(2 * M_PI * 441 * i / 22050.0 + 0.3);
    s.push_back(128 + static_cast<int>(std::lround(120 * v)));
    s.push_back(128 - static_cast<int>(std::lround(120 * v)));
  }
  Audio audio(OutputMode::Offline);
  const Handle ch = audio.SampleGetChannel(test::LoadSample(audio, test::MakeWav(2, 22050, 8, s)));
  ASSERT_NE(ch, 0u);
  test::SyncRecorder syncs;
  audio.ChannelSetSync(ch, SyncKind::End, &test::SyncRecorder::Proc, &syncs);
  audio.ChannelPlay(ch);
  // One second of source at 22050 Hz fills 44,100 output frames, so after 44,099 the end sync must
  // not have run yet.
  const std::vector<float> out = test::RenderFrames(audio, 44099);
  audio.Pump();
  EXPECT_TRUE(syncs.calls.empty());
  test::RenderFrames(audio, 1);
  audio.Pump();
  EXPECT_EQ(syncs.calls.size(), 1u) << "one second of source is 44,100 output frames";

  EXPECT_NEAR(RisingCrossings(out, 0), 441, 1);
  EXPECT_NEAR(RisingCrossings(out, 1), 441, 1);
  float peak = 0.0f;
  for (std::size_t f = 0; f < out.size(); f += 2) {
    ASSERT_NEAR(out[f], -out[f + 1], 2 / 128.0f) << f;
    peak = std::max(peak, out[f]);
  }
  // The tone spans 120 of the 128 steps on each side of centre.
  EXPECT_NEAR(peak, 120 / 128.0f, 0.01f);
  // Between two source frames the output lies half way.
  EXPECT_FLOAT_EQ(out[2], (out[0] + out[4]) / 2);
}

// A 440 Hz tone at half scale, interleaved; every channel after the first gets the negated value.
std::vector<float> Tone(std::uint32_t channels, std::uint32_t rate, std::uint32_t frames) {
  std::vector<float> s;
  for (std::uint32_t i = 0; i < frames; ++i) {
    const float v = 0.5f * static_cast<float>(std::sin(2 * M_PI * 440 * i / rate));
    for (std::uint32_t c = 0; c < channels; ++c) s.push_back(c ? -v : v);
  }
  return s;
}

TEST(OggTest, DecodesToItsExactLengthAsSampleAndAsStream) {
  struct Case {
    std::uint32_t channels, rate, frames;
  };
  // 15001 checks an odd frame count; 22050 and 48000 check rates other than the output's.
  for (const Case& c : {Case{1, 44100, 30000}, Case{2, 44100, 15001}, Case{1, 22050, 11025}, Case{2, 48000, 9600}}) {
    SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.rate << " Hz, " << c.frames << " frames");
    const std::vector<float> tone = Tone(c.channels, c.rate, c.frames);
    const std::string ogg = test::EncodeOgg(c.channels, c.rate, tone);
    ASSERT_FALSE(ogg.empty());
    audio::Pcm pcm;
    std::string error;
    ASSERT_TRUE(audio::DecodeWhole({reinterpret_cast<const std::uint8_t*>(ogg.data()), ogg.size()}, pcm, error))
        << error;
    EXPECT_EQ(pcm.Frames(), c.frames);
    EXPECT_EQ(pcm.channels, c.channels);
    EXPECT_EQ(pcm.rate, c.rate);
    double err = 0, energy = 0;
    for (std::size_t i = 0; i < tone.size(); ++i) {
      err += (pcm.samples[i] - tone[i]) * (pcm.samples[i] - tone[i]);
      energy += tone[i] * tone[i];
    }
    // The squared error is under 1% of the tone's energy.
    EXPECT_LT(err / energy, 0.01) << "the decoded tone is the tone";

    // Played, as a sample and as a stream, it lasts frames x 44,100 / rate output frames.
    const std::uint64_t expected = (std::uint64_t{c.frames} * 44100 + c.rate - 1) / c.rate;
    for (bool stream : {false, true}) {
      SCOPED_TRACE(stream ? "stream" : "sample");
      Audio audio(OutputMode::Offline);
      // The stream reads the encoded bytes from memory, starting at position 0.
      test::MemoryFile file{ogg};
      const Handle ch = stream ? audio.StreamCreateFileUser(test::MemoryFile::Procs(), &file)
                               : audio.SampleGetChannel(test::LoadSample(audio, ogg));
      ASSERT_NE(ch, 0u);
      test::SyncRecorder syncs;
      audio.ChannelSetSync(ch, SyncKind::End, &test::SyncRecorder::Proc, &syncs);
      audio.ChannelPlay(ch);
      // One frame short of the full length, so the end sync must fire only on the last frame.
      test::RenderFrames(audio, static_cast<std::uint32_t>(expected - 1));
      audio.Pump();
      EXPECT_TRUE(syncs.calls.empty());
      test::RenderFrames(audio, 1);
      audio.Pump();
      EXPECT_EQ(syncs.calls.size(), 1u);
    }
  }
}

TEST(OggTest, RefusesWhatItCannotPlay) {
  // Five seconds of mono at 44100 Hz: 220500 frames.
  const std::string good = test::EncodeOgg(1, 44100, Tone(1, 44100, 220500));
  const std::string threeChannels = test::EncodeOgg(3, 44100, Tone(3, 44100, 1000));
  struct Case {
    const char* name;
    std::string bytes;
    const char* refusal;
  };
  const Case cases[] = {
      {"three channels", threeChannels, "3 channels"},
      {"magic only", "OggS", "not an Ogg Vorbis"},
      {"garbage after the magic", "OggS" + std::string(3000, '\x5a'), "not an Ogg Vorbis"},
      {"headers cut", good.substr(0, 200), "not an Ogg Vorbis"},
      {"neither format", std::string(100, '\0'), "neither"},
      {"empty", "", "neither"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    audio::Pcm pcm;
    std::string error;
    EXPECT_FALSE(audio::DecodeWhole({reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()}, pcm,
                                    error));
    EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
  }
  // Cut inside its last page: the pages before it play.
  audio::Pcm pcm;
  std::string error;
  // rfind finds the start of the last page; keeping 100 bytes of it cuts that page short.
  const std::string half = good.substr(0, good.rfind("OggS") + 100);
  ASSERT_TRUE(audio::DecodeWhole({reinterpret_cast<const std::uint8_t*>(half.data()), half.size()}, pcm, error))
      << error;
  EXPECT_GT(pcm.Frames(), 0u);
  EXPECT_LT(pcm.Frames(), 220500u);

  std::vector<std::string> logged;
  // Collects every line the audio object logs, so the refusals can be checked.
  Audio audio(OutputMode::Offline, [&](std::string_view line) { logged.emplace_back(line); });
  EXPECT_EQ(test::LoadSample(audio, threeChannels), 0u);
  // Null data is refused too. It adds the second logged line, whose text is not compared.
  EXPECT_EQ(audio.SampleLoad(nullptr, 10, 1), 0u);
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_EQ(logged[0], "audio: sample refused: 3 channels");
}

}  // namespace
