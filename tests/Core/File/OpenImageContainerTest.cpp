/*
 * Checks how the file manager resolves an image path to a container: a folder of layers, a layered
 * document, or nothing, first from loose files and then from a pack built from the same tree. The
 * `check` lambda runs one table of cases in both states, so each expectation about kind, path,
 * root path and owning container must hold both loose and packed. Only the path prefix and the
 * owning container may differ between the two runs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "Core/File/ImageFileInfo.h"
#include "Core/File/PackWriter.h"
#include "Core/File/PsdFile.h"
#include "Core/File/PsdFolder.h"
#include "tests/Core/File/LayeredImageFixture.h"

namespace {

class OpenImageContainerTest : public test::LayeredImageTest {};

TEST_F(OpenImageContainerTest, FolderThenDocumentThenNothing) {
  Put("td/ui/layers.xml", "<Layers><Layer name=\"a\" x=\"3\"/></Layers>");
  Put("td/ui/a.png", "png bytes");
  Put("td/ui.psd", "doc");  // a folder wins over a document of the same name
  Put("td/doc.psd", "doc");
  Put("td/plain", "doc");
  Put("td/both.psd", "doc");
  Put("td/both", "doc");
  Put("td/dir.psd/inner", "x");  // a folder is no document

  enum Kind { kNone, kFolder, kDocument };
  struct Case {
    const wchar_t* path;
    Kind kind;
    const wchar_t* opened;  // the container's path, relative to the pack when packed
  };
  // "td/both" opens "both.psd" even though a plain "both" file also exists, so the extension is
  // tried first. "td/dir" finds only a folder named "dir.psd" and gives nothing.
  const std::vector<Case> cases = {
      {L"td/ui", kFolder, L"ui"},
      {L"td/doc", kDocument, L"doc.psd"},
      {L"td/doc.psd", kDocument, L"doc.psd"},
      {L"td/plain", kDocument, L"plain"},
      {L"td/both", kDocument, L"both.psd"},
      {L"td/dir", kNone, nullptr},
      {L"td/missing", kNone, nullptr},
  };
  auto check = [&](bool packed) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << base::ToNarrow(c.path, base::EncodingUtf8) << (packed ? " packed" : " loose"));
      std::unique_ptr<file::ImageContainer> image = files().OpenImageContainer(c.path);
      if (c.kind == kNone) {
        EXPECT_EQ(image, nullptr);
        continue;
      }
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(image->GetPath(), (packed ? L"" : L"td/") + std::wstring(c.opened));
      EXPECT_EQ(image->GetRootPath(), L"td/" + std::wstring(c.opened) + L"/");
      EXPECT_EQ(&image->GetFileContainer() == &files(), !packed);
      if (c.kind == kDocument) {
        EXPECT_NE(dynamic_cast<file::PsdFile*>(image.get()), nullptr);
        continue;
      }
      ASSERT_NE(dynamic_cast<file::PsdFolder*>(image.get()), nullptr);
      ASSERT_EQ(image->GetImageCount(), 1);
      int index = -1;
      std::unique_ptr<file::FileInfo> info = image->Open(L"a", {L".png"}, &index);
      ASSERT_NE(info, nullptr);
      EXPECT_EQ(index, 0);
      EXPECT_EQ(info->IsInArchive(), packed);
      EXPECT_EQ(dynamic_cast<file::ImageFileInfo&>(*info).rect.x, 3);
      auto stream = info->OpenStream();
      ASSERT_NE(stream, nullptr);
      EXPECT_EQ(ReadAll(*stream), "png bytes");
    }
  };
  check(false);

  // The pack is written from the loose tree, the tree is deleted and the pack is mounted at "td/",
  // so the second pass can only succeed by reading from the pack.
  ASSERT_EQ(file::WritePack(L"td/", L"data.dat"), QS_OK);
  std::filesystem::remove_all(dir / "td");
  files().Mount(L"td/", L"data.dat");
  check(true);
}

}  // namespace
