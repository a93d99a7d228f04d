/*
 * Decodes 8-bit, non-interlaced PNG files into B, G, R, A pixels that are held until they are
 * copied to a surface. Decode walks the chunks first: it checks the CRC of each critical chunk,
 * reads IHDR, and gathers the IDAT bodies as spans into the caller's bytes until IEND. A kind it
 * does not handle returns NotMine, while a broken file returns Refused. The IDAT spans then feed
 * zlib one row at a time into a two-row buffer, and each row is unfiltered against the row above
 * and converted. Load reads the whole stream for Decode, and CopyToSurface copies the rows and
 * fills the alpha mask.
 */
#include "Core/Render/ImageDataPng.h"

#include <zlib.h>

#include <array>
#include <cstring>

#include "Core/Base/LogStatement.h"
#include "Core/Base/Stream.h"
#include "Core/Render/PngFormat.h"

namespace render {

namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Deflate makes at most 258 bytes of 2 bits of codes; the slack covers block headers.
constexpr std::uint64_t kMaxInflateRatio = 1040;
constexpr std::uint64_t kInflateSlack = 4096;

// Big-endian, as every PNG length, size and CRC is stored.
std::uint32_t LoadU32Be(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3];
}

// Compares exactly four bytes, so `name` must have at least four characters.
bool IsType(const std::uint8_t* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

// The predictor of the Paeth filter: of a (left), b (up) and c (up left), the one nearest to
// a + b - c, ties going to a, then b. Written without branches on the data.
inline int Paeth(int a, int b, int c) {
  // With p = a + b - c, these become the distances |p - a|, |p - b| and |p - c| once made absolute
  // below.
  int pa = b - c, pb = a - c;
  int pc = pa + pb;
  pa = pa < 0 ? -pa : pa;
  pb = pb < 0 ? -pb : pb;
  pc = pc < 0 ? -pc : pc;
  // Only a strictly smaller distance moves the choice off a, and then only a strictly smaller pc
  // picks c, which gives the tie order.
  const int nearer = pb < pa ? b : a;
  const int least = pb < pa ? pb : pa;
  return pc < least ? c : nearer;
}

// Undoes a row's filter in place; `previous` is the row above (zeros for the first). False
// for a filter PNG does not have.
template <std::uint32_t kChannels>
bool Unfilter(std::uint8_t filter, std::uint8_t* current, const std::uint8_t* previous, std::uint32_t rowBytes) {
  constexpr std::uint32_t n = kChannels;
  switch (filter) {
    case 0:
      return true;
    case 1:
      // The first pixel's left neighbour counts as zero, so its bytes stay as they are.
      for (std::uint32_t x = n; x < rowBytes; ++x) current[x] = static_cast<std::uint8_t>(current[x] + current[x - n]);
      return true;
    case 2:
      for (std::uint32_t x = 0; x < rowBytes; ++x) current[x] = static_cast<std::uint8_t>(current[x] + previous[x]);
      return true;
    case 3:
      // For the first pixel the left value is zero, so only half of the byte above is added. The
      // sums are done in int, so 255 + 255 does not wrap before the shift.
      for (std::uint32_t x = 0; x < n; ++x) current[x] = static_cast<std::uint8_t>(current[x] + (previous[x] >> 1));
      for (std::uint32_t x = n; x < rowBytes; ++x)
        current[x] = static_cast<std::uint8_t>(current[x] + ((current[x - n] + previous[x]) >> 1));
      return true;
    case 4:
      // With a and c both zero, Paeth(0, b, 0) returns b; for example, Paeth(0, 7, 0) gives
      // distances 7, 0 and 7, so the first pixel just adds the byte above.
      for (std::uint32_t x = 0; x < n; ++x) current[x] = static_cast<std::uint8_t>(current[x] + previous[x]);
      for (std::uint32_t x = n; x < rowBytes; ++x)
        current[x] = static_cast<std::uint8_t>(current[x] + Paeth(current[x - n], previous[x], previous[x - n]));
      return true;
    default:
      return false;
  }
}

// A row of 8-bit grey, grey and alpha, RGB or RGBA as B, G, R, A.
template <std::uint32_t kChannels>
void ToBgra(const std::uint8_t* in, std::uint8_t* out, std::uint32_t width) {
  for (std::uint32_t x = 0; x < width; ++x, in += kChannels, out += 4) {
    if constexpr (kChannels <= 2) {
      // Grey is copied into all three colour bytes; a missing alpha becomes 255, fully opaque.
      out[0] = out[1] = out[2] = in[0];
      out[3] = kChannels == 2 ? in[1] : 255;
    } else {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
      out[3] = kChannels == 4 ? in[3] : 255;
    }
  }
}

// Unfilters a row of `channels` channels and converts it; false for an unknown filter.
template <std::uint32_t kChannels>
bool DecodeRow(std::uint8_t filter, std::uint8_t* current, const std::uint8_t* previous, std::uint32_t width,
               std::uint8_t* out) {
  // The filter works on bytes, so the row length is width × channels. For example, 10 RGB pixels
  // give 30 bytes, with the filter step n = 3.
  if (!Unfilter<kChannels>(filter, current, previous, width * kChannels)) return false;
  ToBgra<kChannels>(current, out, width);
  return true;
}

// zlib's stream, ended however the decode leaves.
struct Inflater {
  // `started` is set only after inflateInit succeeds, so the destructor never ends a stream that
  // was not set up.
  z_stream stream{};
  bool started = false;
  ~Inflater() {
    if (started) inflateEnd(&stream);
  }
};

}  // namespace

// Drops the pixels and the size so a refused object holds nothing, and returns Refused so callers
// can write `return Refuse(...)`.
ImageDataPng::Outcome ImageDataPng::Refuse(const wchar_t* reason) {
  mReason = reason;
  mPixels.clear();
  mPixels.shrink_to_fit();
  mWidth = mHeight = 0;
  return Outcome::Refused;
}

ImageDataPng::Outcome ImageDataPng::Decode(std::span<const std::uint8_t> file) {
  // Resets everything first, so a reused object keeps nothing of an earlier picture on any path
  // out.
  mPixels.clear();
  mWidth = mHeight = 0;
  mReason = L"";
  if (file.size() < kSignature.size() || std::memcmp(file.data(), kSignature.data(), kSignature.size()) != 0)
    return Refuse(L"no PNG signature");

  // The chunks: IHDR first, IDATs in one run, IEND last.
  std::vector<std::span<const std::uint8_t>> data;
  std::uint64_t compressed = 0;
  std::uint32_t width = 0, height = 0;
  std::uint8_t colourType = 0;
  bool header = false, ended = false, dataClosed = false;
  std::size_t at = kSignature.size();
  while (!ended) {
    // `at` never passes file.size(), because it only moves after the length check below, so this
    // subtraction cannot wrap.
    if (file.size() - at < 12) return Refuse(L"a chunk runs past the end of the file");
    const std::uint32_t length = LoadU32Be(file.data() + at);
    const std::uint8_t* type = file.data() + at + 4;
    if (length > 0x7FFFFFFFu || length > file.size() - at - 12) return Refuse(L"a chunk runs past the end of the file");
    const std::span<const std::uint8_t> body = file.subspan(at + 8, length);
    // Bit 5 of the first type letter is clear for upper case, which marks a critical chunk.
    // Ancillary chunks are taken without a CRC check.
    const bool critical = (type[0] & 0x20) == 0;
    if (critical) {
      const uLong crc = crc32(crc32(0, nullptr, 0), type, 4 + length);
      if (crc != LoadU32Be(file.data() + at + 8 + length)) return Refuse(L"a critical chunk's CRC does not match");
    }
    // Moves past the chunk before the type is handled, so each `continue` below starts at the next
    // chunk.
    at += 12 + std::size_t{length};
    if (!header) {
      if (!IsType(type, "IHDR") || length != 13) return Refuse(L"the file does not start with its header");
      header = true;
      width = LoadU32Be(body.data());
      height = LoadU32Be(body.data() + 4);
      const std::uint8_t depth = body[8];
      colourType = body[9];
      if (width == 0 || height == 0) return Refuse(L"an image of no pixels");
      if (width > kMaxImageSize || height > kMaxImageSize) return Refuse(L"more than 8192 pixels a side");
      if (!PngDepthAllowed(colourType, depth) || body[10] != 0 || body[11] != 0 || body[12] > 1)
        return Refuse(L"a header of no PNG kind");
      // A valid header of another depth, a palette, an unusual channel count or interlacing is
      // passed on as NotMine rather than refused.
      if (depth != 8 || colourType == 3 || PngChannels(colourType) == 0 || body[12] != 0) {
        mReason = L"a PNG kind left to DevIL";
        return Outcome::NotMine;
      }
      continue;
    }
    if (IsType(type, "IDAT")) {
      if (dataClosed) return Refuse(L"image data in more than one run");
      data.push_back(body);
      compressed += length;
      continue;
    }
    // Any chunk after the first IDAT closes the run, so a later IDAT is refused.
    if (!data.empty()) dataClosed = true;
    if (IsType(type, "IEND")) {
      ended = true;
    } else if (IsType(type, "tRNS") && (colourType == 0 || colourType == 2)) {
      mReason = L"a PNG kind left to DevIL";
      return Outcome::NotMine;
    } else if (IsType(type, "PLTE")) {
      if (colourType == 0 || colourType == 4) return Refuse(L"a palette in a grey image");
    } else if (IsType(type, "IHDR") || (critical && !IsType(type, "PLTE"))) {
      return Refuse(L"an unknown or repeated critical chunk");
    }
  }
  if (data.empty()) return Refuse(L"no image data");

  const std::uint32_t channels = PngChannels(colourType);
  const std::uint32_t rowBytes = width * channels;
  const std::uint64_t raw = (std::uint64_t{rowBytes} + 1) * height;
  // For example, 100 × 100 RGB needs 301 × 100 = 30100 raw bytes; 25 compressed bytes allow only
  // 25 × 1040 + 4096 = 30096, so the file is refused, while 26 bytes pass.
  if (raw > compressed * kMaxInflateRatio + kInflateSlack) return Refuse(L"less image data than the image needs");

  Inflater inflater;
  if (inflateInit(&inflater.stream) != Z_OK) return Refuse(L"zlib did not start");
  inflater.started = true;
  // Two rows, each with its filter byte in front. Both start as zeros, so the first row is
  // unfiltered against a zero row above. current[-1] is the row's filter byte.
  std::vector<std::uint8_t> rows(2 * (std::size_t{rowBytes} + 1), 0);
  std::uint8_t* previous = rows.data() + 1;
  std::uint8_t* current = rows.data() + rowBytes + 2;
  mPixels.resize(std::size_t{width} * height * 4);
  std::size_t next = 0;
  for (std::uint32_t y = 0; y < height; ++y) {
    // Each row inflates exactly its filter byte and its data, writing over the row that is no
    // longer needed.
    inflater.stream.next_out = current - 1;
    inflater.stream.avail_out = rowBytes + 1;
    while (inflater.stream.avail_out > 0) {
      // When zlib has used up its input, the next IDAT span is given to it; running out of spans
      // before the row is full refuses the file.
      if (inflater.stream.avail_in == 0) {
        if (next == data.size()) return Refuse(L"the image data ends early");
        // zlib does not write through next_in.
        inflater.stream.next_in = const_cast<Bytef*>(data[next].data());
        inflater.stream.avail_in = static_cast<uInt>(data[next].size());
        ++next;
        continue;
      }
      const int result = inflate(&inflater.stream, Z_NO_FLUSH);
      // The zlib stream ending before the last row is full means the header promised more rows
      // than the data holds.
      if (result == Z_STREAM_END && inflater.stream.avail_out > 0) return Refuse(L"the image data ends early");
      if (result != Z_OK && result != Z_STREAM_END) return Refuse(L"broken compressed data");
    }
    std::uint8_t* out = mPixels.data() + std::size_t{y} * width * 4;
    bool known = false;
    switch (channels) {
      case 1: known = DecodeRow<1>(current[-1], current, previous, width, out); break;
      case 2: known = DecodeRow<2>(current[-1], current, previous, width, out); break;
      case 3: known = DecodeRow<3>(current[-1], current, previous, width, out); break;
      default: known = DecodeRow<4>(current[-1], current, previous, width, out); break;
    }
    if (!known) return Refuse(L"a row of an unknown filter");
    // The row just decoded becomes the one above, and the old one's space takes the next row.
    std::swap(previous, current);
  }
  // The rows must be all the data holds: more means the header and the data disagree.
  std::uint8_t extra = 0;
  // One byte of room is enough: if inflate fills it, the stream held data past the last row.
  inflater.stream.next_out = &extra;
  inflater.stream.avail_out = 1;
  for (;;) {
    const int result = inflate(&inflater.stream, Z_NO_FLUSH);
    if (inflater.stream.avail_out == 0) return Refuse(L"more image data than the image needs");
    if (result == Z_STREAM_END) break;
    // Z_BUF_ERROR only means no progress without input, so more IDAT is fed; the stream must reach
    // its end.
    if (result != Z_OK && result != Z_BUF_ERROR) return Refuse(L"broken compressed data");
    if (inflater.stream.avail_in > 0) continue;
    if (next == data.size()) return Refuse(L"the image data ends early");
    inflater.stream.next_in = const_cast<Bytef*>(data[next].data());
    inflater.stream.avail_in = static_cast<uInt>(data[next].size());
    ++next;
  }
  // The size and format are set only on success, so a refused object reports no size.
  mWidth = width;
  mHeight = height;
  mBytesPerPixel = 4;
  mKind = KindArgb;
  mMipLevels = 1;
  return Outcome::Decoded;
}

QSResultEnum ImageDataPng::Load(base::Stream& stream, const std::wstring& extension) {
  // The whole file is read into memory; a short read fails before Decode runs.
  std::vector<std::uint8_t> bytes(stream.GetSize());
  if (stream.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size())) != bytes.size()) {
    QS_LOG(L"image file ends before its size\n");
    return QS_FAIL;
  }
  // NotMine also fails here; its reason is logged along with Refused ones.
  if (Decode(bytes) == Outcome::Decoded) return QS_OK;
  QS_LOG(L"the %s file is not decoded: %s\n") << extension << mReason;
  return QS_FAIL;
}

QSResultEnum ImageDataPng::CopyToSurface(std::uint32_t pitch, std::uint8_t* destination, std::uint8_t* alphaMask) {
  // Also fails on a second call, because the pixels are freed after the first copy.
  if (mPixels.empty() || pitch < mWidth * 4) return QS_FAIL;
  const std::size_t row = std::size_t{mWidth} * 4;
  // The mask has one bit per pixel in row-major order, least significant bit first. For example, x
  // = 3, y = 1 at width 10 is bit 13: byte 1, bit 5. Bits are only set, never cleared.
  std::uint64_t bit = 0;
  for (std::uint32_t y = 0; y < mHeight; ++y) {
    const std::uint8_t* in = mPixels.data() + y * row;
    std::memcpy(destination + std::size_t{y} * pitch, in, row);
    for (std::uint32_t x = 0; x < mWidth; ++x, ++bit) {
      // A pixel counts as present when its alpha is above 9.
      alphaMask[bit >> 3] |= static_cast<std::uint8_t>((in[x * 4 + 3] > 9) << (bit & 7));
    }
  }
  // The decoded copy is no longer needed once it is on the surface.
  mPixels.clear();
  mPixels.shrink_to_fit();
  return QS_OK;
}

}  // namespace render
