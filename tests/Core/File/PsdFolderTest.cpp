/*
 * Checks PsdFolder, a layered image backed by a directory whose layers.xml lists one Layer element
 * per entry. The fixture writes the index under 'ui' and builds the folder from the file manager,
 * and the folder answers every lookup from that index. Tests cover attributes carried from element
 * to element, atlas coordinates, repeated names, and broken or missing indexes. They also cover
 * file and folder listings with their case rules, and how an entry finds its image file by
 * extension.
 */
#include <gtest/gtest.h>

#include <span>
#include <string_view>
#include <vector>

#include "Core/Base/Encoding.h"
#include "Core/Base/ImageInfo.h"
#include "Core/Base/Path.h"
#include "Core/File/ImageFileInfo.h"
#include "Core/File/PsdFolder.h"
#include "tests/Core/File/LayeredImageFixture.h"

namespace {

using Names = std::vector<std::wstring>;

class PsdFolderTest : public test::LayeredImageTest {
 protected:
  // The index is written before the folder is built, since the folder reads it on construction.
  std::unique_ptr<file::PsdFolder> Folder(const std::string& index) {
    Put("ui/layers.xml", index);
    return std::make_unique<file::PsdFolder>(L"ui", files());
  }
  static Names ListNames(file::ImageContainer& folder) {
    Names names;
    // Here the count includes repeated names (3 for a, b, a), so iterating to GetImageCount
    // reaches every element.
    for (int i = 0; i < folder.GetImageCount(); ++i) names.push_back(folder.GetImage(i)->name);
    return names;
  }
};

// Groups written in file order so that a sub-folder's entries are not next to each other.
constexpr const char* kButtons = R"(<Layers>
  <Layer name="bg"/>
  <Layer name="button/big_ok/normal"/>
  <Layer name="button/plain"/>
  <Layer name="button/small_cancel/normal"/>
  <Layer name="button/big_ok/hover"/>
  <Layer name="Button"/>
  <Layer name="icons/star"/>
</Layers>)";

TEST_F(PsdFolderTest, EntriesTakeTheirAttributes) {
  // Attributes: x, y, width and height for the rectangle, opacity, ind for the index, atlas, and
  // tu1/tv1/tu2/tv2 for the atlas coordinates.
  auto folder = Folder(
      "<Layers>\n"
      "  <Layer name=\"plain\"/>\n"
      "  <Layer name=\"bg\" x=\"1\" y=\"2\" width=\"30\" height=\"40\" opacity=\"128\" ind=\"7\"/>\n"
      "  <Layer name=\"star\" x=\"5\" atlas=\"atlas.png\" tu1=\"0.25\" tv1=\"0.5\" tu2=\"0.75\" tv2=\"1.0\"\n"
      "         opacity=\"200\" ind=\"3\"/>\n"
      // Missing numbers keep the element before's; the rectangle does not.
      "  <Layer name=\"moon\" y=\"9\" atlas=\"sub/moon.png\"/>\n"
      "  <Layer name=\"bad\xFFname\" opacity=\"not a number\" tu1=\"0\"/>\n"
      "  <Layer name=\"half\" atlas=\"a.png\"/>\n"
      "</Layers>");
  struct Expected {
    std::wstring name;
    math::Rect rect;
    int opacity, index;
    std::wstring atlasName;  // empty: no atlas
    math::Vector2 uvOffset, uvSize;
  };
  // Star traces to offset (tu1, 1 - tv2) = (0.25, 0) and size (tu2 - tu1, tv2 - tv1) = (0.5, 0.5);
  // moon keeps these, opacity 200 and index 3, but its x drops back to 0. Byte 0xFF becomes
  // U+FFFD, 'not a number' leaves 200, and with no atlas the UV stays (0,0),(1,1) though tu1 was
  // read. 'half' takes tu1 = 0 from 'bad' and the rest from star, giving size (0.75, 0.5).
  const std::vector<Expected> expected = {
      {L"plain", {0, 0, 0, 0}, 255, 0, L"", {0, 0}, {1, 1}},
      {L"bg", {1, 2, 30, 40}, 128, 7, L"", {0, 0}, {1, 1}},
      {L"star", {5, 0, 0, 0}, 200, 3, L"ui/atlas.png", {0.25f, 0.0f}, {0.5f, 0.5f}},
      {L"moon", {0, 9, 0, 0}, 200, 3, L"ui/sub/moon.png", {0.25f, 0.0f}, {0.5f, 0.5f}},
      {L"bad\uFFFDname", {0, 0, 0, 0}, 200, 3, L"", {0, 0}, {1, 1}},
      {L"half", {0, 0, 0, 0}, 200, 3, L"ui/a.png", {0.0f, 0.0f}, {0.75f, 0.5f}},
  };
  ASSERT_EQ(folder->GetImageCount(), static_cast<int>(expected.size()));
  for (int i = 0; i < folder->GetImageCount(); ++i) {
    const Expected& e = expected[static_cast<std::size_t>(i)];
    SCOPED_TRACE(base::ToNarrow(e.name, base::EncodingUtf8));
    const base::ImageInfo* image = folder->GetImage(i);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(folder->FindImage(e.name), image);
    EXPECT_EQ(image->name, e.name);
    EXPECT_EQ(image->rect.x, e.rect.x);
    EXPECT_EQ(image->rect.y, e.rect.y);
    EXPECT_EQ(image->rect.width, e.rect.width);
    EXPECT_EQ(image->rect.height, e.rect.height);
    EXPECT_EQ(image->opacity, e.opacity);
    EXPECT_EQ(image->index, e.index);
    // Every entry here is an image and none is raw, unlike the PSD container's layers.
    EXPECT_TRUE(image->image);
    EXPECT_FALSE(image->raw);
    EXPECT_EQ(image->atlas, !e.atlasName.empty());
    EXPECT_EQ(image->atlasName, e.atlasName);
    EXPECT_FLOAT_EQ(image->uvOffset.x, e.uvOffset.x);
    EXPECT_FLOAT_EQ(image->uvOffset.y, e.uvOffset.y);
    EXPECT_FLOAT_EQ(image->uvSize.x, e.uvSize.x);
    EXPECT_FLOAT_EQ(image->uvSize.y, e.uvSize.y);
  }
  EXPECT_EQ(folder->GetImage(-1), nullptr);
  EXPECT_EQ(folder->GetImage(folder->GetImageCount()), nullptr);
  EXPECT_EQ(folder->FindImage(L"BG"), nullptr);  // lookups are case-sensitive
}

TEST_F(PsdFolderTest, RepeatedNameRefersToTheFirstEntry) {
  auto folder = Folder(R"(<Layers>
    <Layer name="a" x="1" ind="0"/>
    <Layer name="b" x="2" ind="1"/>
    <Layer name="a" x="3" ind="2" atlas="atlas.png" tu1="0" tv1="0" tu2="0.5" tv2="0.5"/>
  </Layers>)");
  // The count includes the repeat, yet position 2 returns the first 'a' entry.
  ASSERT_EQ(folder->GetImageCount(), 3);
  const base::ImageInfo* first = folder->FindImage(L"a");
  EXPECT_EQ(folder->GetImage(0), first);
  EXPECT_EQ(folder->GetImage(2), first);
  EXPECT_EQ(first->rect.x, 1);
  EXPECT_EQ(first->index, 0);
  // The repeated element's atlas is written into the first entry.
  EXPECT_TRUE(first->atlas);
  EXPECT_EQ(first->atlasName, L"ui/atlas.png");
  // uvOffset.y is 1 - tv2 = 0.5 and uvSize.x is tu2 - tu1 = 0.5, while the first entry keeps its
  // own x and index.
  EXPECT_FLOAT_EQ(first->uvOffset.y, 0.5f);
  EXPECT_FLOAT_EQ(first->uvSize.x, 0.5f);
}

TEST_F(PsdFolderTest, UnusableIndexLeavesTheFolderEmpty) {
  struct Case {
    const char* label;
    const char* index;  // null: no layers.xml
    Names names;
    const char* log;
  };
  const std::vector<Case> cases = {
      {"missing", nullptr, {}, "no layer index"},
      {"empty file", "", {}, "not well-formed"},
      {"ill-formed", "<Layers><Layer name=\"a\">", {}, "not well-formed"},
      {"other root", "<Other><Layer name=\"a\"/></Other>", {}, "without a Layers element"},
      {"nameless layer ends the list", "<Layers><Layer name=\"a\"/><Layer x=\"1\"/><Layer name=\"b\"/></Layers>",
       {L"a"}, "without a name ends the index after 1 entries"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The directory is rebuilt per case so no case sees an index left by the one before.
    std::filesystem::remove_all(dir / "ui");
    std::filesystem::create_directories(dir / "ui");
    if (c.index) Put("ui/layers.xml", c.index);
    system.debugOutput.clear();
    file::PsdFolder folder(L"ui", files());
    EXPECT_EQ(ListNames(folder), c.names);
    EXPECT_TRUE(Logged(c.log)) << system.debugOutput;
    // No case yields a 'b' entry; in the last one the nameless element stops reading before 'b'.
    EXPECT_EQ(folder.FindImage(L"b"), nullptr);
    EXPECT_EQ(folder.GetImageInfo(L"b"), nullptr);
    EXPECT_FALSE(folder.HasImage(L"b"));
    Names all;
    // Recursive and relative, every entry is listed, so the result equals the names.
    EXPECT_EQ(folder.FindFiles(L"", true, all, true), QS_OK);
    EXPECT_EQ(all, c.names);
  }
}

TEST_F(PsdFolderTest, FindFiles) {
  auto folder = Folder(kButtons);
  struct Case {
    const wchar_t* folder;
    bool recursive, relative;
    Names expected;
  };
  // Without recursion only names with no further '/' below the folder are listed. A trailing '/'
  // or '\\' is accepted. 'butt' matches nothing although it prefixes 'button/...', and 'Button'
  // has no '/' so it never falls under 'button'. Recursive results keep index order.
  const std::vector<Case> cases = {
      {L"", false, false, {L"bg", L"Button"}},
      {L"", true, true,
       {L"bg", L"button/big_ok/normal", L"button/plain", L"button/small_cancel/normal", L"button/big_ok/hover",
        L"Button", L"icons/star"}},
      {L"button", false, true, {L"plain"}},
      {L"button\\", false, false, {L"button/plain"}},
      // The folder is lower-cased; the names keep their case.
      {L"BUTTON/", true, true, {L"big_ok/normal", L"plain", L"small_cancel/normal", L"big_ok/hover"}},
      {L"button/big_ok", true, false, {L"button/big_ok/normal", L"button/big_ok/hover"}},
      {L"butt", true, true, {}},
      {L"missing", true, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << base::ToNarrow(c.folder, base::EncodingUtf8) << " recursive " << c.recursive
                                    << " relative " << c.relative);
    // The 'kept' name shows that FindFiles appends to the list instead of replacing it.
    Names list{L"kept"};
    EXPECT_EQ(folder->FindFiles(c.folder, c.recursive, list, c.relative), QS_OK);
    Names expected{L"kept"};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(list, expected);
  }
}

TEST_F(PsdFolderTest, FindFoldersAndFolderTests) {
  auto folder = Folder(kButtons);
  struct Case {
    const wchar_t* folder;
    Names folders;
  };
  // Bare names, each once, in key order, with or without the relative flag: the window
  // layouts list the button groups of "button" without it.
  const std::vector<Case> cases = {
      {L"", {L"button", L"icons"}},
      {L"button", {L"big_ok", L"small_cancel"}},
      {L"Button/", {L"big_ok", L"small_cancel"}},
      {L"button/big_ok", {}},
      {L"icons", {}},
      {L"missing", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(base::ToNarrow(c.folder, base::EncodingUtf8));
    for (bool relative : {false, true}) {
      Names list;
      EXPECT_EQ(folder->FindFolders(c.folder, list, relative), QS_OK);
      EXPECT_EQ(list, c.folders);
    }
    // A folder in this sense holds sub-folders.
    EXPECT_EQ(folder->IsFolder(c.folder), !c.folders.empty());
  }
  // 'button/big_ok' holds only entries, so it is not a folder here, and an entry path such as
  // 'button/plain' is not one either.
  EXPECT_FALSE(folder->IsFolder(L"button/plain"));

  // The query is lower-cased, the keys are not: an entry written with capitals is never
  // found.
  EXPECT_TRUE(folder->HasImage(L"bg"));
  // 'BG' lowers to the key 'bg', and 'Button/Plain' to 'button/plain'.
  EXPECT_TRUE(folder->HasImage(L"BG"));
  EXPECT_TRUE(folder->HasImage(L"Button/Plain"));
  // 'Button' lowers to 'button', which is no entry, while FindImage, which does not lower the
  // name, finds the capitalised entry.
  EXPECT_FALSE(folder->HasImage(L"Button"));
  EXPECT_NE(folder->FindImage(L"Button"), nullptr);
  // 'icons' names a folder, not an entry.
  EXPECT_FALSE(folder->HasImage(L"icons"));
}

TEST_F(PsdFolderTest, ImageInfoFindsTheEntryFile) {
  Put("ui/bg.png", "png bytes");
  Put("ui/button/plain.jpg", "jpg bytes");
  // Only bg and button/plain have files beside the index; star is an atlas entry and nofile has no
  // file.
  auto folder = Folder(R"(<Layers>
    <Layer name="bg" x="4" width="8"/>
    <Layer name="button/plain"/>
    <Layer name="star" atlas="atlas.png" tu1="0" tv1="0" tu2="1" tv2="1"/>
    <Layer name="nofile"/>
  </Layers>)");
  struct Case {
    const wchar_t* name;
    std::vector<std::wstring_view> extensions;
    const wchar_t* fullPath;  // null: no info
    int index;                // -1: left alone
    const char* bytes;        // the stream through the info; null: none
  };
  // The out index is the position of the extension that found a file: '.png' at 1 for bg, '.jpg'
  // at 1 for button/plain. The empty extension at 0 is passed over since no bare 'bg' file exists.
  // With no extensions the entry comes back under its bare name with no stream. 'BG' fails because
  // this lookup is case-sensitive.
  const std::vector<Case> cases = {
      {L"bg", {}, L"bg", -1, nullptr},
      {L"bg", {L".dds", L".png"}, L"bg.png", 1, "png bytes"},
      {L"bg", {L"", L".png"}, L"bg.png", 1, "png bytes"},
      {L"button/plain", {L".png", L".jpg"}, L"button/plain.jpg", 1, "jpg bytes"},
      {L"star", {L".png"}, L"star", -1, nullptr},  // atlas entries are the name itself
      {L"nofile", {L".png"}, nullptr, -1, nullptr},
      {L"missing", {}, nullptr, -1, nullptr},
      {L"BG", {L".png"}, nullptr, -1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << base::ToNarrow(c.name, base::EncodingUtf8) << " with "
                                    << c.extensions.size() << " extensions");
    const file::ExtensionList extensions{std::span<const std::wstring_view>(c.extensions)};
    int index = -1;
    std::unique_ptr<file::ImageFileInfo> info = folder->GetImageInfo(c.name, extensions, &index);
    EXPECT_EQ(index, c.index);
    // Open is the same lookup.
    int openIndex = -1;
    std::unique_ptr<file::FileInfo> opened = folder->Open(c.name, extensions, &openIndex);
    EXPECT_EQ(opened != nullptr, c.fullPath != nullptr);
    EXPECT_EQ(openIndex, c.index);
    if (!c.fullPath) {
      EXPECT_EQ(info, nullptr);
      continue;
    }
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetFullPath(), c.fullPath);
    // GetName is the file title, such as 'plain' for 'button/plain', while the copied name keeps
    // the whole entry name.
    EXPECT_EQ(info->GetName(), base::GetFileTitle(c.name));
    EXPECT_EQ(&info->GetContainer(), folder.get());
    // A folder entry is a plain file, not inside an archive.
    EXPECT_FALSE(info->IsInArchive());
    EXPECT_EQ(info->name, c.name);
    EXPECT_EQ(info->rect.x, folder->FindImage(c.name)->rect.x);
    EXPECT_EQ(info->atlas, folder->FindImage(c.name)->atlas);
    auto stream = info->OpenStream();
    if (c.bytes) {
      ASSERT_NE(stream, nullptr);
      EXPECT_EQ(ReadAll(*stream), c.bytes);
    } else {
      EXPECT_EQ(stream, nullptr);
    }
  }
  // The root path is the folder name with a trailing '/'.
  EXPECT_EQ(folder->GetRootPath(), L"ui/");

  // HasImageFile needs an actual file, so the atlas entry and the entry without one answer false.
  EXPECT_TRUE(folder->HasImageFile(L"bg"));
  EXPECT_TRUE(folder->HasImageFile(L"button/plain"));
  EXPECT_FALSE(folder->HasImageFile(L"star"));
  EXPECT_FALSE(folder->HasImageFile(L"nofile"));
}

}  // namespace
