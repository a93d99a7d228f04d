// libFuzzer entry: any bytes as the "layers.xml" of a layer folder. The folder is read, its
// entries looked up and listed as the layouts and sprite sets ask, and the folder read as
// a sprite set, without a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Core/Base/ImageInfo.h"
#include "Core/Base/Stream.h"
#include "Core/File/FileManager.h"
#include "Core/File/ImageContainer.h"
#include "Core/File/ImageFileInfo.h"
#include "Core/Render/TextureExtensions.h"
#include "Src/td/draw/sprites/TDSpriteSet.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

constexpr int kMaxEntries = 64;
// Look-ups that ask the file system (image files beside the index) for the first few only.
constexpr int kMaxFileLookups = 4;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool started = [] {
    fuzz::EnterScratch();
    std::filesystem::create_directories(fuzz::ScratchPath("set"));
    return true;
  }();
  (void)started;
  fuzz::WriteFile(fuzz::ScratchPath("set/layers.xml"), data, size);

  std::unique_ptr<file::ImageContainer> folder = file::FileManager::Instance()->OpenImageContainer(L"set");
  if (!folder) fuzz::Fail("a folder did not open as a layer folder");
  const file::ExtensionList extensions(std::span<const std::wstring_view>{render::kTextureExtensions});
  const int count = folder->GetImageCount();
  std::vector<std::wstring> names;
  for (int i = -1; i <= count && i < kMaxEntries; ++i) {
    const base::ImageInfo* image = folder->GetImage(i);
    if ((image != nullptr) != (i >= 0 && i < count)) fuzz::Fail("GetImage disagrees with the count");
    if (!image) continue;
    names.push_back(image->name);
    if (folder->FindImage(image->name) == nullptr) fuzz::Fail("a listed entry is not found by name");
    folder->GetImageInfo(image->name);
    folder->HasImage(image->name);
    folder->IsFolder(image->name);
    if (i >= kMaxFileLookups) continue;
    int index = -1;
    folder->GetImageInfo(image->name, extensions, &index);
    folder->HasImageFile(image->name);
    folder->OpenStream(image->name);
  }
  std::vector<std::wstring> listed;
  for (const wchar_t* base : {L"", L"button", L"ui/", L"//"}) {
    folder->FindFiles(base, false, listed, false);
    folder->FindFiles(base, true, listed, true);
    folder->FindFolders(base, listed, false);
  }
  for (const std::wstring& name : names) folder->FindFolders(name, listed, true);

  // The same folder as the game's sprite sets read it.
  TDSpriteSet set(L"set");
  set.frames("walk");
  set.findFrame(names.empty() ? L"x" : names.front(), "idle");
  return 0;
}
