/*
 * Checks that PSD documents become layered image containers. Each test builds a document in memory
 * with the PsdWriter helpers, writes it into the fixture's file tree, and opens it through the
 * file manager, which must hand back a PsdFile. The assertions read the layer entries back through
 * the container's lookups: by position, by name, as streams and as file info. They cover naming,
 * group paths, marker layers, pixel bytes, memory use and log lines. Layer lists are built bottom
 * to top, while entries come back top to bottom, and the tests' first layer is the background,
 * which is never an entry.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <string>
#include <vector>

#include "Core/Base/Encoding.h"
#include "Core/Base/ImageInfo.h"
#include "Core/File/ImageFileInfo.h"
#include "Core/File/PsdFile.h"
#include "tests/Core/File/LayeredImageFixture.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/PsdWriter.h"

namespace {

using test::PsdDocument;
using test::PsdLayer;
using Names = std::vector<std::wstring>;

// Adds PSD helpers to the layered-image fixture, whose Put, files(), Logged, ReadAll and
// system.debugOutput the tests use for the file tree and the log.
class PsdFileTest : public test::LayeredImageTest {
 protected:
  // Writes `document` as `path` + ".psd" and opens it through the file manager.
  std::unique_ptr<file::ImageContainer> Open(const PsdDocument& document, const std::string& path = "doc") {
    const test::PsdBytes bytes = test::WritePsd(document);
    Put(path + ".psd", std::string(bytes.begin(), bytes.end()));
    // The path goes in without its extension, so the file manager has to find the .psd file and
    // pick the PSD reader for it; the dynamic_cast below checks that choice.
    std::unique_ptr<file::ImageContainer> image = files().OpenImageContainer(base::ToWide(path, base::EncodingUtf8));
    EXPECT_NE(dynamic_cast<file::PsdFile*>(image.get()), nullptr);
    return image;
  }
  static Names ListNames(file::ImageContainer& image) {
    Names names;
    // Walks until GetImage returns null rather than up to GetImageCount, because repeated names
    // make the record list longer than the count (RepeatedNamesKeepTheUpperLayer expects 4 names
    // for a count of 3).
    for (int i = 0; const base::ImageInfo* entry = image.GetImage(i); ++i) names.push_back(entry->name);
    return names;
  }
  static std::vector<std::uint32_t> Pixels(std::uint32_t count, std::uint32_t seed) {
    std::vector<std::uint32_t> pixels(count);
    // Deterministic values that differ by position and by seed, so a shifted or swapped pixel
    // shows up in a byte comparison.
    for (std::uint32_t i = 0; i < count; ++i) pixels[i] = (seed + i) * 0x01030507u;
    return pixels;
  }
  static PsdLayer Layer(std::string name, std::int32_t left, std::int32_t top, std::uint32_t width,
                        std::uint32_t height, std::uint8_t opacity = 255) {
    // Every helper layer is ARGB with RLE channels and seed 1, so its pixels only matter where a
    // test reads them back.
    PsdLayer layer =
        PsdLayer::Argb(std::move(name), left, top, width, height, Pixels(width * height, 1), test::kPsdRle);
    layer.opacity = opacity;
    return layer;
  }
};

// The layer-naming example: bottom to top 'bg', 'a', and a group 'ui' holding 'ok|box' under
// 'c|center'.
PsdDocument NamingExample() {
  PsdDocument doc{.width = 16, .height = 16};
  auto layer = [](std::string name, std::int32_t left, std::int32_t top, std::uint32_t width, std::uint32_t height,
                  std::uint8_t opacity) {
    PsdLayer l = PsdLayer::Argb(std::move(name), left, top, width, height,
                                std::vector<std::uint32_t>(width * height, 0xFF336699u), test::kPsdRle);
    l.opacity = opacity;
    return l;
  };
  doc.layers.push_back(layer("bg", 0, 0, 16, 16, 255));
  doc.layers.push_back(layer("a", 1, 2, 3, 4, 200));
  // A group is listed bottom to top: its end marker first, then its layers, then the start marker
  // carrying the name, so 'ok|box' and 'c|center' fall inside 'ui'.
  doc.layers.push_back(PsdLayer::GroupEnd());
  doc.layers.push_back(layer("ok|box", 2, 3, 6, 5, 100));
  doc.layers.push_back(layer("c|center", 4, 6, 5, 3, 50));
  doc.layers.push_back(PsdLayer::GroupStart("ui"));
  return doc;
}

TEST_F(PsdFileTest, NamingExampleGivesGroupPathsAndMarkers) {
  auto image = Open(NamingExample());
  ASSERT_NE(image, nullptr);
  // Six records: the background, 'a', both group markers and the two '|' layers.
  EXPECT_TRUE(Logged("Layers count: 6\n"));
  struct Expected {
    std::wstring name;
    math::Rect rect;
    int opacity, index;
    bool image;
  };
  // Entries run top to bottom. A 'c|' layer collapses to its centre point, 4 + 5/2 = 6 and 6 + 3/2
  // = 7, with zero size. Neither '|' layer is an image. The index is the layer's position among
  // all six records, background and markers included, so 'a' is 1 and 'c|center' is 4.
  const std::vector<Expected> expected = {
      {L"ui/c|center", {4 + 5 / 2, 6 + 3 / 2, 0, 0}, 50, 4, false},
      {L"ui/ok|box", {2, 3, 6, 5}, 100, 3, false},
      {L"a", {1, 2, 3, 4}, 200, 1, true},
  };
  ASSERT_EQ(image->GetImageCount(), static_cast<int>(expected.size()));
  for (int i = 0; i < image->GetImageCount(); ++i) {
    const Expected& e = expected[static_cast<std::size_t>(i)];
    SCOPED_TRACE(base::ToNarrow(e.name, base::EncodingUtf8));
    const base::ImageInfo* entry = image->GetImage(i);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(image->FindImage(e.name), entry);
    EXPECT_EQ(entry->name, e.name);
    EXPECT_EQ(entry->rect.x, e.rect.x);
    EXPECT_EQ(entry->rect.y, e.rect.y);
    EXPECT_EQ(entry->rect.width, e.rect.width);
    EXPECT_EQ(entry->rect.height, e.rect.height);
    EXPECT_EQ(entry->opacity, e.opacity);
    EXPECT_EQ(entry->index, e.index);
    EXPECT_EQ(entry->image, e.image);
    EXPECT_TRUE(entry->raw);
    EXPECT_FALSE(entry->atlas);
  }
  // Positions outside 0..2 give null, on either side.
  EXPECT_EQ(image->GetImage(-1), nullptr);
  EXPECT_EQ(image->GetImage(3), nullptr);
  // Neither the background, nor group markers, nor another case are entries.
  for (const wchar_t* name : {L"bg", L"ui", L"</Layer group>", L"c|center", L"UI/c|center", L"A", L""})
    EXPECT_EQ(image->FindImage(name), nullptr) << base::ToNarrow(name, base::EncodingUtf8);
  // A document has no folders nor files.
  std::vector<std::wstring> list;
  // On a document both calls report QS_OK, and the shared list shows that neither adds a name.
  EXPECT_EQ(image->FindFiles(L"", true, list, false), QS_OK);
  EXPECT_EQ(image->FindFolders(L"", list, false), QS_OK);
  EXPECT_TRUE(list.empty());
  // HasImage and IsFolder answer false even for a name FindImage resolves and a group that
  // prefixes entries.
  EXPECT_FALSE(image->HasImage(L"a"));
  EXPECT_FALSE(image->IsFolder(L"ui"));
}

TEST_F(PsdFileTest, GroupsNestAndNamesConvert) {
  struct Case {
    const char* name;
    std::vector<PsdLayer> layers;  // above the background
    Names expected;
  };
  // Each plain layer is 1x1 at the origin; only its name matters in these cases.
  auto plain = [](std::string name) { return Layer(std::move(name), 0, 0, 1, 1); };
  PsdLayer withUnicode = plain("short");
  withUnicode.unicodeName = u"long name";
  // Results run top to bottom. In the nested case 'c' sits directly in 'out', 'b' in 'in', and 'a'
  // back in 'out' after 'in' ends. A stray end marker is ignored, and an unclosed start still
  // prefixes every layer below it. The last case expects both the UTF-8 bytes of é and the single
  // byte 0xEF to become their accented letters.
  const std::vector<Case> cases = {
      {"no layers above the background", {}, {}},
      {"nested groups",
       {PsdLayer::GroupEnd(), plain("a"), PsdLayer::GroupEnd(), plain("b"), PsdLayer::GroupStart("in"), plain("c"),
        PsdLayer::GroupStart("out")},
       {L"out/c", L"out/in/b", L"out/a"}},
      {"closed group (section type 2)", {PsdLayer::GroupEnd(), plain("x"), PsdLayer::GroupStart("g", 2)}, {L"g/x"}},
      {"stray group end", {plain("a"), PsdLayer::GroupEnd(), PsdLayer::GroupEnd(), plain("b")}, {L"b", L"a"}},
      {"unclosed group", {plain("a"), PsdLayer::GroupStart("g"), plain("b")}, {L"b", L"g/a"}},
      {"short name, not the Unicode one", {withUnicode}, {L"short"}},
      {"system code page", {plain("caf\xC3\xA9"), plain("na\xEFve")}, {L"na\u00EFve", L"caf\u00E9"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PsdDocument doc{.width = 4, .height = 4};
    doc.layers.push_back(Layer("bg", 0, 0, 4, 4));
    // Every case sits on a full-size background, which never shows in the names.
    doc.layers.insert(doc.layers.end(), c.layers.begin(), c.layers.end());
    auto image = Open(doc);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(ListNames(*image), c.expected);
  }
  // A flat document: its merged image is the only record, the background.
  system.debugOutput.clear();
  auto image = Open(PsdDocument{.width = 4, .height = 4});
  ASSERT_NE(image, nullptr);
  // The earlier opens also logged counts, hence the clear above; a document with no layers still
  // reports one record, the merged image, yet has no entries.
  EXPECT_TRUE(Logged("Layers count: 1\n")) << system.debugOutput;
  EXPECT_EQ(image->GetImageCount(), 0);
  EXPECT_EQ(image->GetImage(0), nullptr);
}

TEST_F(PsdFileTest, StreamsHoldTheLayerPixels) {
  const std::vector<std::uint32_t> pixels = Pixels(5 * 3, 7);
  // Every compression scheme must decode to the same bytes.
  for (std::uint16_t compression : {test::kPsdRaw, test::kPsdRle, test::kPsdZip, test::kPsdZipPredicted}) {
    SCOPED_TRACE(compression);
    PsdDocument doc{.width = 8, .height = 8};
    doc.layers.push_back(Layer("bg", 0, 0, 8, 8));
    doc.layers.push_back(PsdLayer::Argb("a", 2, 1, 5, 3, pixels, compression));
    // A zero-sized layer still becomes an entry but has no pixels to stream.
    doc.layers.push_back(PsdLayer::Argb("empty", 0, 0, 0, 0, {}, compression));
    // A non-ASCII path reaches the reader in the system code page.
    auto image = Open(doc, "d\xC3\xA9" "cor");
    ASSERT_NE(image, nullptr);
    // Two entries, 'a' and 'empty'; the background is not one.
    ASSERT_EQ(image->GetImageCount(), 2);

    std::unique_ptr<base::Stream> stream = image->OpenStream(L"a");
    ASSERT_NE(stream, nullptr);
    const std::string bytes = ReadAll(*stream);
    // Four bytes per pixel, compared against the pixels' in-memory layout, so the stream holds
    // each 32-bit value in native byte order.
    ASSERT_EQ(bytes.size(), pixels.size() * 4);
    EXPECT_EQ(std::memcmp(bytes.data(), pixels.data(), bytes.size()), 0);
    // Through the entry's file as well.
    std::unique_ptr<file::FileInfo> info = image->Open(L"a");
    ASSERT_NE(info, nullptr);
    stream = info->OpenStream();
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(ReadAll(*stream), bytes);

    // An entry without pixels and names that are not entries give no stream.
    EXPECT_NE(image->FindImage(L"empty"), nullptr);
    EXPECT_EQ(image->OpenStream(L"empty"), nullptr);
    for (const wchar_t* name : {L"bg", L"A", L"nope", L""}) EXPECT_EQ(image->OpenStream(name), nullptr);
  }
}

TEST_F(PsdFileTest, ImageInfoDescribesTheEntry) {
  auto image = Open(NamingExample());
  ASSERT_NE(image, nullptr);

  // The out index: the empty extension's position, the last of several; untouched without one.
  struct Case {
    std::vector<std::wstring_view> list;
    int index;
  };
  // -7 is a sentinel no real position can take, so an index left untouched stays visible; {'',
  // '.png', '', '.dds'} has the empty extension at 0 and 2 and reports 2.
  const std::vector<Case> cases = {
      {{}, -7}, {{L".png"}, -7}, {{L""}, 0}, {{L".png", L""}, 1}, {{L"", L".png", L"", L".dds"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.list.size() << " extensions, index " << c.index);
    const file::ExtensionList extensions(std::span<const std::wstring_view>(c.list));
    int index = -7;
    std::unique_ptr<file::ImageFileInfo> info = image->GetImageInfo(L"ui/c|center", extensions, &index);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(index, c.index);
    index = -7;
    EXPECT_NE(image->Open(L"ui/c|center", extensions, &index), nullptr);
    EXPECT_EQ(index, c.index);
    // A null out pointer is accepted.
    EXPECT_NE(image->GetImageInfo(L"ui/c|center", extensions, nullptr), nullptr);
    index = -7;
    // A missing name fails both lookups without touching the index.
    EXPECT_EQ(image->GetImageInfo(L"missing", extensions, &index), nullptr);
    EXPECT_EQ(image->Open(L"missing", extensions, &index), nullptr);
    EXPECT_EQ(index, -7);
  }

  // Without an extension list the info still describes the entry: its name is the part after the
  // last '/', its full path is the whole entry name, and it counts as inside an archive, the
  // document.
  std::unique_ptr<file::ImageFileInfo> info = image->GetImageInfo(L"ui/c|center");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->GetName(), L"c|center");
  EXPECT_EQ(info->GetFullPath(), L"ui/c|center");
  EXPECT_EQ(&info->GetContainer(), image.get());
  EXPECT_TRUE(info->IsInArchive());
  // A copy of the description, not the entry itself.
  const base::ImageInfo* entry = image->FindImage(L"ui/c|center");
  ASSERT_NE(entry, nullptr);
  // The info holds its own ImageInfo, so its fields match the entry's without being the entry.
  EXPECT_NE(static_cast<const base::ImageInfo*>(info.get()), entry);
  EXPECT_EQ(info->name, entry->name);
  // The marker's centre point, 4 + 5/2 and 6 + 3/2.
  EXPECT_EQ(info->rect.x, 6);
  EXPECT_EQ(info->rect.y, 7);
  EXPECT_EQ(info->rect.width, 0);
  EXPECT_EQ(info->opacity, 50);
  EXPECT_EQ(info->index, 4);
  EXPECT_FALSE(info->image);
  EXPECT_TRUE(info->raw);
}

TEST_F(PsdFileTest, RepeatedNamesKeepTheUpperLayer) {
  PsdDocument doc{.width = 8, .height = 8};
  doc.layers.push_back(Layer("bg", 0, 0, 8, 8));
  // Lower 'x' at record 1: one known pixel and opacity 10, so the checks below can tell it from
  // the upper one.
  doc.layers.push_back(PsdLayer::Argb("x", 0, 0, 1, 1, {{0xFF000001u}}));
  doc.layers.back().opacity = 10;
  doc.layers.push_back(Layer("y", 0, 0, 1, 1));
  doc.layers.push_back(PsdLayer::GroupEnd());
  doc.layers.push_back(Layer("x", 0, 0, 1, 1));  // "g/x": another name
  doc.layers.push_back(PsdLayer::GroupStart("g"));
  // Upper 'x' at record 6: at (3, 4), two known pixels, opacity 20.
  doc.layers.push_back(PsdLayer::Argb("x", 3, 4, 2, 1, {{0xFF000002u, 0xFF000003u}}));
  doc.layers.back().opacity = 20;
  auto image = Open(doc);
  ASSERT_NE(image, nullptr);

  // Four records top to bottom but three distinct names; both plain 'x' records point at the upper
  // layer's entry, so positions 0 and 3 return the same pointer.
  EXPECT_EQ(ListNames(*image), (Names{L"x", L"g/x", L"y", L"x"}));
  EXPECT_EQ(image->GetImageCount(), 3);
  const base::ImageInfo* x = image->FindImage(L"x");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(image->GetImage(0), x);
  EXPECT_EQ(image->GetImage(3), x);
  EXPECT_EQ(x->index, 6);
  EXPECT_EQ(x->opacity, 20);
  EXPECT_EQ(x->rect.x, 3);
  EXPECT_EQ(x->rect.width, 2);
  std::unique_ptr<base::Stream> stream = image->OpenStream(L"x");
  ASSERT_NE(stream, nullptr);
  const std::uint32_t upper[] = {0xFF000002u, 0xFF000003u};
  // The stream holds the upper layer's two pixels, not the lower layer's one.
  EXPECT_EQ(ReadAll(*stream), std::string(reinterpret_cast<const char*>(upper), sizeof upper));
}

// Names join every enclosing group's name: 1,000 nested groups of 200-character names over
// 1,000 layers took 1.5 GB of names from a document of 300 KB.
TEST_F(PsdFileTest, NestedGroupNamesAreBounded) {
  constexpr int kDepth = 1000;
  PsdDocument doc{.width = 1, .height = 1};
  doc.layers.push_back(PsdLayer::Argb("bg", 0, 0, 0, 0, {}));
  // A thousand zero-sized layers x0..x999 topped by a thousand group starts with no end markers,
  // so every layer sits inside all of them.
  for (int i = 0; i < kDepth; ++i) doc.layers.push_back(PsdLayer::Argb("x" + std::to_string(i), 0, 0, 0, 0, {}));
  for (int i = 0; i < kDepth; ++i) doc.layers.push_back(PsdLayer::GroupStart(std::string(200, 'g')));
  std::unique_ptr<file::ImageContainer> image;
  // The whole open must grow peak memory by less than 64 MB.
  EXPECT_LT(test::PeakMemoryGrowthMb([&] { image = Open(doc); }), 64);
  ASSERT_NE(image, nullptr);
  // The first layers are taken whole, the rest left out with a line in the log.
  ASSERT_GT(image->GetImageCount(), 0);
  EXPECT_LT(image->GetImageCount(), kDepth);
  const std::wstring& name = image->GetImage(0)->name;
  // The top layer x999 is taken whole: 1,000 groups of 200 characters plus '/' give 201,000
  // characters, and 'x999' adds 4.
  EXPECT_EQ(name.size(), kDepth * 201u + 4);
  EXPECT_TRUE(name.ends_with(L"/x999"));
  EXPECT_TRUE(Logged("layers left out"));
}

TEST_F(PsdFileTest, RejectedDocumentGivesAnEmptyContainer) {
  PsdDocument valid = NamingExample();
  // Valid bytes, later cut to half their length.
  const test::PsdBytes bytes = test::WritePsd(valid);
  PsdDocument badSignature = valid;
  badSignature.signature = "8BPX";
  const test::PsdBytes badBytes = test::WritePsd(badSignature);
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"not a document", "doc"},
      {"empty file", ""},
      {"bad signature", std::string(badBytes.begin(), badBytes.end())},
      {"cut in half", std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    system.debugOutput.clear();
    Put("bad.psd", c.bytes);
    // Even on unreadable bytes the .psd file goes to the PSD reader, which logs that it cannot
    // read the document and exposes no entries.
    std::unique_ptr<file::ImageContainer> image = files().OpenImageContainer(L"bad");
    ASSERT_NE(dynamic_cast<file::PsdFile*>(image.get()), nullptr);
    EXPECT_TRUE(Logged("bad.psd(0): cannot read the document")) << system.debugOutput;
    // No layer count is logged, so no layer records were reported.
    EXPECT_FALSE(Logged("Layers count"));
    EXPECT_EQ(image->GetImageCount(), 0);
    EXPECT_EQ(image->GetImage(0), nullptr);
    EXPECT_EQ(image->FindImage(L"a"), nullptr);
    EXPECT_EQ(image->OpenStream(L"a"), nullptr);
    EXPECT_EQ(image->GetImageInfo(L"a"), nullptr);
  }
}

}  // namespace
