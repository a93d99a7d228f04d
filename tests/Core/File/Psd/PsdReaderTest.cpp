/*
 * Exercises the PSD reader and its decode helpers by building documents in memory with the test
 * writer, optionally editing the document or patching the written bytes, and loading them through
 * psd::LoadImageFromMemory or psd::LoadImage. Table-driven cases pair each malformed input with
 * the one status it must produce, and check that a Context exists only when loading succeeds.
 * Other tests trace pixel composition across colour modes, depths, compressions and channel
 * orders, and cover group links, tagged blocks, masks, load modes, thumbnails and memory bounds.
 * The writer's PsdLayout offsets let a patch reach a section's length field after the file is
 * written. The PsdDecodeTest cases call the PackBits, colour and blend-key helpers directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Core/File/Psd/PsdDecode.h"
#include "Core/File/Psd/PsdReader.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/PsdWriter.h"
#include "tests/support/TempDir.h"

namespace {

using test::PsdBytes;
using test::PsdDocument;
using test::PsdLayer;

// Uses kLoadAll unless a test passes another mode. The context is an out-parameter: the truncation
// test shows it is left null after a failed load even when it held an earlier result.
int Load(const PsdBytes& bytes, std::unique_ptr<psd::Context>& context, int mode = psd::kLoadAll) {
  return psd::LoadImageFromMemory(bytes, context, mode);
}

// Eight ARGB values for the 4×2 back layer, in row order. Alpha ranges over 0xFF, 0x80, 0x00 and
// odd values, so a mistake in placing or decoding the alpha plane shows up in comparisons.
const std::vector<std::uint32_t> kPixels = {0xFF102030, 0x80405060, 0x00708090, 0xFFFFFFFF,
                                            0x01020304, 0xFEDCBA98, 0x7F7F7F7F, 0xFF000000};

// A 4×2 RGB document with a 4×2 layer and a 2×1 layer (moved to (1, 1)).
PsdDocument LayeredDocument(std::uint16_t compression = test::kPsdRle) {
  PsdDocument doc{.width = 4, .height = 2};
  // Both layers take the same compression, so one argument switches the whole layer section
  // between the codes the tests loop over (0 to 3).
  doc.layers.push_back(PsdLayer::Argb("back", 0, 0, 4, 2, kPixels, compression));
  doc.layers.push_back(PsdLayer::Argb("top", 1, 1, 2, 1, {{0xFFAABBCC, 0x11223344}}, compression));
  return doc;
}

// Each case starts from the same two-layer document. It applies an optional edit before writing
// and an optional byte patch after writing, then expects exactly one status.
TEST(PsdReaderTest, Statuses) {
  struct Case {
    const char* name;
    std::function<void(PsdDocument&)> edit;
    // A patch gets the writer's layout so it can address a section by offset instead of searching
    // the bytes.
    std::function<void(PsdBytes&, const test::PsdLayout&)> patch;
    int status;
  };
  // Returns a patch that keeps only the first length bytes. cut(0) gives an empty file, and
  // cut(10) stops inside the 26-byte PSD header.
  auto cut = [](std::size_t length) { return [length](PsdBytes& b, const test::PsdLayout&) { b = test::Truncated(b, length); }; };
  // Writes a 16-bit header field directly into the bytes, so depth and mode values reach the
  // reader even if the writer would not produce them.
  auto header = [](std::size_t offset, std::uint16_t value) {
    return [offset, value](PsdBytes& b, const test::PsdLayout&) { test::PatchU16(b, offset, value); };
  };
  // Gives the four bytes of a 32-bit value in the file's byte order; used to start a
  // section-divider payload by hand.
  auto bigEndian = [](std::uint32_t value) {
    PsdBytes bytes;
    test::PutU32(bytes, value);
    return bytes;
  };
  // Width and height of 30001 are one past the 30000 limit that the mask test below still accepts.
  // The second resource case patches l.resources + 4 + 8, which skips the section length and the
  // resource's signature, id and empty padded name to reach its data length, and sets it to 100.
  // The 1037 case holds only two bytes, so kShortData means the reader takes more than that from
  // it.
  const std::vector<Case> cases = {
      {"valid", nullptr, nullptr, psd::kOk},
      {"empty file", nullptr, cut(0), psd::kShortData},
      {"10 bytes", nullptr, cut(10), psd::kShortData},
      {"signature", [](PsdDocument& d) { d.signature = "8BPX"; }, nullptr, psd::kBadFileSignature},
      {"version 2", [](PsdDocument& d) { d.version = 2; }, nullptr, psd::kBadFileVersion},
      {"depth 32", nullptr, header(test::kPsdDepthOffset, 32), psd::kBadDepth},
      {"mode 5", nullptr, header(test::kPsdModeOffset, 5), psd::kBadColorMode},
      {"mode 6", nullptr, header(test::kPsdModeOffset, 6), psd::kBadColorMode},
      {"width 30001", [](PsdDocument& d) { d.width = 30001; }, nullptr, psd::kTooLarge},
      {"height 30001", [](PsdDocument& d) { d.height = 30001; }, nullptr, psd::kTooLarge},
      {"layer 30001 wide", [](PsdDocument& d) { d.layers[1].right = d.layers[1].left + 30001; }, nullptr,
       psd::kTooLarge},
      {"resource without 8BIM", [](PsdDocument& d) { d.resources.push_back({.id = 1024, .data = {0, 1}, .signature = "MeSa"}); },
       nullptr, psd::kBadResource},
      {"resource longer than its section",
       [](PsdDocument& d) { d.resources.push_back(test::U16Resource(1024, 1)); },
       [](PsdBytes& b, const test::PsdLayout& l) { test::PatchU32(b, l.resources + 4 + 8, 100); }, psd::kShortData},
      {"resource over-read", [](PsdDocument& d) { d.resources.push_back({.id = 1037, .data = {0, 30}}); }, nullptr,
       psd::kShortData},
      {"record without 8BIM", [](PsdDocument& d) { d.layers[1].recordSignature = "8BIX"; }, nullptr,
       psd::kBadBlendSignature},
      {"tagged block without 8BIM",
       [](PsdDocument& d) { d.layers[0].blocks.push_back({.key = "lyid", .data = {0, 0, 0, 1}, .signature = "8BIX"}); },
       nullptr, psd::kBadTaggedBlock},
      {"section divider without 8BIM",
       [bigEndian](PsdDocument& d) {
         // The divider payload starts with its 32-bit type. "XXXX" sits where the divider's own
         // signature goes, so the divider check rejects it rather than the tagged-block check.
         PsdBytes data = bigEndian(1);
         test::PutBytes(data, "XXXXpass");
         d.layers[0].blocks.push_back({.key = "lsct", .data = data});
       },
       nullptr, psd::kBadSectionDivider},
      {"tagged block over-read", [](PsdDocument& d) { d.layers[0].blocks.push_back({.key = "lyid", .data = {0, 1}}); },
       nullptr, psd::kShortData},
      {"blending ranges length 8", [](PsdDocument& d) { d.layers[0].blendingRanges = PsdBytes(8, 0); }, nullptr,
       psd::kTooFewBlendingRanges},
      {"blending ranges length 0", [](PsdDocument& d) { d.layers[0].blendingRanges = PsdBytes{}; }, nullptr, psd::kOk},
      {"mask data of odd length", [](PsdDocument& d) { d.layers[0].maskData = PsdBytes(7, 0xEE); }, nullptr, psd::kOk},
      {"channel compression 4",
       [](PsdDocument& d) {
         // Channel 2 gets compression code 4, one past the codes 0 to 3 that decode successfully
         // elsewhere.
         d.layers[0].channels[2].compression = 4;
         // Eight bytes of data come with it, so the expected status is the compression error
         // rather than kShortData.
         d.layers[0].channels[2].encoded = PsdBytes(8, 0);
       },
       nullptr, psd::kBadCompression},
      {"merged compression 4", [](PsdDocument& d) { d.mergedCompression = 4; }, nullptr, psd::kBadCompression},
      {"raw channel short", [](PsdDocument& d) { d.layers[0].channels[1] = {.id = 0, .compression = 0, .encoded = PsdBytes(7, 1)}; },
       nullptr, psd::kShortData},
      {"packbits count past the channel",
       [](PsdDocument& d) {
         PsdBytes rows = {0, 9, 0, 1, 3, 1, 2, 3, 4};  // rows of 9 and 1 bytes in 7
         // Layer 0 is two rows high, so the first four bytes are two 16-bit row byte counts.
         // Together they claim more bytes than follow them in the channel.
         d.layers[0].channels[1] = {.id = 0, .compression = 1, .encoded = rows};
       },
       nullptr, psd::kShortData},
      {"packbits row short",
       [](PsdDocument& d) {
         // Counts of 2 and 2. In row one, 0xFD repeats 7 four times and fills the 4-wide row. In
         // row two, 0xFF repeats 7 only twice, leaving 2 of the 4 bytes unfilled.
         d.layers[0].channels[1] = {.id = 0, .compression = 1, .encoded = PsdBytes{0, 2, 0, 2, 0xFD, 7, 0xFF, 7}};
       },
       nullptr, psd::kShortData},
      {"broken zlib",
       [](PsdDocument& d) { d.layers[0].channels[1] = {.id = 0, .compression = 2, .encoded = PsdBytes(6, 0xAB)}; },
       nullptr, psd::kZlibError},
      {"layer bigger than its data can fill",
       [](PsdDocument& d) {
         // A 3000×3000 layer needs 9,000,000 bytes per plane at depth 8. The emptied encodings
         // supply none of them.
         d.layers[1].right = d.layers[1].left + 3000;
         d.layers[1].bottom = d.layers[1].top + 3000;
         for (test::PsdChannel& channel : d.layers[1].channels) channel.encoded = PsdBytes{};
       },
       nullptr, psd::kShortData},
      {"layer section past the file", nullptr,
       [](PsdBytes& b, const test::PsdLayout& l) { test::PatchU32(b, l.layerAndMask, 0x7FFFFFF0); }, psd::kShortData},
      {"layer info past its section", nullptr,
       [](PsdBytes& b, const test::PsdLayout& l) { test::PatchU32(b, l.layerInfo, 0x00FFFFF0); }, psd::kShortData},
      {"layer count beyond the records", nullptr,
       [](PsdBytes& b, const test::PsdLayout& l) { test::PatchU16(b, l.layerInfo + 4, 3000); }, psd::kShortData},
      {"no merged image", nullptr, [](PsdBytes& b, const test::PsdLayout& l) { b = test::Truncated(b, l.imageData); },
       psd::kShortData},
      {"merged image short", nullptr, [](PsdBytes& b, const test::PsdLayout&) { b.pop_back(); }, psd::kShortData},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PsdDocument doc = LayeredDocument();
    if (c.edit) c.edit(doc);
    test::PsdLayout layout;
    // The layout is filled while writing, so patches below use the offsets of this exact file.
    PsdBytes bytes = test::WritePsd(doc, &layout);
    if (c.patch) c.patch(bytes, layout);
    std::unique_ptr<psd::Context> context;
    EXPECT_EQ(Load(bytes, context), c.status);
    // A context is handed back only with kOk; every failing case must leave it null.
    EXPECT_EQ(context != nullptr, c.status == psd::kOk);
  }
}

TEST(PsdReaderTest, SamePixelsFromEveryCompressionAndChannelOrder) {
  // Covers every compression code the reader decodes, each with alpha stored first and stored
  // last.
  for (std::uint16_t compression = 0; compression <= 3; ++compression) {
    for (bool alphaLast : {false, true}) {
      SCOPED_TRACE(testing::Message() << "compression " << compression << (alphaLast ? ", alpha last" : ""));
      PsdDocument doc = LayeredDocument(compression);
      // Argb writes the alpha channel (id -1) first. Rotating left by one moves it to the end, so
      // the reader must place planes by channel id, not by position.
      if (alphaLast)
        for (PsdLayer& layer : doc.layers) std::rotate(layer.channels.begin(), layer.channels.begin() + 1, layer.channels.end());
      std::unique_ptr<psd::Context> context;
      ASSERT_EQ(Load(test::WritePsd(doc), context), psd::kOk);
      ASSERT_EQ(context->layers.size(), 2u);
      EXPECT_EQ(context->layers[0].pixels, kPixels);
      EXPECT_EQ(context->layers[1].pixels, (std::vector<std::uint32_t>{0xFFAABBCC, 0x11223344}));
      // The moved layer keeps its own offset and size rather than being expanded to the canvas.
      EXPECT_EQ(context->layers[1].left, 1);
      EXPECT_EQ(context->layers[1].width, 2u);
    }
  }
}

// A document with no layer records: the reader builds one layer from the merged image and gives it
// the canvas bounds, full opacity and the merged planes as channels.
TEST(PsdReaderTest, FlatDocumentBecomesOneLayerInEveryCompression) {
  for (std::uint16_t compression = 0; compression <= 3; ++compression) {
    SCOPED_TRACE(compression);
    PsdDocument doc{.width = 4, .height = 2, .channels = 4};
    // MergedArgb with true stores alpha as the first of the four planes, which is why the
    // synthesised layer's first channel has id -1.
    doc.merged = test::MergedArgb(kPixels, true);
    doc.mergedCompression = compression;
    std::unique_ptr<psd::Context> context;
    ASSERT_EQ(Load(test::WritePsd(doc), context), psd::kOk);
    EXPECT_EQ(context->merged, kPixels);
    ASSERT_EQ(context->layers.size(), 1u);
    const psd::LayerRecord& layer = context->layers[0];
    EXPECT_EQ(layer.pixels, kPixels);
    // Bottom 2 and right 4 are the canvas height and width, as the layer starts at (0, 0).
    EXPECT_EQ(layer.bottom, 2);
    EXPECT_EQ(layer.right, 4);
    EXPECT_EQ(layer.opacity, 255);
    ASSERT_EQ(layer.channels.size(), 4u);
    EXPECT_EQ(layer.channels[0].id, -1);
  }
}

TEST(PsdReaderTest, ModeFormulas) {
  struct Case {
    const char* name;
    std::uint16_t mode, depth;
    std::vector<test::PsdChannel> channels;  // one pixel each
    std::vector<test::PsdResource> resources;
    std::uint32_t expected;
  };
  // Builds a layer channel from a plane of one pixel; at depth 16 each plane holds two bytes, high
  // byte first.
  auto ch = [](std::int16_t id, PsdBytes plane) { return test::PsdChannel{.id = id, .plane = std::move(plane)}; };
  // At depth 16 only the high byte counts, so 0x1234 becomes 0x12. CMYK planes store 255 for no
  // ink, as the all-255 case comes out white. Lab with L 255 and neutral a and b yields 0xFDFDFD,
  // not pure white. An index outside the palette, or at or above a colour count from resource 1046
  // (even a count larger than the palette), or equal to the transparent index from 1047 gives
  // 0x00FFFFFF. The last two modes are left uncomposed and yield 0.
  const std::vector<Case> cases = {
      {"grey", 1, 8, {ch(0, {0x40})}, {}, 0xFF404040},
      {"grey with alpha", 1, 8, {ch(0, {0x40}), ch(-1, {0x80})}, {}, 0x80404040},
      {"grey 16-bit", 1, 16, {ch(0, {0x12, 0x34})}, {}, 0xFF121212},
      {"duotone", 8, 8, {ch(0, {0x40})}, {}, 0xFF404040},
      {"RGB 16-bit takes the high byte", 3, 16, {ch(0, {0x12, 0x34}), ch(1, {0, 0xFF}), ch(2, {0xAB, 0})}, {}, 0xFF1200AB},
      {"RGB without a colour channel", 3, 8, {ch(0, {0x12}), ch(2, {0x34})}, {}, 0xFF120034},
      {"CMYK no ink", 4, 8, {ch(0, {255}), ch(1, {255}), ch(2, {255}), ch(3, {255})}, {}, 0xFFFFFFFF},
      {"CMYK full cyan", 4, 8, {ch(0, {0}), ch(1, {255}), ch(2, {255}), ch(3, {255}), ch(-1, {0x7F})}, {}, 0x7F01FFFF},
      {"CMYK full black", 4, 16, {ch(0, {255, 0}), ch(1, {255, 0}), ch(2, {255, 0}), ch(3, {0, 0})}, {}, 0xFF000000},
      {"multichannel", 7, 8, {ch(0, {255}), ch(1, {0}), ch(2, {255})}, {}, 0xFFFF01FF},
      {"Lab black", 9, 8, {ch(0, {0}), ch(1, {128}), ch(2, {128})}, {}, 0xFF000000},
      {"Lab white", 9, 8, {ch(0, {255}), ch(1, {128}), ch(2, {128}), ch(-1, {0x40})}, {}, 0x40FDFDFD},
      {"Lab 16-bit", 9, 16, {ch(0, {255, 0}), ch(1, {128, 0}), ch(2, {128, 0})}, {}, 0xFFFDFDFD},
      {"indexed", 2, 8, {ch(0, {2})}, {}, 0xFF020202},
      {"indexed beyond the palette", 2, 8, {ch(0, {4})}, {}, 0x00FFFFFF},
      {"indexed beyond the colour count", 2, 8, {ch(0, {2})}, {test::U16Resource(1046, 2)}, 0x00FFFFFF},
      {"indexed colour count beyond the palette", 2, 8, {ch(0, {200})}, {test::U16Resource(1046, 256)}, 0x00FFFFFF},
      {"indexed transparent", 2, 8, {ch(0, {1})}, {test::U16Resource(1047, 1)}, 0x00FFFFFF},
      {"indexed index 0 not transparent by default", 2, 8, {ch(0, {0})}, {}, 0xFF000000},
      {"indexed 16-bit is not composed", 2, 16, {ch(0, {1, 0})}, {}, 0},
      {"bitmap at depth 8 is not composed", 0, 8, {ch(0, {1})}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A 1×1 canvas with one layer, so each case yields exactly one pixel whose value depends only
    // on the mode, depth and planes.
    PsdDocument doc{.width = 1, .height = 1, .channels = 1, .depth = c.depth, .mode = c.mode};
    doc.resources = c.resources;
    // The palette is stored as three planes of four bytes, all reds then all greens then all
    // blues. Each entry therefore has equal components.
    if (c.mode == 2) {
      // A four-entry palette: entry i is grey i.
      for (int plane = 0; plane < 3; ++plane)
        for (std::uint8_t i = 0; i < 4; ++i) doc.colorModeData.push_back(i);
    }
    PsdLayer layer;
    // The layer covers the single canvas pixel at (0, 0).
    layer.right = layer.bottom = 1;
    layer.channels = c.channels;
    doc.layers = {layer};
    std::unique_ptr<psd::Context> context;
    ASSERT_EQ(Load(test::WritePsd(doc), context), psd::kOk);
    ASSERT_EQ(context->layers[0].pixels.size(), 1u);
    // Prints the pixel in hex on failure so the wrong channel byte is easy to spot.
    EXPECT_EQ(context->layers[0].pixels[0], c.expected) << std::hex << context->layers[0].pixels[0];
  }
}

// Flat documents: whether the first merged plane is an alpha depends on the mode, not just
// on the plane count (plain CMYK has as many planes as RGB with alpha).
TEST(PsdReaderTest, MergedImageFormulas) {
  struct Case {
    const char* name;
    std::uint16_t mode, depth;
    std::vector<PsdBytes> planes;  // one pixel each, in file order
    std::uint32_t expected;
    std::int16_t firstChannelId;  // of the flat layer
  };
  // The first plane is taken as alpha for grey with two planes, RGB with four and CMYK with five.
  // Lab with four planes stays opaque. A fourth multichannel plane acts as black, so 0 there gives
  // 0xFF000000.
  const std::vector<Case> cases = {
      {"grey", 1, 8, {{0x40}}, 0xFF404040, 0},
      {"grey with alpha", 1, 8, {{0x80}, {0x40}}, 0x80404040, -1},
      {"grey 16-bit with alpha", 1, 16, {{0x80, 0}, {0x40, 0xFF}}, 0x80404040, -1},
      {"RGB", 3, 8, {{0x12}, {0x34}, {0x56}}, 0xFF123456, 0},
      {"RGB with alpha", 3, 8, {{0x80}, {0x12}, {0x34}, {0x56}}, 0x80123456, -1},
      {"CMYK no ink", 4, 8, {{255}, {255}, {255}, {255}}, 0xFFFFFFFF, 0},
      {"CMYK full cyan", 4, 8, {{0}, {255}, {255}, {255}}, 0xFF01FFFF, 0},
      {"CMYK full black", 4, 8, {{255}, {255}, {255}, {0}}, 0xFF000000, 0},
      {"CMYK 16-bit full black", 4, 16, {{255, 0}, {255, 0}, {255, 0}, {0, 0xFF}}, 0xFF000000, 0},
      {"CMYK with alpha", 4, 8, {{0x7F}, {0}, {255}, {255}, {255}}, 0x7F01FFFF, -1},
      {"Lab", 9, 8, {{255}, {128}, {128}}, 0xFFFDFDFD, 0},
      {"Lab with a fourth plane stays opaque", 9, 8, {{255}, {128}, {128}, {0x40}}, 0xFFFDFDFD, 0},
      {"multichannel", 7, 8, {{255}, {0}, {255}}, 0xFFFF01FF, 0},
      {"multichannel fourth plane is black", 7, 8, {{255}, {255}, {255}, {0}}, 0xFF000000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The header's channel count equals the number of merged planes in each case.
    PsdDocument doc{.width = 1, .height = 1, .channels = static_cast<std::uint16_t>(c.planes.size()), .depth = c.depth,
                    .mode = c.mode};
    doc.merged = c.planes;
    std::unique_ptr<psd::Context> context;
    ASSERT_EQ(Load(test::WritePsd(doc), context), psd::kOk);
    ASSERT_EQ(context->merged.size(), 1u);
    EXPECT_EQ(context->merged[0], c.expected) << std::hex << context->merged[0];
    ASSERT_EQ(context->layers.size(), 1u);
    // The synthesised flat layer carries exactly the merged pixels, and one channel per plane.
    EXPECT_EQ(context->layers[0].pixels, context->merged);
    ASSERT_EQ(context->layers[0].channels.size(), c.planes.size());
    EXPECT_EQ(context->layers[0].channels[0].id, c.firstChannelId);
  }
}

TEST(PsdReaderTest, BitmapAndPaletteOfFlatDocuments) {
  // At depth 1 each pixel is one bit and rows are padded to whole bytes, so a 10-pixel row takes
  // two bytes.
  PsdDocument bitmap{.width = 10, .height = 1, .channels = 1, .depth = 1, .mode = 0};
  // The bits are 1010 0000 01, with the rest of the second byte as padding. A set bit is black,
  // which gives the pattern k w k w w w w w w k below.
  bitmap.merged = {{0b10100000, 0b01000000}};
  std::unique_ptr<psd::Context> context;
  ASSERT_EQ(Load(test::WritePsd(bitmap), context), psd::kOk);
  const std::uint32_t k = 0xFF000000, w = 0xFFFFFFFF;
  EXPECT_EQ(context->layers.at(0).pixels, (std::vector<std::uint32_t>{k, w, k, w, w, w, w, w, w, k}));

  PsdDocument indexed{.width = 2, .height = 1, .channels = 1, .mode = 2};
  // Seven bytes split into three planes of two entries, so reds are 10 and 11, greens 20 and 21,
  // and blues 30 and 31. The extra byte belongs to no entry.
  indexed.colorModeData = {10, 11, 20, 21, 30, 31, 0xEE};  // two entries and a stray byte
  indexed.merged = {{1, 0}};
  ASSERT_EQ(Load(test::WritePsd(indexed), context), psd::kOk);
  // Entry 0 is (10, 20, 30) = 0xFF0A141E, and entry 1 is (11, 21, 31) = 0xFF0B151F.
  EXPECT_EQ(context->palette, (std::vector<std::uint32_t>{0xFF0A141E, 0xFF0B151F}));
  // The merged indices 1 and 0 look up those entries in that order.
  EXPECT_EQ(context->merged, (std::vector<std::uint32_t>{0xFF0B151F, 0xFF0A141E}));
}

TEST(PsdReaderTest, NegativeLayerCountReadsThatManyRecords) {
  PsdDocument doc = LayeredDocument();
  doc.layers.push_back(PsdLayer::Argb("third", 0, 0, 1, 1, {{0xFF010203}}));
  // The writer stores the layer count negated. The reader must use its magnitude and read all
  // three records.
  doc.negativeLayerCount = true;
  std::unique_ptr<psd::Context> context;
  ASSERT_EQ(Load(test::WritePsd(doc), context), psd::kOk);
  ASSERT_EQ(context->layers.size(), 3u);
  EXPECT_EQ(context->layers[2].name, "third");
  EXPECT_EQ(context->layers[2].pixels, (std::vector<std::uint32_t>{0xFF010203}));
}

TEST(PsdReaderTest, GroupLinks) {
  auto image = [](const char* name) { return PsdLayer::Argb(name, 0, 0, 1, 1, {{0xFF000000}}); };
  struct Case {
    // Each expected value is the index of the group-start record enclosing that record, or -1.
    std::vector<PsdLayer> layers;  // bottom to top
    std::vector<std::int32_t> groups;
  };
  const std::vector<Case> cases = {
      {{PsdLayer::GroupEnd(), image("a"), PsdLayer::GroupStart("g"), image("b")}, {-1, 2, -1, -1}},
      // An image of the outer group after the inner group's end has no group.
      {{PsdLayer::GroupEnd(), image("a"), PsdLayer::GroupEnd(), image("i"), PsdLayer::GroupStart("inner", 2),
        image("c"), PsdLayer::GroupStart("outer")},
       {-1, -1, -1, 4, -1, 6, -1}},
  };
  for (const Case& c : cases) {
    PsdDocument doc{.width = 1, .height = 1};
    doc.layers = c.layers;
    std::unique_ptr<psd::Context> context;
    ASSERT_EQ(Load(test::WritePsd(doc), context), psd::kOk);
    std::vector<std::int32_t> groups;
    // Collects the enclosing group of each record in file order so a whole case compares at once.
    for (const psd::LayerRecord& record : context->layers) groups.push_back(record.enclosingGroup);
    EXPECT_EQ(groups, c.groups);
    // Record 0 is the end marker in both cases, and its divider type 3 is kept alongside the
    // derived type.
    EXPECT_EQ(context->layers[0].type, psd::kGroupEnd);
    EXPECT_EQ(context->layers[0].sectionType, 3);
  }
}

TEST(PsdReaderTest, LayerFieldsAndTaggedBlocks) {
  PsdDocument doc = LayeredDocument();
  PsdLayer& layer = doc.layers[1];
  layer.unicodeName = u"Ünï";
  layer.blendKey = "mul ";
  layer.opacity = 128;
  // Of these flags, 0x02 is read as hidden (visible 0) and 0x08 with 0x10 as pixel data
  // irrelevant.
  layer.flags = 0x02 | 0x08 | 0x10;  // hidden, pixel data irrelevant
  auto block = [](const char* key, PsdBytes data) { return test::PsdBlock{.key = key, .data = std::move(data)}; };
  PsdBytes reference;
  // Stores 12.9 and -3.5 as big-endian IEEE doubles, high word first. The reader truncates them
  // toward zero to 12 and -3.
  for (double v : {12.9, -3.5}) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    test::PutU32(reference, static_cast<std::uint32_t>(bits >> 32));
    test::PutU32(reference, static_cast<std::uint32_t>(bits));
  }
  // lyid 0x00000102 gives the layer id. iOpa's first byte, 77, gives the fill opacity. lspf 5 sets
  // bits 0 and 2, read as transparency and position protection but not composite. brst 0xFFFFFFFF
  // is channel -1 as a 32-bit id. The unknown "zzzz" block must be skipped without failing the
  // load.
  layer.blocks = {block("lyid", {0, 0, 1, 2}),        block("iOpa", {77, 0, 0, 0}), block("lspf", {0, 0, 0, 5}),
                  block("lclr", {1, 2, 3, 4, 5, 6, 7, 8}), block("clbl", {0, 0, 0, 0}), block("fxrp", reference),
                  block("brst", {0xFF, 0xFF, 0xFF, 0xFF}), block("zzzz", {1, 2, 3})};
  std::unique_ptr<psd::Context> context;
  ASSERT_EQ(Load(test::WritePsd(doc), context), psd::kOk);
  const psd::LayerRecord& record = context->layers[1];
  // The Pascal name stays as written while the Unicode name comes from its own block; neither
  // replaces the other.
  EXPECT_EQ(record.name, "top");
  EXPECT_EQ(record.unicodeName, u"Ünï");
  // The "mul " blend key maps to index 3, the same value the blend-key table at the end checks.
  EXPECT_EQ(record.blendMode, 3);
  EXPECT_EQ(record.opacity, 128);
  EXPECT_EQ(record.visible, 0);
  EXPECT_EQ(record.pixelDataIrrelevant, 1);
  EXPECT_EQ(record.layerId, 0x102u);
  EXPECT_EQ(record.fillOpacity, 77);
  EXPECT_EQ(record.transparencyProtection, 1);
  EXPECT_EQ(record.compositeProtection, 0);
  EXPECT_EQ(record.positionProtection, 1);
  EXPECT_EQ(record.sheetColor, 0xFF010203u);
  EXPECT_EQ(record.blendClippedElements, 0);
  EXPECT_EQ(record.referenceX, 12);
  EXPECT_EQ(record.referenceY, -3);
  EXPECT_TRUE(record.channels[0].blendingRestricted);  // channel -1
  EXPECT_FALSE(record.channels[1].blendingRestricted);
  EXPECT_EQ(record.pixels, (std::vector<std::uint32_t>{0xFFAABBCC, 0x11223344}));
}

// An effects descriptor with a value type of unknown size: the block's length bounds it,
// so the rest of the block is skipped and the layer's later blocks are still read.
TEST(PsdReaderTest, UnknownDescriptorTypeSkipsTheRestOfItsBlock) {
  PsdBytes effects;
  // The words form a descriptor header that names a class, announces one item, and gives that item
  // a value type the reader has no size for.
  for (std::uint32_t v : {0u, 16u, 0u, 0u, psd::Key("null"), 1u, 0u, psd::Key("FrFX"), psd::Key("ObAr")})
    test::PutU32(effects, v);
  // Eight bytes follow that the reader cannot interpret. Only the block length tells it where they
  // end.
  effects.insert(effects.end(), {0xDE, 0xAD, 0xBE, 0xEF, 0xFF, 0xFF, 0xFF, 0xFF});
  PsdDocument doc = LayeredDocument();
  // The empty "nvrt" block after the effects must still be reached, which the second item below
  // confirms.
  doc.layers[1].blocks = {{.key = "lfx2", .data = effects}, {.key = "nvrt"}};
  std::unique_ptr<psd::Context> context;
  ASSERT_EQ(Load(test::WritePsd(doc), context), psd::kOk);
  const psd::LayerRecord& record = context->layers.at(1);
  ASSERT_EQ(record.items.size(), 2u);
  EXPECT_EQ(record.items[0].kind, 16);
  EXPECT_EQ(record.items[1].kind, 8);
  EXPECT_EQ(record.pixels, (std::vector<std::uint32_t>{0xFFAABBCC, 0x11223344}));
}

TEST(PsdReaderTest, MasksAndOddExtents) {
  PsdDocument doc = LayeredDocument();
  // A 3×2 mask beside the layer's channels, stored zlib-compressed.
  PsdLayer& masked = doc.layers[1];
  // The rectangle from (5, 6) to (7, 9) is 3 wide and 2 high. Flag 4 comes back as an inverted
  // mask with the mask still enabled.
  masked.mask = test::PsdMask{.top = 5, .left = 6, .bottom = 7, .right = 9, .defaultColor = 255, .flags = 4};
  // Channel -2 holds the mask's six bytes. Zip compression makes the reader inflate it to the
  // mask's size, not the layer's.
  masked.channels.push_back({.id = -2, .plane = {1, 2, 3, 4, 5, 6}, .compression = test::kPsdZip});
  // An inverted extent is no content: its channels are consumed by length, nothing else.
  PsdLayer inverted = PsdLayer::Argb("inverted", 5, 5, 0, 0, {});
  inverted.right = 2;
  for (test::PsdChannel& channel : inverted.channels) channel.encoded = PsdBytes{9, 9, 9};
  // Inserted second, so the masked "top" layer becomes record 2.
  doc.layers.insert(doc.layers.begin() + 1, inverted);
  std::unique_ptr<psd::Context> context;
  ASSERT_EQ(Load(test::WritePsd(doc), context), psd::kOk);
  ASSERT_EQ(context->layers.size(), 3u);
  EXPECT_EQ(context->layers[1].width, 0u);
  EXPECT_TRUE(context->layers[1].pixels.empty());
  const psd::LayerRecord& record = context->layers[2];
  EXPECT_EQ(record.maskWidth, 3u);
  EXPECT_EQ(record.maskHeight, 2u);
  EXPECT_EQ(record.invertMask, 1);
  EXPECT_EQ(record.maskDisabled, 0);
  EXPECT_EQ(record.maskPixels, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(record.pixels, (std::vector<std::uint32_t>{0xFFAABBCC, 0x11223344}));
}

// Counts and extents that size an allocation are checked against the bytes there before
// anything is allocated: a small file never costs gigabytes.
TEST(PsdReaderTest, ClaimedSizesAllocateOnlyWhatTheDataBacks) {
  // Sixteen bytes of 0xB1 mark the blending ranges in the written file, so the length field in
  // front of them can be found after writing.
  const PsdBytes kRanges(16, 0xB1);
  struct Case {
    const char* name;
    std::function<void(PsdDocument&)> edit;
    int status;
  };
  const std::vector<Case> cases = {
      // A blending-range length of 0xE4000000 asked for four arrays of 0x1C7FFFFF entries.
      {"blending ranges past the record", [&](PsdDocument& d) { d.layers[1].blendingRanges = kRanges; },
       psd::kShortData},
      // Mask bounds without a user-mask channel, or with one that holds no data, sized the
      // planes of every channel by the mask.
      {"mask bounds without a mask channel",
       [](PsdDocument& d) { d.layers[1].mask = test::PsdMask{.bottom = 30000, .right = 30000}; }, psd::kOk},
      {"mask channel without data",
       [](PsdDocument& d) {
         d.layers[1].mask = test::PsdMask{.bottom = 30000, .right = 30000};
         d.layers[1].channels.push_back({.id = -2, .encoded = PsdBytes{}});
       },
       psd::kOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PsdDocument doc = LayeredDocument();
    c.edit(doc);
    PsdBytes bytes = test::WritePsd(doc);
    const auto ranges = std::search(bytes.begin(), bytes.end(), kRanges.begin(), kRanges.end());
    // Only the first case contains the marker. The four bytes before it are the ranges length,
    // raised to 0xE4000000 while the data stays 16 bytes.
    if (ranges != bytes.end()) test::PatchU32(bytes, static_cast<std::size_t>(ranges - bytes.begin()) - 4, 0xE4000000);
    std::unique_ptr<psd::Context> context;
    int status = 0;
    // The load must stay under 256 MB of peak growth even though the claimed sizes would need far
    // more.
    EXPECT_LT(test::PeakMemoryGrowthMb([&] { status = Load(bytes, context); }), 256);
    EXPECT_EQ(status, c.status);
    // A failed load has no context to inspect.
    if (!context) continue;
    const psd::LayerRecord& record = context->layers.at(1);
    EXPECT_EQ(record.pixels, (std::vector<std::uint32_t>{0xFFAABBCC, 0x11223344}));
    // The mask's declared width is kept even though no mask pixels were allocated for it.
    EXPECT_EQ(record.maskWidth, 30000u);
    EXPECT_TRUE(record.maskPixels.empty());
  }
}

TEST(PsdReaderTest, Lr16ReplacesTheFirstList) {
  PsdDocument doc{.width = 1, .height = 1, .depth = 16};
  PsdLayer layer;
  layer.right = layer.bottom = 1;
  // At depth 16 each one-pixel plane is two bytes, and only the high bytes 0xAB, 0xCD and 0xEF
  // reach the pixel.
  layer.channels = {{.id = 0, .plane = {0xAB, 0}}, {.id = 1, .plane = {0xCD, 0}}, {.id = 2, .plane = {0xEF, 0}}};
  layer.name = "deep";
  doc.layers = {layer, layer};
  // The writer puts the layer records inside an "Lr16" tagged block instead of the layer info
  // section.
  doc.layersInLr16 = true;
  std::unique_ptr<psd::Context> context;
  ASSERT_EQ(Load(test::WritePsd(doc), context), psd::kOk);
  ASSERT_EQ(context->layers.size(), 2u);
  EXPECT_EQ(context->layers[0].pixels, (std::vector<std::uint32_t>{0xFFABCDEF}));

  // A document with both lists keeps the second: splice the "Lr16" block written above
  // behind the global layer mask of a one-layer document.
  test::PsdLayout lr16Layout;
  const PsdBytes lr16 = test::WritePsd(doc, &lr16Layout);
  // Starts eight bytes past the section's 32-bit length field and runs up to the merged image, so
  // it takes just the tagged block.
  const auto blockStart = static_cast<std::ptrdiff_t>(lr16Layout.layerAndMask + 4 + 8);
  const auto blockEnd = static_cast<std::ptrdiff_t>(lr16Layout.imageData);
  PsdDocument first{.width = 1, .height = 1, .depth = 16};
  first.layers = {layer};
  test::PsdLayout layout;
  PsdBytes bytes = test::WritePsd(first, &layout);
  // The block goes in front of the merged image, after the one-layer document's own layer info.
  bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(layout.imageData), lr16.begin() + blockStart,
               lr16.begin() + blockEnd);
  // The old section length (imageData - layerAndMask - 4) grows by the inserted bytes, so the
  // reader's section bound covers the block.
  const auto sectionLength = static_cast<std::uint32_t>(layout.imageData - layout.layerAndMask - 4 + (blockEnd - blockStart));
  test::PatchU32(bytes, layout.layerAndMask, sectionLength);
  ASSERT_EQ(Load(bytes, context), psd::kOk);
  // Two layers, not one: the list from the Lr16 block replaces the first list.
  EXPECT_EQ(context->layers.size(), 2u);
}

TEST(PsdReaderTest, AlphaChannelResourcesMayDisagree) {
  // Five planes in RGB mode: three colour planes and two extra channels. The resources name only
  // one channel but give two identifiers.
  PsdDocument doc{.width = 2, .height = 1, .channels = 5};
  doc.resources = {test::AlphaNamesResource({"one"}), test::AlphaIdentifiersResource({7, 8}),
                   test::UnicodeAlphaNamesResource({u"eins"})};
  doc.merged = {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}};
  std::unique_ptr<psd::Context> context;
  ASSERT_EQ(Load(test::WritePsd(doc), context), psd::kOk);
  // The alpha count comes from the planes, not from the shorter name lists.
  EXPECT_EQ(context->alphaChannelCount, 2);
  EXPECT_EQ(context->colorChannelCount, 3);
  ASSERT_EQ(context->alphaChannels.size(), 2u);
  EXPECT_EQ(context->alphaChannels[0].name, "one");
  EXPECT_EQ(context->alphaChannels[0].unicodeName, u"eins");
  EXPECT_EQ(context->alphaChannels[1].identifier, 8u);
  // The extra channels take planes four and five in order, each as one byte per pixel.
  EXPECT_EQ(context->alphaChannels[0].pixels, (std::vector<std::uint8_t>{7, 8}));
  EXPECT_EQ(context->alphaChannels[1].pixels, (std::vector<std::uint8_t>{9, 10}));
  // Three colour planes: opaque.
  EXPECT_EQ(context->merged, (std::vector<std::uint32_t>{0xFF010305, 0xFF020406}));
}

TEST(PsdReaderTest, JpegThumbnail) {
  std::vector<std::uint32_t> pixels(8 * 4, 0xFF3060C0);
  PsdDocument doc = LayeredDocument();
  // The declared size is not what the JPEG holds; the decoder's own is used.
  test::PsdResource thumbnail = test::JpegThumbnailResource(8, 4, pixels);
  // Patches the declared width and height at data offsets 4 and 8 to 1000, far from the 8×4 the
  // JPEG holds.
  test::PatchU32(thumbnail.data, 4, 1000);
  test::PatchU32(thumbnail.data, 8, 1000);
  doc.resources = {thumbnail};
  std::unique_ptr<psd::Context> context;
  ASSERT_EQ(Load(test::WritePsd(doc), context), psd::kOk);
  EXPECT_TRUE(context->hasThumbnail);
  EXPECT_EQ(context->thumbnailWidth, 8u);
  EXPECT_EQ(context->thumbnailHeight, 4u);
  ASSERT_EQ(context->thumbnail.size(), 32u);
  // Pixel 13 lies inside the image. JPEG is lossy, so each component is allowed an error of 3.
  const std::uint32_t pixel = context->thumbnail[13];
  EXPECT_EQ(pixel >> 24, 0xFFu);
  EXPECT_NEAR(static_cast<int>(pixel >> 16 & 0xFF), 0x30, 3);
  EXPECT_NEAR(static_cast<int>(pixel >> 8 & 0xFF), 0x60, 3);
  EXPECT_NEAR(static_cast<int>(pixel & 0xFF), 0xC0, 3);

  // Skipped where the load mode does not want it.
  ASSERT_EQ(Load(test::WritePsd(doc), context, psd::kLoadNoThumbnail), psd::kOk);
  EXPECT_TRUE(context->thumbnail.empty());

  // No data, a JPEG start with nothing decodable after it, and bytes that are not JPEG at all.
  // Each fails the whole load with kBadThumbnail.
  for (const PsdBytes& jpeg : {PsdBytes{}, PsdBytes{0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3}, PsdBytes(64, 0x55)}) {
    doc.resources = {test::ThumbnailResource(8, 4, jpeg)};
    EXPECT_EQ(Load(test::WritePsd(doc), context), psd::kBadThumbnail);
    EXPECT_EQ(context, nullptr);
  }
}

TEST(PsdReaderTest, LoadModes) {
  PsdDocument doc = LayeredDocument();
  // Resource 1024 with value 1 sets the target layer. The fourth channel is the alpha that the
  // names resource labels.
  doc.resources = {test::JpegThumbnailResource(2, 2, std::vector<std::uint32_t>(4, 0xFF000000)),
                   test::AlphaNamesResource({"a"}), test::U16Resource(1024, 1)};
  doc.channels = 4;
  const PsdBytes bytes = test::WritePsd(doc);
  struct Case {
    int mode;
    bool thumbnail, alpha, targetLayer;
    std::size_t layers;
    bool merged;
  };
  // Columns: mode, then whether the thumbnail, alpha info and target layer are filled, how many
  // layers are read, and whether the merged image is composed.
  const std::vector<Case> cases = {
      {psd::kLoadAll, true, true, true, 2, true},
      {psd::kLoadHeader, false, false, false, 0, false},
      {psd::kLoadNoThumbnail, false, true, true, 2, false},
      {psd::kLoadAlphaChannels, false, true, false, 0, true},
      {psd::kLoadThumbnail, true, false, false, 0, false},
      {psd::kLoadResources1058, false, false, false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    std::unique_ptr<psd::Context> context;
    ASSERT_EQ(Load(bytes, context, c.mode), psd::kOk);
    // The header is read in every mode, so the width is always set.
    EXPECT_EQ(context->width, 4u);
    EXPECT_EQ(!context->thumbnail.empty(), c.thumbnail);
    EXPECT_EQ(context->hasAlphaInfo, c.alpha);
    EXPECT_EQ(context->targetLayer == 1, c.targetLayer);
    EXPECT_EQ(context->layers.size(), c.layers);
    EXPECT_EQ(!context->merged.empty(), c.merged);
  }
  std::unique_ptr<psd::Context> context;
  // A mode value outside the listed constants produces no context and kNoOutput.
  EXPECT_EQ(Load(bytes, context, 6), psd::kNoOutput);
}

TEST(PsdReaderTest, FlatLayerIsHandedOverInNoThumbnailMode) {
  PsdDocument doc{.width = 4, .height = 2};
  // MergedArgb with false writes three planes and no alpha plane.
  doc.merged = test::MergedArgb(kPixels, false);
  std::unique_ptr<psd::Context> context;
  ASSERT_EQ(Load(test::WritePsd(doc), context, psd::kLoadNoThumbnail), psd::kOk);
  ASSERT_EQ(context->layers.size(), 1u);
  // In this mode the merged pixels go into the synthesised layer instead of the context's merged
  // buffer.
  EXPECT_TRUE(context->merged.empty());
  // With no alpha plane every pixel becomes opaque, so the 0x80 alpha of kPixels[1] reads as 0xFF.
  EXPECT_EQ(context->layers[0].pixels[1], kPixels[1] | 0xFF000000);
  EXPECT_EQ(context->layers[0].channels[0].id, 0);
}

TEST(PsdReaderTest, TruncatedDocumentsFail) {
  // Mixes zip-with-prediction, RLE, group markers, a Unicode name, alpha names, a target layer and
  // an RLE merged image, so prefixes end inside many different sections.
  PsdDocument doc = LayeredDocument(test::kPsdRle);
  doc.layers[0].compression = test::kPsdZipPredicted;
  doc.layers.insert(doc.layers.begin(), PsdLayer::GroupEnd());
  doc.layers.push_back(PsdLayer::GroupStart("g"));
  doc.layers[1].unicodeName = u"back";
  doc.resources = {test::AlphaNamesResource({"x"}), test::U16Resource(1024, 0)};
  doc.channels = 4;
  doc.mergedCompression = test::kPsdRle;
  const PsdBytes bytes = test::WritePsd(doc);
  std::unique_ptr<psd::Context> context;
  // The full file loads, so any failure below comes from the cut alone.
  ASSERT_EQ(Load(bytes, context), psd::kOk);
  // Every strictly shorter prefix must fail with a negative status. The same context is reused, so
  // each failure must also clear it.
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    const int status = Load(test::Truncated(bytes, length), context);
    EXPECT_LT(status, 0) << "cut at " << length;
    EXPECT_EQ(context, nullptr);
  }
}

TEST(PsdReaderTest, FilesAndFreeing) {
  test::TempDir dir;
  const PsdBytes bytes = test::WritePsd(LayeredDocument());
  test::WriteFile(dir / "a.psd", std::string(bytes.begin(), bytes.end()));
  test::WriteFile(dir / "empty.psd", "");
  std::unique_ptr<psd::Context> context;
  // A missing file, an empty path and a directory all fail to open. An empty file opens but has no
  // data.
  EXPECT_EQ(psd::LoadImage(context, dir / "missing.psd"), psd::kCannotOpen);
  EXPECT_EQ(psd::LoadImage(context, ""), psd::kCannotOpen);
  EXPECT_EQ(psd::LoadImage(context, dir.Path()), psd::kCannotOpen);  // a folder
  EXPECT_EQ(psd::LoadImage(context, dir / "empty.psd"), psd::kShortData);
  ASSERT_EQ(psd::LoadImage(context, dir / "a.psd"), psd::kOk);
  EXPECT_EQ(context->layers.size(), 2u);
  // The context keeps nothing of the file it was read from.
  std::filesystem::remove(dir / "a.psd");
  EXPECT_EQ(context->layers[0].pixels, kPixels);
  // Freeing nulls the pointer, and freeing an already-null context returns kNoOutput.
  EXPECT_EQ(psd::FreeImage(context), psd::kOk);
  EXPECT_EQ(context, nullptr);
  EXPECT_EQ(psd::FreeImage(context), psd::kNoOutput);
}

TEST(PsdDecodeTest, PackBitsRows) {
  struct Case {
    PsdBytes in;
    std::size_t rowSize;
    PsdBytes expected;
  };
  const std::vector<Case> cases = {
      {{0x80, 0xFF, 7}, 2, {7, 7}},          // 128 writes nothing; 255 repeats twice
      {{2, 1, 2, 3}, 3, {1, 2, 3}},          // literal
      {{0x81, 9}, 4, {9, 9, 9, 9}},          // bounded by the row
      {{5, 1, 2}, 4, {1, 2, 0, 0}},          // bounded by the input
      {{0xFE}, 2, {0, 0}},                   // a run without its byte
  };
  for (const Case& c : cases) {
    // The row is zero-filled first, so bytes the input cannot supply remain 0.
    PsdBytes row(c.rowSize, 0);
    // The row's size bounds the output. Runs or literals that would pass its end are cut off.
    psd::UnpackBitsRow(c.in, row);
    EXPECT_EQ(row, c.expected);
  }
}

TEST(PsdDecodeTest, ColoursAndBlendKeys) {
  struct Case {
    PsdBytes bytes;
    std::uint32_t expected;
  };
  // Each colour is a 16-bit space id followed by four 16-bit components. For RGB only the high
  // byte of each component counts, which the 0x99 low bytes check.
  const std::vector<Case> colours = {
      {{0, 0, 0x12, 0x99, 0x34, 0x99, 0x56, 0x99, 0, 0}, 0xFF123456},  // RGB: first bytes
      {{0, 1, 0, 0, 0, 0, 50, 0, 0, 0}, 0xFF7F7F7F},                   // HSL grey: lightness 0.5
      {{0, 1, 0, 0, 100, 0, 50, 0, 0, 0}, 0xFFFF0000},                 // HSL red
      {{0, 2, 100, 0, 0, 0, 0, 0, 0, 0}, 0xFF00FFFF},                  // CMYK cyan
      {{0, 7, 0, 0, 0, 0, 0, 0, 0, 0}, 0xFF000000},                    // Lab black
      {{0, 5, 1, 2, 3, 4, 5, 6, 7, 8}, 0x00FFFFFF},                    // unknown space
  };
  for (const Case& c : colours) {
    // Each reader starts at the colour's first byte.
    psd::ByteReader reader(c.bytes);
    EXPECT_EQ(psd::ReadColor(reader), c.expected) << std::hex << c.expected;
  }
  // Unknown keys and a key shorter than four bytes both fall back to index 0, the same as "norm".
  const std::vector<std::pair<std::string, std::int32_t>> keys = {
      {"norm", 0}, {"diss", 1}, {"mul ", 3}, {"lum ", 22}, {"pass", 23}, {"what", 0}, {"pa", 0}};
  for (const auto& [key, index] : keys) {
    // Wraps the key's characters as bytes, so the reader sees exactly the key text and no
    // terminator.
    psd::ByteReader reader(std::span(reinterpret_cast<const std::uint8_t*>(key.data()), key.size()));
    EXPECT_EQ(psd::ReadBlendMode(reader), index) << key;
  }
  // Descriptor names are matched as whole words; an unknown name gives 0 as unknown keys do.
  EXPECT_EQ(psd::BlendModeFromDescriptorName("linearBurn"), 5);
  EXPECT_EQ(psd::BlendModeFromDescriptorName("nothing"), 0);
}

}  // namespace
