/*
 * Makes sound files as byte strings for tests. MakeWav packs samples as 8-bit bytes or 16-bit
 * little-endian words behind a 44-byte RIFF/WAVE header with one fmt chunk and one data chunk, and
 * ConstantWav uses it for a 16-bit file of one repeated value. EncodeOgg feeds interleaved floats
 * to libvorbis in chunks, passes every packet through an Ogg stream, and appends each finished
 * page to the output; all encoder and stream state is cleared before it returns.
 */
#include "tests/support/AudioFiles.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace test {
namespace {

void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}
// Takes a 32-bit value but writes only its low 16 bits, low byte first.
void PutU16(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v));
  out.push_back(static_cast<char>(v >> 8));
}

void AppendPage(std::string& out, const ogg_page& page) {
  out.append(reinterpret_cast<const char*>(page.header), page.header_len);
  out.append(reinterpret_cast<const char*>(page.body), page.body_len);
}

}  // namespace

std::string MakeWav(std::uint32_t channels, std::uint32_t rate, std::uint32_t bits,
                    const std::vector<int>& samples) {
  std::string data;
  for (int s : samples) {
    // The cast keeps only the low 8 bits, so 8-bit samples must already be in 0-255.
    if (bits == 8) data.push_back(static_cast<char>(s));
    else PutU16(data, static_cast<std::uint16_t>(s));
  }
  std::string out = "RIFF";
  // The RIFF size counts everything after its own 8-byte header: "WAVE" (4) + fmt chunk (8 + 16) +
  // data chunk header (8) = 36, plus the data. For 100 data bytes it is 136 and the file is 144
  // bytes.
  PutU32(out, static_cast<std::uint32_t>(36 + data.size()));
  out += "WAVEfmt ";
  PutU32(out, 16);
  PutU16(out, 1);
  PutU16(out, channels);
  PutU32(out, rate);
  // Byte rate, then block align: at 44100 Hz, 2 channels and 16 bits this gives 176400 and 4.
  PutU32(out, rate * channels * bits / 8);
  PutU16(out, channels * bits / 8);
  PutU16(out, bits);
  out += "data";
  PutU32(out, static_cast<std::uint32_t>(data.size()));
  return out + data;
}

std::string ConstantWav(int value, std::uint32_t frames, std::uint32_t rate, std::uint32_t channels) {
  // A frame holds one sample per channel, so frames * channels values are written.
  return MakeWav(channels, rate, 16, std::vector<int>(std::size_t{frames} * channels, value));
}

std::string EncodeOgg(std::uint32_t channels, std::uint32_t rate, const std::vector<float>& samples, int serial) {
  vorbis_info info;
  vorbis_info_init(&info);
  // Variable-bitrate encoding at quality 0.4; when libvorbis rejects the channel count or rate,
  // the result is empty.
  if (vorbis_encode_init_vbr(&info, static_cast<long>(channels), static_cast<long>(rate), 0.4f) != 0) {
    vorbis_info_clear(&info);
    return {};  // the encoder refuses the format
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, serial);

  std::string out;
  ogg_packet header, headerComment, headerCode;
  vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &headerComment);
  ogg_stream_packetin(&stream, &headerCode);
  ogg_page page;
  while (ogg_stream_flush(&stream, &page)) AppendPage(out, page);

  // Takes every block the analysis has ready, encodes it, passes it through bitrate management,
  // and appends only pages that are full; pages that are not yet full wait for the final flush.
  auto drain = [&] {
    ogg_packet packet;
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page)) AppendPage(out, page);
      }
    }
  };
  // Any trailing samples that do not fill a whole frame are ignored.
  const std::size_t frames = samples.size() / channels;
  for (std::size_t at = 0; at < frames;) {
    // Input goes in at most 4096 frames at a time; 10000 frames go in as 4096, 4096 and 1808.
    const std::size_t n = std::min<std::size_t>(4096, frames - at);
    float** planes = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
    for (std::size_t i = 0; i < n; ++i) {
      // libvorbis takes one buffer per channel, so the interleaved input is split here.
      for (std::uint32_t c = 0; c < channels; ++c) planes[c][i] = samples[(at + i) * channels + c];
    }
    vorbis_analysis_wrote(&dsp, static_cast<int>(n));
    drain();
    at += n;
  }
  // Writing zero frames marks the end of input, so the last blocks come out in the drain that
  // follows.
  vorbis_analysis_wrote(&dsp, 0);
  drain();
  while (ogg_stream_flush(&stream, &page)) AppendPage(out, page);

  // Teardown runs in the reverse order of setup, with the info freed last.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

}  // namespace test
