#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace base {
class Stream;
}

namespace render {

// What the gate makes of a picture file.
struct ImageGateVerdict {
  bool accepted = false;
  std::wstring reason;  // why it was refused, for the log; empty when accepted
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Reads the structure of a BMP, GIF, JPEG, PNG or TGA file (chosen by the extension's first
// four characters, as the loader chooses) without decoding its pixels, and refuses what a
// decoder should never see: a size over kMaxImageSize a side or none, pieces that run past the
// end of the file, values the format does not have, more pixels than the file's data can
// describe, and run-length data that leaves pixels unwritten. Decoders of these formats are
// not written for hostile files; only what passes here reaches them.
// A pure function of its arguments: it may run on any thread.
ImageGateVerdict CheckImageFile(std::span<const std::uint8_t> bytes, std::wstring_view extension);

// The whole stream into `bytes`, through the gate: refused, with a log line, when the stream
// holds less than its size or the gate refuses the file.
ImageGateVerdict ReadThroughGate(base::Stream& stream, std::wstring_view extension, std::vector<std::uint8_t>& bytes);

}  // namespace render
