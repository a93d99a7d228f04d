/*
 * Turns the channel data of a layered document into 32-bit ARGB pixels, and supplies the colour,
 * blend-mode and string helpers its readers share. DecodePlane expands one channel into a
 * caller-supplied plane of rows × rowBytes bytes. The channel may be raw, PackBits, zlib, or zlib
 * with horizontal prediction. MergedPlaneSet builds a PlaneSet saying which plane holds which
 * colour and alpha. ComposePixels then picks a per-mode composer that writes width × height pixels
 * in row order. For 16-bit data the composers read only the high, first byte of each big-endian
 * sample.
 */
#include "Core/File/Psd/PsdDecode.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "Core/File/Psd/PsdReader.h"

namespace psd {
namespace {

// deflate's best case is about 1032:1; the slack covers the stream's header and a
// final block that holds a tiny plane.
constexpr std::uint64_t kZipExpansion = 1032;
constexpr std::uint64_t kZipSlack = 1024;
// PackBits writes at most 128 bytes for every two it reads.
constexpr std::uint64_t kPackBitsExpansion = 64;

// Truncates rather than rounds: 254.9 gives 254, and 255 or more gives 255.
std::uint8_t ClampByte(double v) {
  if (!(v > 0)) return 0;  // also NaN
  if (v >= 255) return 255;
  return static_cast<std::uint8_t>(v);
}

std::uint32_t Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return 0xFF000000u | static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 | b;
}

// Row y of a plane; absent planes are one shared row read again for every row.
struct Rows {
  const std::uint8_t* base;
  std::size_t stride;
  // With stride 0 every y returns base, which is how one constant row stands in for a whole plane.
  const std::uint8_t* operator[](std::uint32_t y) const { return base + static_cast<std::size_t>(y) * stride; }
};

// Reads absent planes as a constant row (0 for colours, 255 for alpha) without a branch per
// pixel. Owns the constant rows for the duration of one composition.
class PlaneRows {
 public:
  // Holds a reference to the PlaneSet, so the set must outlive this object and the Rows it
  // returns.
  PlaneRows(const PlaneSet& planes, std::size_t rowBytes) : mRowBytes(rowBytes), mPlanes(planes) {}
  Rows Color(int i) { return mPlanes.color[i] ? Rows{mPlanes.color[i], mRowBytes} : Constant(mZero, 0); }
  Rows Alpha() { return mPlanes.alpha ? Rows{mPlanes.alpha, mRowBytes} : Constant(mOpaque, 0xFF); }
  bool HasAlpha() const { return mPlanes.alpha != nullptr; }

 private:
  // Allocated on first use with mRowBytes bytes, so a 16-bit composer reading index x × 2 stays
  // inside it.
  Rows Constant(std::vector<std::uint8_t>& row, std::uint8_t value) {
    if (row.empty()) row.assign(mRowBytes, value);
    return Rows{row.data(), 0};
  }
  std::size_t mRowBytes;
  const PlaneSet& mPlanes;
  std::vector<std::uint8_t> mZero, mOpaque;
};

// (65535 − (255 − k) × ink − 256 × k) >> 8, with inks as stored (255 = no ink).
inline std::uint32_t InkToChannel(std::uint32_t ink, std::uint32_t k) {
  // For inputs in 0..255 the subtracted part is at most 65280, so the result never wraps. For
  // example, ink 0 with k 0 gives 255, ink 255 with k 0 gives 510 >> 8 = 1, and k 255 gives 0 for
  // any ink.
  return (65535u - (255u - k) * ink - 256u * k) >> 8;
}

template <int Step>
void ComposeGray(PlaneRows& in, std::uint32_t width, std::uint32_t height, std::uint32_t* out) {
  // Multiplying the grey byte by 0x010101 copies it into red, green and blue, so 0x80 becomes
  // 0x808080.
  const Rows gray = in.Color(0), alpha = in.Alpha();
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* g = gray[y];
    const std::uint8_t* a = alpha[y];
    for (std::uint32_t x = 0; x < width; ++x)
      *out++ = static_cast<std::uint32_t>(a[x * Step]) << 24 | g[x * Step] * 0x010101u;
  }
}

template <int Step>
void ComposeRgb(PlaneRows& in, std::uint32_t width, std::uint32_t height, std::uint32_t* out) {
  const Rows red = in.Color(0), green = in.Color(1), blue = in.Color(2), alpha = in.Alpha();
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* r = red[y];
    const std::uint8_t* g = green[y];
    const std::uint8_t* b = blue[y];
    const std::uint8_t* a = alpha[y];
    // out advances one pixel per x, so the output has no row padding even when planes.rowBytes is
    // wider than a row.
    for (std::uint32_t x = 0; x < width; ++x)
      *out++ = static_cast<std::uint32_t>(a[x * Step]) << 24 | static_cast<std::uint32_t>(r[x * Step]) << 16 |
               static_cast<std::uint32_t>(g[x * Step]) << 8 | b[x * Step];
  }
}

template <int Step>
void ComposeCmyk(PlaneRows& in, std::uint32_t width, std::uint32_t height, std::uint32_t* out) {
  const Rows cyan = in.Color(0), magenta = in.Color(1), yellow = in.Color(2), black = in.Color(3), alpha = in.Alpha();
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* c = cyan[y];
    const std::uint8_t* m = magenta[y];
    const std::uint8_t* ye = yellow[y];
    const std::uint8_t* k = black[y];
    const std::uint8_t* a = alpha[y];
    for (std::uint32_t x = 0; x < width; ++x) {
      // Stored planes hold 255 for no ink and are flipped before InkToChannel; stored cyan 255
      // with stored black 255 gives red 255.
      const std::uint32_t inkK = 255u - k[x * Step];
      *out++ = static_cast<std::uint32_t>(a[x * Step]) << 24 | InkToChannel(255u - c[x * Step], inkK) << 16 |
               InkToChannel(255u - m[x * Step], inkK) << 8 | InkToChannel(255u - ye[x * Step], inkK);
    }
  }
}

void ComposeMultichannel(PlaneRows& in, std::uint32_t width, std::uint32_t height, std::uint32_t* out) {
  const Rows cyan = in.Color(0), magenta = in.Color(1), yellow = in.Color(2);
  // The fourth plane arrives in the alpha slot, as MergedPlaneSet puts it, and is read as black
  // ink. Without it, black is zero and every pixel is opaque. Only 8-bit data reaches here, so x
  // indexes directly.
  const bool hasBlack = in.HasAlpha();
  const Rows black = in.Alpha();
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* c = cyan[y];
    const std::uint8_t* m = magenta[y];
    const std::uint8_t* ye = yellow[y];
    const std::uint8_t* k = black[y];
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint32_t inkK = hasBlack ? 255u - k[x] : 0u;
      *out++ = 0xFF000000u | InkToChannel(255u - c[x], inkK) << 16 | InkToChannel(255u - m[x], inkK) << 8 |
               InkToChannel(255u - ye[x], inkK);
    }
  }
}

template <int Step>
void ComposeLab(PlaneRows& in, std::uint32_t width, std::uint32_t height, std::uint32_t* out) {
  const Rows lightness = in.Color(0), aPlane = in.Color(1), bPlane = in.Color(2), alpha = in.Alpha();
  // The conversion is costly and neighbours often repeat: remember the last one.
  std::uint32_t lastKey = 0xFFFFFFFFu, lastColor = 0;
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* l = lightness[y];
    const std::uint8_t* ca = aPlane[y];
    const std::uint8_t* cb = bPlane[y];
    const std::uint8_t* a = alpha[y];
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint32_t key = static_cast<std::uint32_t>(l[x * Step]) << 16 |
                                static_cast<std::uint32_t>(ca[x * Step]) << 8 | cb[x * Step];
      if (key != lastKey) {
        lastKey = key;
        // Lightness 0..255 is scaled to 0..99, since (255 × 100) >> 8 = 99, and a and b are
        // centred on 128. LabToArgb's alpha is masked off so the plane's alpha can take its place.
        lastColor = LabToArgb((l[x * Step] * 100) >> 8, ca[x * Step] - 128.0, cb[x * Step] - 128.0) & 0x00FFFFFFu;
      }
      *out++ = static_cast<std::uint32_t>(a[x * Step]) << 24 | lastColor;
    }
  }
}

void ComposeIndexed(PlaneRows& in, std::uint32_t width, std::uint32_t height, const IndexedColors& indexed,
                    std::uint32_t* out) {
  // A full 256-entry table: indices past the palette or the transparent one map to 0x00FFFFFF.
  std::array<std::uint32_t, 256> table;
  // Bounded by the declared count, the palette's real size and 256. With count 16 and transparent
  // 3, entries 0–2 and 4–15 come from the palette and all others are transparent white; a negative
  // transparent index matches none.
  const std::uint32_t count = std::min<std::uint32_t>(
      {indexed.count, static_cast<std::uint32_t>(std::min<std::size_t>(indexed.palette.size(), 256)), 256u});
  for (std::uint32_t i = 0; i < 256; ++i)
    table[i] = i < count && static_cast<std::int32_t>(i) != indexed.transparent ? indexed.palette[i] : 0x00FFFFFFu;
  const Rows index = in.Color(0);
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* row = index[y];
    for (std::uint32_t x = 0; x < width; ++x) *out++ = table[row[x]];
  }
}

void ComposeBitmap(PlaneRows& in, std::uint32_t width, std::uint32_t height, std::uint32_t* out) {
  const Rows bits = in.Color(0);
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* row = bits[y];
    // Bits are read most significant first: x 0 tests 0x80 of byte 0 and x 9 tests 0x40 of byte 1.
    // A set bit is opaque black.
    for (std::uint32_t x = 0; x < width; ++x) *out++ = row[x >> 3] & (0x80u >> (x & 7)) ? 0xFF000000u : 0xFFFFFFFFu;
  }
}

double HueComponent(double m1, double m2, double angle) {
  // The angle is brought into 0..360 first, so −120 becomes 240 and returns m1.
  double a = std::fmod(angle, 360.0);
  if (a < 0) a += 360.0;
  if (a < 60) return m1 + (m2 - m1) * a / 60.0;
  if (a < 180) return m2;
  if (a < 240) return m1 + (m2 - m1) * (240.0 - a) / 60.0;
  return m1;
}

double LabPivot(double v) {
  const double cube = v * v * v;
  return cube > 0.008856 ? cube : (v - 16.0 / 116.0) / 7.787;
}

// Applies the sRGB encoding curve, then scales by 256 and truncates, so 1.0 gives 256 and is
// clamped to 255.
std::uint8_t LabChannel(double v) {
  v = v > 0.0031308 ? 1.055 * std::pow(v, 1.0 / 2.4) - 0.055 : 12.92 * v;
  return ClampByte(std::trunc(v * 256.0));
}

struct BlendEntry {
  std::uint32_t key;
  std::string_view descriptorName;
};

// A mode's number is its index here, and both lookups below return it, so reordering entries
// changes every result. Entries with an empty name cannot be found by name.
constexpr std::array<BlendEntry, 24> kBlendModes = {{
    {Key("norm"), ""},           {Key("diss"), "Dslv"},        {Key("dark"), "Drkn"},
    {Key("mul "), "Mltp"},       {Key("idiv"), "CBrn"},        {Key("lbrn"), "linearBurn"},
    {Key("lite"), "Lghn"},       {Key("scrn"), "Scrn"},        {Key("div "), "CDdg"},
    {Key("lddg"), "linearDodge"}, {Key("over"), "Ovrl"},       {Key("sLit"), "SftL"},
    {Key("hLit"), "HrdL"},       {Key("vLit"), "vividLight"},  {Key("lLit"), "linearLight"},
    {Key("pLit"), "pinLight"},   {Key("hMix"), "hardMix"},     {Key("diff"), "Dfrn"},
    {Key("smud"), "Xclu"},       {Key("hue "), "H   "},        {Key("sat "), "Strt"},
    {Key("colr"), "Clr "},       {Key("lum "), "Lmns"},        {Key("pass"), ""},
}};

}  // namespace

// Depth 1 packs eight pixels per byte, rounding up, so width 10 gives 2 bytes. Other depths take
// depth / 8 bytes per pixel, so width 10 at depth 16 gives 20.
std::uint64_t RowBytes(std::uint32_t width, std::uint16_t depth) {
  if (depth == 1) return (static_cast<std::uint64_t>(width) + 7) / 8;
  return static_cast<std::uint64_t>(width) * (depth / 8);
}

// An upper bound on what dataBytes of compressed data can expand to. 100 bytes give 6400 for
// PackBits and 100 × 1032 + 1024 = 104224 for zlib. An unknown compression gives 0.
std::uint64_t MaxDecodedBytes(std::uint16_t compression, std::uint64_t dataBytes) {
  switch (compression) {
    case kRaw: return dataBytes;
    case kPackBits: return dataBytes * kPackBitsExpansion;
    case kZip:
    case kZipPredicted: return dataBytes * kZipExpansion + kZipSlack;
    default: return 0;
  }
}

// A header below 128 starts a literal run of header + 1 bytes, and one above 128 repeats the next
// byte 257 − header times; 128 is skipped. A literal run is cut at the row's end, but the input
// still moves past all of it. Example: 02 a b c FE d gives a b c d d d. Returns the bytes written.
std::size_t UnpackBitsRow(std::span<const std::uint8_t> in, std::span<std::uint8_t> row) {
  std::size_t i = 0, o = 0;
  const std::size_t inSize = in.size(), rowSize = row.size();
  while (i < inSize && o < rowSize) {
    const unsigned header = in[i++];
    if (header < 128) {
      const std::size_t available = std::min<std::size_t>(header + 1, inSize - i);
      const std::size_t n = std::min(available, rowSize - o);
      std::memcpy(row.data() + o, in.data() + i, n);
      i += available;
      o += n;
    } else if (header > 128) {
      if (i >= inSize) break;
      const std::size_t n = std::min<std::size_t>(257 - header, rowSize - o);
      std::memset(row.data() + o, in[i++], n);
      o += n;
    }
  }
  return o;
}

int UnpackBitsPlane(ByteReader& counts, ByteReader& data, std::span<std::uint8_t> plane, std::uint32_t rows,
                    std::size_t rowBytes) {
  // The row counts, two bytes per row, and room for every row must be present before anything is
  // written.
  if (counts.Remaining() / 2 < rows || plane.size() < static_cast<std::uint64_t>(rows) * rowBytes) return kShortData;
  std::uint8_t* row = plane.data();
  for (std::uint32_t y = 0; y < rows; ++y, row += rowBytes) {
    const std::size_t count = counts.ReadU16();
    const std::span<const std::uint8_t> in = data.Bytes(count);
    // A truncated row, or one that expands to less than rowBytes, fails the whole plane.
    if (in.size() < count) return kShortData;
    if (UnpackBitsRow(in, {row, rowBytes}) < rowBytes) return kShortData;
  }
  return kOk;
}

// Feeds zlib in chunks of at most UINT_MAX because its counters are uInt. It stops at the stream's
// end, at an error, or once the target is full; input left over after that is ignored. Input that
// runs out first gives Z_BUF_ERROR and so kZlibError.
int InflateChannel(std::span<const std::uint8_t> source, std::span<std::uint8_t> target) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return kZlibError;
  std::size_t inDone = 0, outDone = 0;
  int result = Z_OK;
  while (outDone < target.size()) {
    const std::size_t inChunk = std::min<std::size_t>(source.size() - inDone, UINT_MAX);
    const std::size_t outChunk = std::min<std::size_t>(target.size() - outDone, UINT_MAX);
    stream.next_in = const_cast<Bytef*>(source.data() + inDone);
    stream.avail_in = static_cast<uInt>(inChunk);
    stream.next_out = target.data() + outDone;
    stream.avail_out = static_cast<uInt>(outChunk);
    result = inflate(&stream, Z_PARTIAL_FLUSH);
    inDone += inChunk - stream.avail_in;
    outDone += outChunk - stream.avail_out;
    if (result == Z_STREAM_END) break;
    if (result != Z_OK) break;  // Z_BUF_ERROR: the input ended before the stream did
  }
  inflateEnd(&stream);
  if (result != Z_OK && result != Z_STREAM_END) return kZlibError;
  // Planes are shared scratch: whatever the stream did not write must not show an older layer.
  if (outDone < target.size()) std::memset(target.data() + outDone, 0, target.size() - outDone);
  return kOk;
}

// Undoes horizontal differencing row by row by adding the previous decoded value, with wrapping;
// 16-bit samples are added as big-endian pairs. Example: the 8-bit row 10 5 250 becomes 10 15 9.
void UndoPrediction(std::span<std::uint8_t> plane, std::uint32_t rowWidth, std::uint16_t depth) {
  if (rowWidth < 2 || (depth != 8 && depth != 16)) return;
  const std::size_t rowBytes = static_cast<std::size_t>(rowWidth) * (depth / 8);
  const std::size_t rows = plane.size() / rowBytes;
  std::uint8_t* row = plane.data();
  for (std::size_t y = 0; y < rows; ++y, row += rowBytes) {
    if (depth == 8) {
      std::uint8_t previous = row[0];
      for (std::size_t x = 1; x < rowBytes; ++x) row[x] = previous = static_cast<std::uint8_t>(row[x] + previous);
    } else {
      unsigned previous = row[0] << 8 | row[1];
      for (std::size_t x = 2; x < rowBytes; x += 2) {
        previous = (previous + (row[x] << 8 | row[x + 1])) & 0xFFFFu;
        row[x] = static_cast<std::uint8_t>(previous >> 8);
        row[x + 1] = static_cast<std::uint8_t>(previous);
      }
    }
  }
}

int InflatePredicted(std::span<const std::uint8_t> source, std::span<std::uint8_t> target, std::uint32_t rowWidth,
                     std::uint16_t depth) {
  const int status = InflateChannel(source, target);
  if (status == kOk) UndoPrediction(target, rowWidth, depth);
  return status;
}

int DecodePlane(std::uint16_t compression, ByteReader& data, std::span<std::uint8_t> plane, std::uint32_t rows,
                std::size_t rowBytes, std::uint32_t rowWidth, std::uint16_t depth) {
  switch (compression) {
    case kRaw: {
      const std::span<const std::uint8_t> bytes = data.Bytes(plane.size());
      if (bytes.size() < plane.size()) return kShortData;
      if (!bytes.empty()) std::memcpy(plane.data(), bytes.data(), bytes.size());
      return kOk;
    }
    case kPackBits: {
      // The row counts come first and are split off, so data then starts at the first row's bytes.
      ByteReader counts = data.Sub(static_cast<std::size_t>(rows) * 2);
      return UnpackBitsPlane(counts, data, plane, rows, rowBytes);
    }
    // Zip planes take everything left in data, so the reader passed in must be bounded to this
    // channel.
    case kZip: return InflateChannel(data.Bytes(data.Remaining()), plane);
    case kZipPredicted: return InflatePredicted(data.Bytes(data.Remaining()), plane, rowWidth, depth);
    default: return kBadCompression;
  }
}

// 1 bit for bitmap, 8 for indexed and multichannel, 8 or 16 for the rest; ComposePixels zeroes the
// pixels for anything else.
bool CanCompose(std::uint16_t mode, std::uint16_t depth) {
  switch (mode) {
    case kBitmap: return depth == 1;
    case kIndexed:
    case kMultichannel: return depth == 8;
    case kGrayscale:
    case kDuotone:
    case kRgb:
    case kCmyk:
    case kLab: return depth == 8 || depth == 16;
    default: return false;
  }
}

void ComposePixels(std::uint16_t mode, std::uint16_t depth, const PlaneSet& planes, std::uint32_t width,
                   std::uint32_t height, const IndexedColors& indexed, std::span<std::uint32_t> pixels) {
  const std::uint64_t count = static_cast<std::uint64_t>(width) * height;
  // A buffer smaller than width × height is left untouched. An unsupported mode or depth, or
  // planes narrower than one row, gives all zeros, which is transparent black.
  if (pixels.size() < count) return;
  if (!CanCompose(mode, depth) || planes.rowBytes < RowBytes(width, depth)) {
    std::fill_n(pixels.begin(), count, 0u);
    return;
  }
  PlaneRows in(planes, planes.rowBytes);
  std::uint32_t* out = pixels.data();
  const bool wide = depth == 16;
  switch (mode) {
    case kBitmap: ComposeBitmap(in, width, height, out); break;
    case kGrayscale:
    case kDuotone: wide ? ComposeGray<2>(in, width, height, out) : ComposeGray<1>(in, width, height, out); break;
    case kIndexed: ComposeIndexed(in, width, height, indexed, out); break;
    case kRgb: wide ? ComposeRgb<2>(in, width, height, out) : ComposeRgb<1>(in, width, height, out); break;
    case kCmyk: wide ? ComposeCmyk<2>(in, width, height, out) : ComposeCmyk<1>(in, width, height, out); break;
    case kMultichannel: ComposeMultichannel(in, width, height, out); break;
    case kLab: wide ? ComposeLab<2>(in, width, height, out) : ComposeLab<1>(in, width, height, out); break;
  }
}

bool AlphaPlaneFirst(std::uint16_t mode, std::size_t colorPlanes) {
  return (mode == kGrayscale && colorPlanes == 2) || (mode == kRgb && colorPlanes == 4) ||
         (mode == kCmyk && colorPlanes == 5);
}

PlaneSet MergedPlaneSet(std::uint16_t mode, std::span<const std::uint8_t* const> planes, std::size_t rowBytes) {
  PlaneSet set;
  set.rowBytes = rowBytes;
  const std::size_t count = planes.size();
  std::size_t first = 0;
  if (mode == kMultichannel) {
    // Multichannel data keeps its fourth plane in the alpha slot; further planes are dropped.
    if (count >= 4) set.alpha = planes[3];
  } else if (AlphaPlaneFirst(mode, count)) {
    set.alpha = planes[0];
    first = 1;
  }
  // Colours fill set.color in order, and any beyond its size are ignored. RGB with 4 planes gives
  // alpha = planes[0] and colours planes[1..3]; RGB with 3 has no alpha and reads as opaque.
  const std::size_t colors = mode == kMultichannel ? std::min<std::size_t>(count, 3) : count - first;
  for (std::size_t i = 0; i < colors && i < set.color.size(); ++i) set.color[i] = planes[first + i];
  return set;
}

std::uint32_t HslToArgb(double h, double s, double l) {
  if (s == 0) {
    const std::uint8_t v = ClampByte(255.0 * l);
    return Rgb(v, v, v);
  }
  const double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s;
  const double m1 = 2 * l - m2;
  return Rgb(ClampByte(255.0 * HueComponent(m1, m2, h + 120)), ClampByte(255.0 * HueComponent(m1, m2, h)),
             ClampByte(255.0 * HueComponent(m1, m2, h - 120)));
}

std::uint32_t CmykToArgb(double c, double m, double y, double k) {
  // For example, cyan 0.5 with k 0 gives 127.5, which is truncated to 127.
  auto channel = [k](double ink) { return ClampByte(255.0 * (1.0 - (k + (1.0 - k) * ink))); };
  return Rgb(channel(c), channel(m), channel(y));
}

std::uint32_t LabToArgb(double l, double a, double b) {
  const double f = (l + 16.0) / 116.0;
  const double x = 95.047 * LabPivot(f + a / 500.0) / 100.0;
  const double y = 100.0 * LabPivot(f) / 100.0;
  const double z = 108.883 * LabPivot(f - b / 200.0) / 100.0;
  return Rgb(LabChannel(3.2406 * x - 1.5372 * y - 0.4986 * z), LabChannel(-0.9689 * x + 1.8758 * y + 0.0415 * z),
             LabChannel(0.0557 * x - 0.2040 * y + 1.0570 * z));
}

std::uint32_t ReadColor(ByteReader& reader) {
  const std::uint16_t space = reader.ReadU16();
  std::uint8_t c[4];
  // Each component is read as 16 bits and only its high byte is kept, so the reader always moves
  // ten bytes, whatever the space.
  for (std::uint8_t& component : c) component = static_cast<std::uint8_t>(reader.ReadU16() >> 8);
  switch (space) {
    case 0: return Rgb(c[0], c[1], c[2]);
    case 1: return HslToArgb(c[0], c[1] / 100.0, c[2] / 100.0);
    case 2: return CmykToArgb(c[0] / 100.0, c[1] / 100.0, c[2] / 100.0, c[3] / 100.0);
    case 7: return LabToArgb(c[0], c[1], c[2]);
    default: return 0x00FFFFFFu;
  }
}

std::int32_t BlendModeFromKey(std::uint32_t key) {
  for (std::size_t i = 0; i < kBlendModes.size(); ++i)
    if (kBlendModes[i].key == key) return static_cast<std::int32_t>(i);
  return 0;
}

std::int32_t ReadBlendMode(ByteReader& reader) {
  std::uint8_t b[4];
  if (reader.Read(b, 4) != 4) return 0;
  return BlendModeFromKey(static_cast<std::uint32_t>(b[0]) << 24 | static_cast<std::uint32_t>(b[1]) << 16 |
                          static_cast<std::uint32_t>(b[2]) << 8 | b[3]);
}

std::int32_t BlendModeFromDescriptorName(std::string_view name) {
  if (name.empty()) return 0;
  for (std::size_t i = 0; i < kBlendModes.size(); ++i)
    if (kBlendModes[i].descriptorName == name) return static_cast<std::int32_t>(i);
  return 0;
}

// The padding makes the length byte plus the text fill whole units of alignment. Length 5 with
// alignment 4 uses 6 bytes and skips 2; length 3 skips none.
std::string ReadPascalString(ByteReader& reader, std::size_t alignment) {
  const std::size_t length = reader.ReadU8();
  const std::span<const std::uint8_t> bytes = reader.Bytes(length);
  std::string text(bytes.begin(), bytes.end());
  if (alignment > 1) {
    const std::size_t used = 1 + length;
    reader.Skip((alignment - used % alignment) % alignment);
  }
  return text;
}

std::u16string ReadUnicodeString(ByteReader& reader) {
  const std::uint64_t count = reader.ReadU32();
  const std::uint64_t available = std::min<std::uint64_t>(count, reader.Remaining() / 2);
  std::u16string text;
  // Reserving only what the reader can supply keeps a huge declared count from allocating.
  text.reserve(available);
  for (std::uint64_t i = 0; i < available; ++i) text.push_back(static_cast<char16_t>(reader.ReadU16()));
  if (available < count) reader.Skip(reader.Remaining() + 1);  // marks the overrun
  return text;
}

}  // namespace psd
