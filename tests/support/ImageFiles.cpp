/*
 * Builds image files in memory, as byte strings, so tests can feed them to readers. The formats
 * are PNG, BMP, TGA, JPEG, GIF and DDS, built from u32 ARGB pixels or from index and payload data
 * the caller supplies. Small helpers append integers byte by byte: big-endian for PNG,
 * little-endian for the rest. PNG files are built from PngChunk and Deflate, and both JPEG
 * builders share one libjpeg encoder that pulls RGB rows one at a time from a callback. Header
 * fields are written in file order, then the pixel data, and nothing checks sizes against the
 * pixel count. DdsFile instead zero-fills a fixed-size header and overwrites fields at named
 * offsets.
 */
#include "tests/support/ImageFiles.h"

#include <algorithm>
#include <cstdio>  // before jpeglib.h, which uses FILE
#include <cstdlib>
#include <functional>

#include <jpeglib.h>
#include <zlib.h>

namespace test {

namespace {

// Appends the four bytes of `value`, most significant first: 0x01020304 gives 01 02 03 04.
void PutBigEndian(std::string& bytes, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>(value >> shift));
}

// Appends the low `size` bytes of `value`, least significant first, and drops any higher bytes:
// 0x12345 with size 2 gives 45 23.
void PutLittle(std::string& bytes, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
}

}  // namespace

std::string Deflate(const std::string& raw) {
  // compressBound is the worst-case output size, so a single compress2 call always has room;
  // compress2 then sets `size` to the bytes it wrote, and the resize below trims to that.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(size, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
            static_cast<uLong>(raw.size()), 6);
  packed.resize(size);
  return packed;
}

// The CRC covers the type and the data but not the length, which is why type and data are joined
// into `body` first.
std::string PngChunk(std::string_view type, const std::string& data) {
  std::string chunk;
  PutBigEndian(chunk, static_cast<std::uint32_t>(data.size()));
  const std::string body = std::string(type) + data;
  chunk += body;
  PutBigEndian(chunk, static_cast<std::uint32_t>(
                          crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
  return chunk;
}

// Each row is a filter byte 0 followed by the pixels as R, G, B, A. The shifts 16, 8, 0, 24
// reorder ARGB, so 0x80FF0000 becomes FF 00 00 80. `pixels` must hold width * height entries.
std::string PngFile(const std::vector<std::uint32_t>& pixels, std::uint32_t width, std::uint32_t height) {
  std::string raw;
  // Each row takes four bytes a pixel plus its leading filter byte.
  raw.reserve((std::size_t{width} * 4 + 1) * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint32_t p = pixels[std::size_t{y} * width + x];
      for (int shift : {16, 8, 0, 24}) raw.push_back(static_cast<char>(p >> shift));
    }
  }
  std::string header;
  PutBigEndian(header, width);
  PutBigEndian(header, height);
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA, no interlace
  return "\x89PNG\r\n\x1A\n" + PngChunk("IHDR", header) + PngChunk("IDAT", Deflate(raw)) + PngChunk("IEND", {});
}

std::string BmpFile(const std::vector<std::uint32_t>& pixels, std::uint32_t width, std::uint32_t height,
                    bool bottomUp) {
  // Four bytes a pixel is already a multiple of 4, so the rows need no padding.
  const std::uint32_t imageBytes = width * height * 4;
  std::string bmp = "BM";
  // File size: the 14-byte file header and the 40-byte info header come before the pixels. A 2 x 2
  // image gives 54 + 16 = 70.
  PutLittle(bmp, 14 + 40 + imageBytes, 4);
  PutLittle(bmp, 0, 4);
  PutLittle(bmp, 14 + 40, 4);
  PutLittle(bmp, 40, 4);  // BITMAPINFOHEADER
  PutLittle(bmp, width, 4);
  // A negative height marks top-down rows, written as its two's complement: height 3 becomes
  // 0xFFFFFFFD.
  PutLittle(bmp, bottomUp ? height : static_cast<std::uint32_t>(-static_cast<std::int32_t>(height)), 4);
  PutLittle(bmp, 1, 2);
  PutLittle(bmp, 32, 2);
  PutLittle(bmp, 0, 4);  // uncompressed
  PutLittle(bmp, imageBytes, 4);
  PutLittle(bmp, 2835, 4);
  PutLittle(bmp, 2835, 4);
  PutLittle(bmp, 0, 4);
  PutLittle(bmp, 0, 4);
  for (std::uint32_t row = 0; row < height; ++row) {
    // Bottom-up writes the last source row first: with height 3, row 0 takes y = 2.
    const std::uint32_t y = bottomUp ? height - 1 - row : row;
    // A little-endian ARGB pixel lands as the bytes B, G, R, A.
    for (std::uint32_t x = 0; x < width; ++x) PutLittle(bmp, pixels[std::size_t{y} * width + x], 4);
  }
  return bmp;
}

std::string TgaFile(const std::vector<std::uint32_t>& pixels, std::uint32_t width, std::uint32_t height,
                    bool bottomUp) {
  std::string tga = {0, 0, 2, 0, 0, 0, 0, 0};  // uncompressed true colour, no colour map
  // The x and y origin are both 0.
  PutLittle(tga, 0, 2);
  PutLittle(tga, 0, 2);
  PutLittle(tga, width, 2);
  PutLittle(tga, height, 2);
  tga.push_back(32);
  // The low four bits give 8 alpha bits, and 0x20 puts the origin at the top. Top-down therefore
  // writes 0x28 and bottom-up writes 0x08.
  tga.push_back(static_cast<char>(8 | (bottomUp ? 0 : 0x20)));
  for (std::uint32_t row = 0; row < height; ++row) {
    const std::uint32_t y = bottomUp ? height - 1 - row : row;
    for (std::uint32_t x = 0; x < width; ++x) PutLittle(tga, pixels[std::size_t{y} * width + x], 4);
  }
  return tga;
}

std::string IndexedBmpFile(std::uint32_t width, std::uint32_t height, const std::vector<std::uint32_t>& palette,
                           const std::string& pixelData, int compression) {
  // Pixel data starts after both headers and the colour table of four bytes an entry: 16 colours
  // give 54 + 64 = 118.
  const auto tableEnd = static_cast<std::uint32_t>(14 + 40 + palette.size() * 4);
  std::string bmp = "BM";
  PutLittle(bmp, tableEnd + static_cast<std::uint32_t>(pixelData.size()), 4);
  PutLittle(bmp, 0, 4);
  PutLittle(bmp, tableEnd, 4);
  PutLittle(bmp, 40, 4);  // BITMAPINFOHEADER
  PutLittle(bmp, width, 4);
  // The height is always positive, so `pixelData` is read as bottom-up rows.
  PutLittle(bmp, height, 4);
  PutLittle(bmp, 1, 2);
  // Compression 2 uses 4 bits a pixel; every other value uses 8.
  PutLittle(bmp, compression == 2 ? 4 : 8, 2);
  PutLittle(bmp, static_cast<std::uint32_t>(compression), 4);
  PutLittle(bmp, static_cast<std::uint32_t>(pixelData.size()), 4);
  PutLittle(bmp, 2835, 4);
  PutLittle(bmp, 2835, 4);
  PutLittle(bmp, static_cast<std::uint32_t>(palette.size()), 4);
  PutLittle(bmp, 0, 4);
  // Masking off alpha makes each entry B, G, R, 0.
  for (std::uint32_t colour : palette) PutLittle(bmp, colour & 0xFFFFFF, 4);
  return bmp + pixelData;
}

std::string MappedTgaFile(std::uint32_t width, std::uint32_t height, const std::vector<std::uint32_t>& palette,
                          const std::string& pixelData, bool runLength, int first, int mapBits) {
  // The second byte marks a colour map as present. The type is 9 with run-length packets, or 1
  // without.
  std::string tga = {0, 1, static_cast<char>(runLength ? 9 : 1)};
  // Index of the first map entry, then the map length.
  PutLittle(tga, static_cast<std::uint32_t>(first), 2);
  PutLittle(tga, static_cast<std::uint32_t>(palette.size()), 2);
  tga.push_back(static_cast<char>(mapBits));
  PutLittle(tga, 0, 4);  // origin
  PutLittle(tga, width, 2);
  PutLittle(tga, height, 2);
  tga.push_back(8);
  tga.push_back(0x20);  // top-down
  for (std::uint32_t colour : palette) {
    if (mapBits >= 24) {
      // 24- or 32-bit entries are the low three or four bytes of the colour, as B, G, R and then
      // A.
      PutLittle(tga, colour, mapBits / 8);
    } else {  // A1R5G5B5
      // Keeps the top five bits of each channel: red bits 23..19 move to 14..10, green bits 15..11
      // to 9..5, and blue bits 7..3 to 4..0. Opaque red 0xFFFF0000 gives 0x7C00, plus 0x8000 at 16
      // bits because the top alpha bit is set; 15-bit entries never get that bit.
      const std::uint32_t packed = (colour >> 9 & 0x7C00) | (colour >> 6 & 0x3E0) | (colour >> 3 & 0x1F) |
                                   (mapBits == 16 && colour >> 31 ? 0x8000 : 0);
      PutLittle(tga, packed, 2);
    }
  }
  return tga + pixelData;
}

std::string PalettePngFile(std::uint32_t width, std::uint32_t height, const std::vector<std::uint32_t>& palette,
                           const std::string& indices) {
  std::string raw;
  // Each row is a 0 filter byte followed by `width` indices, taken from `indices` in top-down
  // order.
  for (std::uint32_t y = 0; y < height; ++y) raw += '\0' + indices.substr(std::size_t{y} * width, width);
  std::string header;
  PutBigEndian(header, width);
  PutBigEndian(header, height);
  header += std::string("\x08\x03\x00\x00\x00", 5);  // 8-bit colour indices, no interlace
  std::string colours, alphas;
  // PLTE takes each entry's R, G, B; tRNS takes each entry's alpha, in the same entry order.
  for (std::uint32_t colour : palette) {
    for (int shift : {16, 8, 0}) colours.push_back(static_cast<char>(colour >> shift));
    alphas.push_back(static_cast<char>(colour >> 24));
  }
  // tRNS is written only when some alpha differs from 0xFF. The chunk order below keeps it after
  // PLTE and before IDAT.
  const bool translucent = std::any_of(palette.begin(), palette.end(), [](std::uint32_t c) { return c >> 24 != 0xFF; });
  return "\x89PNG\r\n\x1A\n" + PngChunk("IHDR", header) + PngChunk("PLTE", colours) +
         (translucent ? PngChunk("tRNS", alphas) : std::string()) + PngChunk("IDAT", Deflate(raw)) + PngChunk("IEND", {});
}

namespace {

// A JPEG of `height` rows of RGB bytes, each given by `rowOf`.
std::string EncodeJpeg(std::uint32_t width, std::uint32_t height, bool progressive, int quality, bool fullChroma,
                       const std::function<const unsigned char*(std::uint32_t y)>& rowOf) {
  // The error manager must be set before jpeg_create_compress. The image fields and in_color_space
  // must be set before jpeg_set_defaults, which reads them. Quality, sampling and progression
  // override the defaults, so they come after it.
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates `buffer` and sets `size` when compression finishes; the buffer is copied and
  // then freed with free below.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  // TRUE limits the quantisation tables to baseline-compatible values.
  jpeg_set_quality(&info, quality, TRUE);
  // Setting the first component's sampling factors to 1, to match the others, gives 4:4:4 colour
  // instead of 4:2:0.
  if (fullChroma) info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = 1;
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  // Writes one scanline a call. `rowOf` receives the row number next_scanline, and its returned
  // pointer need only stay valid until the write returns.
  while (info.next_scanline < height) {
    JSAMPROW rows[] = {const_cast<unsigned char*>(rowOf(info.next_scanline))};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string jpeg(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return jpeg;
}

// Writes R, G and B from bits 23..16, 15..8 and 7..0, dropping alpha: 0xFF102030 gives 10 20 30.
void PutRgb(std::uint32_t pixel, unsigned char* rgb) {
  for (int c = 0; c < 3; ++c) rgb[c] = static_cast<unsigned char>(pixel >> (16 - 8 * c));
}

}  // namespace

std::string JpegFile(std::span<const std::uint32_t> pixels, std::uint32_t width, std::uint32_t height,
                     bool progressive, int quality) {
  // One row buffer is reused: the callback refills it for row y on each call. This works because
  // EncodeJpeg consumes each row before asking for the next.
  std::vector<unsigned char> row(std::size_t{width} * 3);
  return EncodeJpeg(width, height, progressive, quality, false, [&](std::uint32_t y) {
    for (std::uint32_t x = 0; x < width; ++x) PutRgb(pixels[std::size_t{y} * width + x], &row[std::size_t{x} * 3]);
    return row.data();
  });
}

std::string SolidJpegFile(std::uint32_t colour, std::uint32_t width, std::uint32_t height, bool progressive,
                          bool fullChroma) {
  std::vector<unsigned char> row(std::size_t{width} * 3);
  // The row is filled once and returned for every y, so memory stays one row whatever the height.
  for (std::uint32_t x = 0; x < width; ++x) PutRgb(colour, &row[std::size_t{x} * 3]);
  return EncodeJpeg(width, height, progressive, 95, fullChroma, [&](std::uint32_t) { return row.data(); });
}

std::string GifFile(const std::vector<std::uint8_t>& indices, std::uint32_t width, std::uint32_t height,
                    const std::vector<std::uint32_t>& palette) {
  // Smallest n of at least 1 with 2^n colours covering the palette: 5 colours give 3 (8 entries),
  // and 1 or 2 colours give 1.
  int tableBits = 1;
  while ((1u << tableBits) < palette.size()) ++tableBits;
  std::string gif = "GIF89a";
  PutLittle(gif, width, 2);
  PutLittle(gif, height, 2);
  // The table size field holds tableBits - 1.
  gif.push_back(static_cast<char>(0x80 | (tableBits - 1)));  // global table of 2^tableBits colours
  // Background colour index 0, then pixel aspect 0.
  gif.push_back(0);
  gif.push_back(0);
  for (std::size_t i = 0; i < (std::size_t{1} << tableBits); ++i) {
    // Entries past the palette are padded with black.
    const std::uint32_t colour = i < palette.size() ? palette[i] : 0;
    for (int shift : {16, 8, 0}) gif.push_back(static_cast<char>(colour >> shift));
  }
  // Image descriptor: position 0, 0, the full size, then a flags byte of 0 for no local table and
  // no interlace.
  gif.push_back(0x2C);
  PutLittle(gif, 0, 2);
  PutLittle(gif, 0, 2);
  PutLittle(gif, width, 2);
  PutLittle(gif, height, 2);
  gif.push_back(0);
  // LZW minimum code size, at least 2: a 2-colour palette still gets 2, so clear is 4 and end is
  // 5.
  const int minimum = std::max(2, tableBits);
  gif.push_back(static_cast<char>(minimum));
  // Every pixel a literal code. The decoder adds a table entry for each code after the first
  // that follows a clear code and widens the codes as the table fills; a clear code before
  // the table is full starts over.
  const std::uint32_t clear = 1u << minimum;
  // Codes start one bit wider than the minimum; the first free table code follows the clear and
  // end codes.
  std::uint32_t codeBits = static_cast<std::uint32_t>(minimum) + 1, next = clear + 2;
  bool first = true;
  std::string packed;
  std::uint32_t bits = 0, count = 0;
  // Adds each code at bit offset `count`, least significant bit first, and emits whole bytes. With
  // 3-bit codes, 4 then 1 give bits = 4 | 1 << 3 = 12 and count 6, so no byte is out yet.
  auto put = [&](std::uint32_t code) {
    bits |= code << count;
    count += codeBits;
    for (; count >= 8; count -= 8, bits >>= 8) packed.push_back(static_cast<char>(bits));
  };
  put(clear);
  for (std::uint8_t index : indices) {
    put(index);
    // Tracks the decoder's table. The code just after a clear adds no entry; once `next` reaches
    // 2^codeBits the width grows, up to 12 bits.
    if (!first && ++next >= (1u << codeBits) && codeBits < 12) ++codeBits;
    first = false;
    // Stopping at 4094 keeps `next` below the 4096 entries that 12-bit codes can address.
    if (next >= 4094) {
      put(clear);
      codeBits = static_cast<std::uint32_t>(minimum) + 1;
      next = clear + 2;
      first = true;
    }
  }
  // The end-of-information code is clear + 1.
  put(clear + 1);
  if (count > 0) packed.push_back(static_cast<char>(bits));
  // Data goes in sub-blocks of at most 255 bytes, each led by its length: 600 bytes go as 255, 255
  // and 90.
  for (std::size_t at = 0; at < packed.size(); at += 255) {
    const std::string block = packed.substr(at, 255);
    gif.push_back(static_cast<char>(block.size()));
    gif += block;
  }
  // A zero-length block ends the image data; 0x3B ends the file.
  gif.push_back(0);
  gif.push_back(0x3B);
  return gif;
}

// Overwrites four bytes little-endian at `at`. Unlike PutLittle it appends nothing, so `bytes`
// must already reach at + 4.
void PutU32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

std::string DdsFile(std::uint32_t width, std::uint32_t height, std::string_view fourCc, const std::string& payload) {
  std::string dds = "DDS ";
  // The whole header is zero-filled first, so any field not written below stays 0.
  dds.resize(kDdsPayloadAt, '\0');
  PutU32(dds, kDdsHeaderSizeAt, 124);
  PutU32(dds, 8, 0x1007);  // caps, height, width, pixel format
  PutU32(dds, kDdsHeightAt, height);
  PutU32(dds, kDdsWidthAt, width);
  PutU32(dds, kDdsMipCountAt, 1);
  PutU32(dds, kDdsPixelFormatSizeAt, 32);
  // An empty code selects uncompressed 32-bit pixels described by masks.
  if (fourCc.empty()) {
    PutU32(dds, kDdsFlagsAt, 0x41);  // RGB with alpha
    PutU32(dds, kDdsBitCountAt, 32);
    PutU32(dds, kDdsMasksAt, 0x00FF0000);
    PutU32(dds, kDdsMasksAt + 4, 0x0000FF00);
    PutU32(dds, kDdsMasksAt + 8, 0x000000FF);
    PutU32(dds, kDdsMasksAt + 12, 0xFF000000);
  } else {
    PutU32(dds, kDdsFlagsAt, 0x4);
    // Copies at most four characters; a shorter code leaves the remaining bytes 0.
    for (std::size_t i = 0; i < 4 && i < fourCc.size(); ++i) dds[kDdsFourCcAt + i] = fourCc[i];
  }
  PutU32(dds, 108, 0x1000);  // texture caps
  return dds + payload;
}

// Each pixel becomes the bytes B, G, R, A.
std::string ArgbBytes(const std::vector<std::uint32_t>& pixels) {
  std::string bytes;
  bytes.reserve(pixels.size() * 4);
  for (std::uint32_t p : pixels) PutLittle(bytes, p, 4);
  return bytes;
}

}  // namespace test
