#include "Core/Render/ImageGate.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "Core/Base/LogStatement.h"
#include "Core/Base/Stream.h"
#include "Core/Render/ImageData.h"
#include "Core/Render/PngFormat.h"

namespace render {

namespace {

// A decoder holds the whole picture at the file's own depth, then as RGBA bytes: neither may
// outgrow the largest picture we take at 4 bytes a pixel.
constexpr std::uint64_t kMaxStoredBytes = std::uint64_t{kMaxImageSize} * kMaxImageSize * 4;

std::wstring Num(std::uint64_t value) { return std::to_wstring(value); }

std::wstring Hex(std::uint8_t value) {
  static constexpr wchar_t kDigits[] = L"0123456789abcdef";
  return {L'0', L'x', kDigits[value >> 4], kDigits[value & 15]};
}

ImageGateVerdict Refuse(std::wstring reason) { return {false, std::move(reason), 0, 0}; }

ImageGateVerdict Accept(std::uint64_t width, std::uint64_t height) {
  return {true, {}, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
}

// Empty when the size is one we take.
std::wstring SizeProblem(const wchar_t* format, std::int64_t width, std::int64_t height) {
  if (width >= 1 && height >= 1 && width <= kMaxImageSize && height <= kMaxImageSize) return {};
  return std::wstring(format) + L" size " + std::to_wstring(width) + L" x " + std::to_wstring(height) +
         L" is not within 1 to " + Num(kMaxImageSize) + L" a side";
}

// Reads past the end give 0 and are remembered; everything is checked against what remains
// before anything that depends on it is used.
class Reader {
 public:
  Reader(std::span<const std::uint8_t> bytes, std::size_t at) : mBytes(bytes), mAt(at) {}

  std::size_t At() const { return mAt; }
  std::uint64_t Remaining() const { return mAt < mBytes.size() ? mBytes.size() - mAt : 0; }
  bool AtEnd() const { return mAt >= mBytes.size(); }
  bool Overrun() const { return mOverrun; }

  std::uint8_t U8() {
    if (mAt >= mBytes.size()) {
      mOverrun = true;
      return 0;
    }
    return mBytes[mAt++];
  }
  std::uint16_t Le16() { return static_cast<std::uint16_t>(U8() | U8() << 8); }
  std::uint32_t Le32() { return Le16() | static_cast<std::uint32_t>(Le16()) << 16; }
  std::uint16_t Be16() { return static_cast<std::uint16_t>(U8() << 8 | U8()); }
  std::uint32_t Be32() { return static_cast<std::uint32_t>(Be16()) << 16 | Be16(); }
  // False, and at the end, when fewer than `count` bytes remain.
  bool Skip(std::uint64_t count) {
    if (count > Remaining()) {
      mAt = mBytes.size();
      mOverrun = true;
      return false;
    }
    mAt += static_cast<std::size_t>(count);
    return true;
  }
  const std::uint8_t* Here() const { return mBytes.data() + mAt; }

 private:
  std::span<const std::uint8_t> mBytes;
  std::size_t mAt;
  bool mOverrun = false;
};

// --- BMP ---

// Walks run-length pixel data (8 or 4 bits a pixel) as DevIL decodes it: pixels fill on from the
// start of the bottom row; DevIL counts line ends itself, one line on for each end of line and
// for each row a delta moves up, and an end of line goes to the counted line end; an end of
// bitmap stops. Wherever no op writes, DevIL's storage keeps what it held (zero: palette entry 0,
// not transparent), so the data must write every pixel before it moves past it. Every op reads
// at least two bytes, so the walk ends within the data.
std::wstring BmpRunsProblem(Reader in, std::uint64_t width, std::uint64_t height, bool fourBits) {
  const std::uint64_t size = width * height;
  std::uint64_t offset = 0, endOfLine = width;
  std::uint64_t written = 0;  // pixels 0 to written - 1 are written
  auto movedTo = [&](std::uint64_t next) -> std::wstring {
    offset = next;
    const std::uint64_t reached = std::min(offset, size);
    if (reached <= written) return {};
    return L"BMP run-length data leaves pixels " + Num(written) + L" to " + Num(reached - 1) + L" unwritten";
  };
  while (offset < size) {
    const std::uint8_t count = in.U8(), code = in.U8();
    if (in.Overrun()) break;
    if (count != 0) {  // a run of one index, or of two in turn
      offset += std::min<std::uint64_t>(count, size - offset);
      written = std::max(written, offset);
      continue;
    }
    std::wstring problem;
    if (code == 0) {
      problem = movedTo(endOfLine);
      endOfLine += width;
    } else if (code == 1) {
      problem = movedTo(size);
    } else if (code == 2) {
      const std::uint8_t right = in.U8(), up = in.U8();
      if (in.Overrun()) break;
      problem = movedTo(offset + right + up * width);
      endOfLine += up * width;
    } else {  // `code` pixels given one by one, padded to a whole number of 16-bit words
      const std::uint64_t pixels = std::min<std::uint64_t>(code, size - offset);
      in.Skip(fourBits ? (pixels + 1) / 2 : pixels);
      if (fourBits ? code % 4 == 1 || code % 4 == 2 : pixels % 2 == 1) in.Skip(1);
      if (in.Overrun()) break;
      offset += pixels;
      written = std::max(written, offset);
    }
    if (!problem.empty()) return problem;
  }
  if (offset < size) return L"BMP run-length data ends after " + Num(offset) + L" of " + Num(size) + L" pixels";
  return {};
}

ImageGateVerdict CheckBmp(std::span<const std::uint8_t> bytes) {
  Reader in(bytes, 0);
  if (in.U8() != 'B' || in.U8() != 'M') return Refuse(L"not a BMP file");
  in.Skip(8);  // file size (often wrong), reserved
  const std::uint32_t pixelsAt = in.Le32();
  const std::uint32_t headerSize = in.Le32();
  std::int64_t width = 0, height = 0;
  std::uint32_t planes = 0, bits = 0, compression = 0, coloursUsed = 0;
  if (headerSize == 12) {  // OS/2 core header: 16-bit sizes
    width = in.Le16();
    height = in.Le16();
    planes = in.Le16();
    bits = in.Le16();
  } else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108 || headerSize == 124) {
    width = static_cast<std::int32_t>(in.Le32());
    height = static_cast<std::int32_t>(in.Le32());
    planes = in.Le16();
    bits = in.Le16();
    compression = in.Le32();
    in.Skip(12);  // image size, resolution
    coloursUsed = in.Le32();
  } else {
    return Refuse(L"BMP header of " + Num(headerSize) + L" bytes is not read");
  }
  if (in.Overrun() || 14 + std::uint64_t{headerSize} > bytes.size()) return Refuse(L"BMP file ends inside its header");
  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (auto problem = SizeProblem(L"BMP", width, height); !problem.empty()) return Refuse(problem);
  if (planes != 1) return Refuse(L"BMP with " + Num(planes) + L" planes");
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return Refuse(L"BMP of " + Num(bits) + L" bits a pixel");
  const bool rle = compression == 1 || compression == 2;
  if (compression > 3 || (compression == 1 && bits != 8) || (compression == 2 && bits != 4) ||
      (compression == 3 && bits != 16 && bits != 32) || (rle && topDown)) {
    return Refuse(L"BMP compression " + Num(compression) + L" with " + Num(bits) + L" bits a pixel");
  }
  if (bits <= 8 && coloursUsed > (1u << bits)) return Refuse(L"BMP palette of " + Num(coloursUsed) + L" colours");
  const std::uint64_t paletteEntries = bits <= 8 ? (coloursUsed ? coloursUsed : 1u << bits) : 0;
  // The three colour masks follow the short header; the palette follows both.
  const std::uint64_t masks = compression == 3 && headerSize == 40 ? 12 : 0;
  const std::uint64_t paletteEnd = 14 + std::uint64_t{headerSize} + masks + paletteEntries * (headerSize == 12 ? 3 : 4);
  if (paletteEnd > bytes.size()) return Refuse(L"BMP palette runs past the end of the file");
  if (pixelsAt >= bytes.size()) return Refuse(L"BMP pixels start past the end of the file");
  // DevIL reads on from the palette whatever the offset says.
  if (pixelsAt < paletteEnd) return Refuse(L"BMP pixels start inside its header or palette");
  const std::uint64_t available = bytes.size() - pixelsAt;
  const std::uint64_t pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  if (!rle) {
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    if (rowBytes * static_cast<std::uint64_t>(height) > available) return Refuse(L"BMP pixels run past the end of the file");
  } else if (pixels > available * 128) {
    // A run of two bytes gives at most 255 pixels; skips give more, but no picture needs a
    // run-length file more than a hundred times smaller than its pixels.
    return Refuse(L"BMP run-length data too short for " + Num(pixels) + L" pixels");
  } else if (auto problem = BmpRunsProblem(Reader(bytes, pixelsAt), static_cast<std::uint64_t>(width),
                                           static_cast<std::uint64_t>(height), compression == 2);
             !problem.empty()) {
    return Refuse(problem);
  }
  return Accept(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height));
}

// --- GIF ---

// Skips a chain of data sub-blocks up to and including its empty terminator.
bool SkipSubBlocks(Reader& in) {
  for (;;) {
    if (in.AtEnd()) return false;
    const std::uint8_t size = in.U8();
    if (size == 0) return true;
    if (!in.Skip(size)) return false;
  }
}

ImageGateVerdict CheckGif(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 13 || (std::memcmp(bytes.data(), "GIF87a", 6) != 0 && std::memcmp(bytes.data(), "GIF89a", 6) != 0))
    return Refuse(L"not a GIF file");
  Reader in(bytes, 6);
  const std::uint32_t screenWidth = in.Le16(), screenHeight = in.Le16();
  const std::uint8_t flags = in.U8();
  in.Skip(2);  // background, aspect
  if (auto problem = SizeProblem(L"GIF screen", screenWidth, screenHeight); !problem.empty()) return Refuse(problem);
  if ((flags & 0x80) != 0 && !in.Skip(3u << ((flags & 7) + 1))) return Refuse(L"GIF colour table runs past the end of the file");
  std::uint64_t frames = 0;
  for (;;) {
    if (in.AtEnd()) return Refuse(L"GIF file ends before its trailer");
    const std::uint8_t block = in.U8();
    if (block == 0x3B) break;
    if (block == 0x21) {
      in.U8();  // label
      if (!SkipSubBlocks(in)) return Refuse(L"GIF extension runs past the end of the file");
      continue;
    }
    if (block != 0x2C) return Refuse(L"GIF block " + Hex(block) + L" is not one of the format");
    const std::uint32_t left = in.Le16(), top = in.Le16(), width = in.Le16(), height = in.Le16();
    const std::uint8_t frameFlags = in.U8();
    if (in.Overrun()) return Refuse(L"GIF frame descriptor runs past the end of the file");
    ++frames;
    const std::wstring frame = L"GIF frame " + Num(frames);
    if (width == 0 || height == 0) return Refuse(frame + L" has no pixels");
    if (left + width > screenWidth || top + height > screenHeight)
      return Refuse(frame + L" lies outside the " + Num(screenWidth) + L" x " + Num(screenHeight) + L" screen");
    if ((frameFlags & 0x80) != 0 && !in.Skip(3u << ((frameFlags & 7) + 1)))
      return Refuse(frame + L": colour table runs past the end of the file");
    // Pixels are colour indices of at most 8 bits; the first code is one bit wider.
    const std::uint8_t codeSize = in.U8();
    if (codeSize < 2 || codeSize > 8) return Refuse(frame + L": LZW code size " + Num(codeSize));
    if (!SkipSubBlocks(in)) return Refuse(frame + L": image data runs past the end of the file");
  }
  if (frames == 0) return Refuse(L"GIF file has no frame");
  // Every frame becomes a picture of the whole screen.
  if (frames * screenWidth * screenHeight * 4 > kMaxStoredBytes)
    return Refuse(L"GIF of " + Num(frames) + L" frames is too large");
  return Accept(screenWidth, screenHeight);
}

// --- JPEG ---

ImageGateVerdict CheckJpeg(std::span<const std::uint8_t> bytes) {
  Reader in(bytes, 0);
  if (in.U8() != 0xFF || in.U8() != 0xD8) return Refuse(L"not a JPEG file");
  std::uint32_t width = 0, height = 0;
  bool frame = false;
  for (;;) {
    if (in.AtEnd()) return Refuse(L"JPEG file ends before its image data");
    if (in.U8() != 0xFF) return Refuse(L"JPEG marker expected at byte " + Num(in.At() - 1));
    std::uint8_t marker = 0xFF;
    while (marker == 0xFF && !in.AtEnd()) marker = in.U8();
    if (marker == 0xFF) return Refuse(L"JPEG file ends before its image data");
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    if (marker == 0x00 || marker == 0xD8 || marker == 0xD9)
      return Refuse(L"JPEG marker " + Hex(marker) + L" before the image data");
    const std::size_t segmentAt = in.At();
    const std::uint16_t length = in.Be16();
    if (in.Overrun() || length < 2 || length > in.Remaining() + 2)
      return Refuse(L"JPEG segment at byte " + Num(segmentAt) + L" runs past the end of the file");
    Reader segment(bytes.first(segmentAt + length), segmentAt + 2);
    in.Skip(length - 2u);
    if (marker == 0xDA) {
      if (!frame) return Refuse(L"JPEG scan before its frame header");
      return Accept(width, height);
    }
    const bool startOfFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (!startOfFrame) continue;
    // Baseline, extended and progressive; lossless and hierarchical files are not pictures we decode.
    if (marker != 0xC0 && marker != 0xC1 && marker != 0xC2 && marker != 0xC9 && marker != 0xCA)
      return Refuse(L"JPEG process of marker " + Hex(marker) + L" is not read");
    if (frame) return Refuse(L"JPEG file has a second frame header");
    frame = true;
    const std::uint8_t precision = segment.U8();
    height = segment.Be16();
    width = segment.Be16();
    const std::uint8_t components = segment.U8();
    if (segment.Overrun() || length != 8u + 3u * components) return Refuse(L"JPEG frame header of the wrong length");
    if (precision != 8) return Refuse(L"JPEG of " + Num(precision) + L" bits a sample");
    if (auto problem = SizeProblem(L"JPEG", width, height); !problem.empty()) return Refuse(problem);
    // Grey or colour; four components are print colours, not pictures of a game.
    if (components != 1 && components != 3) return Refuse(L"JPEG of " + Num(components) + L" components");
    for (std::uint8_t c = 0; c < components; ++c) {
      segment.U8();  // id
      const std::uint8_t sampling = segment.U8(), table = segment.U8();
      if ((sampling >> 4) < 1 || (sampling >> 4) > 4 || (sampling & 15) < 1 || (sampling & 15) > 4 || table > 3)
        return Refuse(L"JPEG component " + Num(c) + L" has sampling or tables the format does not have");
    }
  }
}

// --- PNG ---

struct PngHeader {
  std::uint32_t width = 0, height = 0;
  std::uint8_t depth = 0, colour = 0, interlace = 0;
};

// The rows the image data holds, pass by pass (one pass unless interlaced), each a filter
// byte and the row's bytes.
struct PngRows {
  std::array<std::uint32_t, 7> rows{};
  std::array<std::uint64_t, 7> rowBytes{};
  int passes = 0;
  std::uint64_t Total() const {
    std::uint64_t total = 0;
    for (int p = 0; p < passes; ++p) total += rows[static_cast<std::size_t>(p)] * (1 + rowBytes[static_cast<std::size_t>(p)]);
    return total;
  }
};

PngRows PngLayout(const PngHeader& header) {
  const std::uint64_t bitsPerPixel = std::uint64_t{PngChannels(header.colour)} * header.depth;
  auto bytesOf = [&](std::uint64_t pixels) { return (pixels * bitsPerPixel + 7) / 8; };
  PngRows layout;
  if (header.interlace == 0) {
    layout.passes = 1;
    layout.rows[0] = header.height;
    layout.rowBytes[0] = bytesOf(header.width);
    return layout;
  }
  // Adam7: column start and step, row start and step of each pass.
  static constexpr std::array<std::array<std::uint32_t, 4>, 7> kPasses = {
      {{0, 8, 0, 8}, {4, 8, 0, 8}, {0, 4, 4, 8}, {2, 4, 0, 4}, {0, 2, 2, 4}, {1, 2, 0, 2}, {0, 1, 1, 2}}};
  layout.passes = 7;
  for (std::size_t p = 0; p < 7; ++p) {
    const auto [x0, dx, y0, dy] = kPasses[p];
    const std::uint32_t columns = header.width > x0 ? (header.width - x0 + dx - 1) / dx : 0;
    const std::uint32_t rows = header.height > y0 ? (header.height - y0 + dy - 1) / dy : 0;
    // An empty pass has no rows at all, not even filter bytes.
    layout.rows[p] = columns == 0 ? 0 : rows;
    layout.rowBytes[p] = bytesOf(columns);
  }
  return layout;
}

// Inflates the image data without keeping it: it must be one whole zlib stream of exactly
// the rows the header makes, each row's filter one of the five.
std::wstring PngDataProblem(std::span<const std::uint8_t> bytes, const std::vector<std::pair<std::size_t, std::uint32_t>>& chunks,
                            const PngRows& layout) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return L"PNG data cannot be checked";
  const std::unique_ptr<z_stream, int (*)(z_stream*)> end(&stream, inflateEnd);
  const std::uint64_t expected = layout.Total();
  std::array<std::uint8_t, 16384> scratch;
  std::uint64_t produced = 0;
  // Where the next filter byte is expected.
  int pass = 0;
  std::uint32_t row = 0;
  std::uint64_t nextFilter = 0;
  auto skipEmptyPasses = [&] {
    while (pass < layout.passes && row >= layout.rows[static_cast<std::size_t>(pass)]) {
      ++pass;
      row = 0;
    }
  };
  skipEmptyPasses();
  bool finished = false;
  for (const auto& [at, length] : chunks) {
    stream.next_in = const_cast<Bytef*>(bytes.data() + at);
    stream.avail_in = length;
    // Until this chunk is used up and inflate has nothing more to give for it.
    while (!finished && (stream.avail_in > 0 || stream.avail_out == 0)) {
      stream.next_out = scratch.data();
      stream.avail_out = static_cast<uInt>(scratch.size());
      const int status = inflate(&stream, Z_NO_FLUSH);
      if (status == Z_BUF_ERROR) break;  // wants input the next chunk brings
      if (status != Z_OK && status != Z_STREAM_END) return L"PNG image data is not a valid zlib stream";
      const std::uint64_t count = scratch.size() - stream.avail_out;
      if (produced + count > expected) return L"PNG image data holds more than its size";
      while (nextFilter < produced + count) {
        if (scratch[static_cast<std::size_t>(nextFilter - produced)] > 4) return L"PNG row of an unknown filter";
        nextFilter += 1 + layout.rowBytes[static_cast<std::size_t>(pass)];
        ++row;
        skipEmptyPasses();
        if (pass >= layout.passes) nextFilter = ~std::uint64_t{0};
      }
      produced += count;
      finished = status == Z_STREAM_END;
    }
  }
  if (!finished) return L"PNG image data ends early";
  if (produced != expected) return L"PNG image data holds " + Num(produced) + L" bytes of " + Num(expected);
  return {};
}

ImageGateVerdict CheckPng(std::span<const std::uint8_t> bytes) {
  static constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() < kSignature.size() || std::memcmp(bytes.data(), kSignature.data(), kSignature.size()) != 0)
    return Refuse(L"not a PNG file");
  Reader in(bytes, kSignature.size());
  PngHeader header;
  bool haveHeader = false, havePalette = false, dataEnded = false;
  std::vector<std::pair<std::size_t, std::uint32_t>> data;  // where each IDAT's bytes lie
  for (;;) {
    if (in.Remaining() < 12) return Refuse(L"PNG file ends before its IEND chunk");
    const std::size_t chunkAt = in.At();
    const std::uint32_t length = in.Be32();
    if (length > 0x7FFFFFFFu || length > in.Remaining() - 8)
      return Refuse(L"PNG chunk at byte " + Num(chunkAt) + L" runs past the end of the file");
    char type[4];
    for (char& c : type) {
      c = static_cast<char>(in.U8());
      if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return Refuse(L"PNG chunk at byte " + Num(chunkAt) + L" has no name");
    }
    const std::size_t dataAt = in.At();
    in.Skip(length);
    const std::uint32_t crc = in.Be32();
    if (crc != crc32(0, bytes.data() + chunkAt + 4, length + 4u))
      return Refuse(L"PNG chunk at byte " + Num(chunkAt) + L" fails its checksum");
    const std::string_view name(type, 4);
    Reader chunk(bytes.first(dataAt + length), dataAt);
    if (!haveHeader) {
      if (name != "IHDR" || length != 13) return Refuse(L"PNG file does not start with its header chunk");
      haveHeader = true;
      header.width = chunk.Be32();
      header.height = chunk.Be32();
      header.depth = chunk.U8();
      header.colour = chunk.U8();
      const std::uint8_t compression = chunk.U8(), filter = chunk.U8();
      header.interlace = chunk.U8();
      if (auto problem = SizeProblem(L"PNG", header.width, header.height); !problem.empty()) return Refuse(problem);
      if (!PngDepthAllowed(header.colour, header.depth) || compression != 0 || filter != 0 || header.interlace > 1)
        return Refuse(L"PNG header has values the format does not have");
      continue;
    }
    if (!data.empty() && name != "IDAT") dataEnded = true;
    if (name == "IEND") break;
    if (name == "IDAT") {
      if (dataEnded) return Refuse(L"PNG image data is split by other chunks");
      if (header.colour == 3 && !havePalette) return Refuse(L"PNG of colour indices without a palette");
      data.emplace_back(dataAt, length);
    } else if (name == "PLTE") {
      if (havePalette || !data.empty() || length == 0 || length % 3 != 0 || length > 3 * 256 ||
          (header.colour == 3 && length / 3 > (1u << header.depth)))
        return Refuse(L"PNG palette of the wrong size or place");
      if (header.colour == 0 || header.colour == 4) return Refuse(L"PNG palette in a grey picture");
      havePalette = true;
    } else if (name == "IHDR" || (type[0] >= 'A' && type[0] <= 'Z')) {
      // A critical chunk we do not know stops every decoder.
      return Refuse(L"PNG critical chunk " + std::wstring(name.begin(), name.end()) + L" is not read");
    }
  }
  if (data.empty()) return Refuse(L"PNG file has no image data");
  const std::uint64_t stored = std::uint64_t{header.width} * header.height *
                               std::max<std::uint32_t>(PngChannels(header.colour), 4) * (header.depth == 16 ? 2 : 1);
  if (stored > kMaxStoredBytes) return Refuse(L"PNG of " + Num(header.width) + L" x " + Num(header.height) + L" at 16 bits is too large");
  if (auto problem = PngDataProblem(bytes, data, PngLayout(header)); !problem.empty()) return Refuse(problem);
  return Accept(header.width, header.height);
}

// --- TGA ---

ImageGateVerdict CheckTga(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 18) return Refuse(L"TGA file ends inside its header");
  Reader in(bytes, 0);
  const std::uint8_t idLength = in.U8(), mapType = in.U8(), type = in.U8();
  const std::uint16_t mapFirst = in.Le16(), mapLength = in.Le16();
  const std::uint8_t mapBits = in.U8();
  in.Skip(4);  // origin
  const std::uint16_t width = in.Le16(), height = in.Le16();
  const std::uint8_t depth = in.U8();
  in.U8();  // descriptor
  if (auto problem = SizeProblem(L"TGA", width, height); !problem.empty()) return Refuse(problem);
  const std::uint8_t kind = type & 7;  // 1 mapped, 2 true colour, 3 grey; +8 run-length
  if ((type != kind && type != kind + 8) || kind < 1 || kind > 3 || mapType > 1)
    return Refuse(L"TGA image type " + Num(type) + L" is not read");
  if (mapType == 1 && (mapLength == 0 || (mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32)))
    return Refuse(L"TGA colour map of " + Num(mapLength) + L" entries of " + Num(mapBits) + L" bits");
  const bool depthOk = kind == 1   ? depth == 8 && mapType == 1 && std::uint32_t{mapFirst} + mapLength <= 256
                       : kind == 2 ? depth == 15 || depth == 16 || depth == 24 || depth == 32
                                   : depth == 8;
  if (!depthOk) return Refuse(L"TGA image type " + Num(type) + L" of " + Num(depth) + L" bits a pixel");
  // DevIL fails on 15-bit entries, and of 16-bit ones fills only the first, leaving the rest of
  // the palette its pixels look up as whatever the heap held.
  if (kind == 1 && mapBits < 24) return Refuse(L"TGA colour map of " + Num(mapBits) + L" bits an entry is not read");
  const std::uint64_t mapBytes = mapType == 1 ? std::uint64_t{mapLength} * ((mapBits + 7u) / 8u) : 0;
  if (!in.Skip(idLength + mapBytes)) return Refuse(L"TGA identification and colour map run past the end of the file");
  const std::uint64_t pixelBytes = (depth + 7u) / 8u;
  const std::uint64_t pixels = std::uint64_t{width} * height;
  if (type == kind) {
    if (pixels * pixelBytes > in.Remaining()) return Refuse(L"TGA pixels run past the end of the file");
  } else if (pixels > in.Remaining() / (1 + pixelBytes) * 128) {
    // A packet is a count byte and at least one pixel, and gives at most 128 pixels.
    return Refuse(L"TGA run-length data too short for " + Num(pixels) + L" pixels");
  }
  return Accept(width, height);
}

}  // namespace

ImageGateVerdict CheckImageFile(std::span<const std::uint8_t> bytes, std::wstring_view extension) {
  const std::wstring_view format = extension.substr(0, 4);
  if (format == L".bmp") return CheckBmp(bytes);
  if (format == L".gif") return CheckGif(bytes);
  if (format == L".jpg") return CheckJpeg(bytes);
  if (format == L".png") return CheckPng(bytes);
  if (format == L".tga") return CheckTga(bytes);
  return Refuse(L"no picture format has the extension " + std::wstring(extension));
}

ImageGateVerdict ReadThroughGate(base::Stream& stream, std::wstring_view extension, std::vector<std::uint8_t>& bytes) {
  bytes.assign(stream.GetSize(), 0);
  if (stream.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size())) != bytes.size()) {
    QS_LOG(L"image file ends before its size\n");
    return Refuse(L"the file ends before its size");
  }
  ImageGateVerdict verdict = CheckImageFile(bytes, extension);
  if (!verdict.accepted) QS_LOG(L"image file refused: %s\n") << verdict.reason;
  return verdict;
}

}  // namespace render
