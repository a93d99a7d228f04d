/*
 * Builds an image container from the folder's "layers.xml" index, read once through the file
 * container during construction. Each Layer element becomes an ImageInfo in a name-keyed map; a
 * list in file order holds pointers into that map, which stay valid because std::map nodes never
 * move. Lookups go through the map. FindFiles walks the list, while FindFolders and IsFolder walk
 * the map in key order. Pixels are never held: streams and file checks go back to the file
 * container at path + "/" + name.
 */
#include "Core/File/PsdFolder.h"

#include <tinyxml2.h>

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

#include "Core/Base/LogStatement.h"
#include "Core/Base/Path.h"
#include "Core/Base/Stream.h"
#include "Core/Base/TextFile.h"
#include "Core/File/FileContainer.h"
#include "Core/File/FileInfo.h"
#include "Core/File/ImageFileInfo.h"
#include "Core/Render/TextureExtensions.h"

namespace file {
namespace {

constexpr std::wstring_view kIndexFile = L"layers.xml";
constexpr const char* kRootElement = "Layers";
constexpr const char* kLayerElement = "Layer";
// Far beyond any real index; a larger file is not read into memory.
constexpr std::uint32_t kMaxIndexSize = 64u << 20;

// Only A to Z change: names are compared unit by unit, not by locale.
std::wstring LowerAscii(std::wstring text) {
  for (wchar_t& c : text) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  return text;
}

// Keys are matched against this prefix as stored, so an index name with capitals never falls under
// any folder.
std::wstring FolderPrefix(const std::wstring& folder) { return LowerAscii(base::NormalizeDirectory(folder)); }

}  // namespace

PsdFolder::PsdFolder(std::wstring path, FileContainer& container) : ImageContainer(std::move(path), container) {
  ReadIndex();
}

PsdFolder::~PsdFolder() = default;

void PsdFolder::ReadIndex() {
  const std::wstring indexPath = FilePath(std::wstring(kIndexFile));
  std::string text;
  // A missing file, an unreadable file, or one over kMaxIndexSize leaves the container empty.
  if (!base::ReadWholeFile(GetFileContainer(), indexPath, text, kMaxIndexSize)) {
    QS_LOG(L"%s(0): no layer index\n") << indexPath;
    return;
  }
  tinyxml2::XMLDocument document;
  if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
    QS_LOG(L"%s(0): layer index is not well-formed (%s)\n")
        << indexPath << base::ToWide(document.ErrorStr(), base::EncodingUtf8);
    return;
  }
  const tinyxml2::XMLElement* root = document.FirstChildElement(kRootElement);
  if (!root) {
    QS_LOG(L"%s(0): layer index without a Layers element\n") << indexPath;
    return;
  }

  // The exported indexes carry every attribute; where one is missing, the value of the
  // element before stands, starting from the defaults of an entry.
  int opacity = 255;
  int index = 0;
  double tu1 = 0.0, tv1 = 0.0, tu2 = 1.0, tv2 = 1.0;
  for (const tinyxml2::XMLElement* layer = root->FirstChildElement(kLayerElement); layer;
       layer = layer->NextSiblingElement(kLayerElement)) {
    const char* rawName = layer->Attribute("name");
    if (!rawName) {
      QS_LOG(L"%s(0): a layer without a name ends the index after %d entries\n")
          << indexPath << static_cast<int>(mList.size());
      // Every later element is ignored, even ones that have a name.
      break;
    }
    math::Rect rect;
    layer->QueryIntAttribute("x", &rect.x);
    layer->QueryIntAttribute("y", &rect.y);
    layer->QueryIntAttribute("width", &rect.width);
    layer->QueryIntAttribute("height", &rect.height);
    layer->QueryIntAttribute("opacity", &opacity);
    layer->QueryIntAttribute("ind", &index);
    layer->QueryDoubleAttribute("tu1", &tu1);
    layer->QueryDoubleAttribute("tv1", &tv1);
    layer->QueryDoubleAttribute("tu2", &tu2);
    layer->QueryDoubleAttribute("tv2", &tv2);

    std::wstring name = base::ToWide(rawName, base::EncodingUtf8);
    // A repeated name adds no entry: the list refers to the first one again.
    auto entry = mImages.try_emplace(name, name, rect, opacity, index, true, false).first;
    base::ImageInfo& image = entry->second;
    if (const char* atlas = layer->Attribute("atlas")) {
      const float u1 = static_cast<float>(tu1), v1 = static_cast<float>(tv1);
      const float u2 = static_cast<float>(tu2), v2 = static_cast<float>(tv2);
      image.atlas = true;
      // The atlas path is relative to the root path, not to this folder.
      image.atlasName = GetRootPath() + base::ToWide(atlas, base::EncodingUtf8);
      // v = 0 is the bottom of the atlas; the offset is the rectangle's top-left corner.
      image.uvOffset = {u1, 1.0f - v2};
      image.uvSize = {u2 - u1, v2 - v1};
    }
    mList.push_back(&image);
  }
}

std::unique_ptr<base::Stream> PsdFolder::OpenStream(const std::wstring& name) {
  return GetFileContainer().OpenStream(FilePath(name));
}

std::unique_ptr<ImageFileInfo> PsdFolder::GetImageInfo(const std::wstring& name, ExtensionList extensions,
                                                       int* index) {
  auto entry = mImages.find(name);
  if (entry == mImages.end()) return nullptr;
  const base::ImageInfo& image = entry->second;
  const bool inArchive = GetFileContainer().IsArchive();
  // Atlas entries live inside the shared texture, so no extension is tried and `index` is left
  // unchanged.
  if (image.atlas || extensions.empty()) {
    return std::make_unique<ImageFileInfo>(base::GetFileTitle(name), name, *this, inArchive, image);
  }
  int found = 0;
  // Exists reports which extension matched through `found`. That extension is appended to the file
  // name that is returned.
  if (!GetFileContainer().Exists(FilePath(name), extensions, &found)) return nullptr;
  if (index) *index = found;
  return std::make_unique<ImageFileInfo>(base::GetFileTitle(name),
                                         name + std::wstring(extensions[static_cast<std::size_t>(found)]), *this,
                                         inArchive, image);
}

const base::ImageInfo* PsdFolder::FindImage(const std::wstring& name) {
  auto entry = mImages.find(name);
  return entry == mImages.end() ? nullptr : &entry->second;
}

const base::ImageInfo* PsdFolder::GetImage(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= mList.size()) return nullptr;
  return mList[static_cast<std::size_t>(index)];
}

int PsdFolder::GetImageCount() { return static_cast<int>(mList.size()); }

QSResultEnum PsdFolder::FindFiles(const std::wstring& folder, bool recursive, std::vector<std::wstring>& list,
                                  bool relativeNames) {
  const std::wstring prefix = FolderPrefix(folder);
  for (const base::ImageInfo* image : mList) {
    if (!image->name.starts_with(prefix)) continue;
    // Non-recursive listing drops names that have another '/' after the prefix, meaning entries of
    // deeper folders.
    if (!recursive && image->name.find(L'/', prefix.size()) != std::wstring::npos) continue;
    list.push_back(relativeNames ? image->name.substr(prefix.size()) : image->name);
  }
  return QS_OK;
}

QSResultEnum PsdFolder::FindFolders(const std::wstring& folder, std::vector<std::wstring>& list, bool) {
  const std::wstring prefix = FolderPrefix(folder);
  // Keys in order keep each sub-folder's entries together, so comparing with the name
  // added last is enough to list it once.
  std::wstring last;
  bool any = false;
  // Example: with prefix "button/", the keys "button/a/x", "button/a/y" and "button/b" yield "a"
  // once. "button/b" is skipped because it is a file of the folder itself.
  for (const auto& [key, image] : mImages) {
    if (!key.starts_with(prefix)) continue;
    const std::size_t slash = key.find(L'/', prefix.size());
    if (slash == std::wstring::npos) continue;
    std::wstring name = key.substr(prefix.size(), slash - prefix.size());
    if (any && name == last) continue;
    any = true;
    last = name;
    list.push_back(std::move(name));
  }
  return QS_OK;
}

// Unlike FindImage, the name is lower-cased before the lookup.
bool PsdFolder::HasImage(const std::wstring& name) { return mImages.contains(LowerAscii(name)); }

bool PsdFolder::HasImageFile(const std::wstring& name) {
  // Checks the folder's files directly, whether or not the index lists the name.
  const ExtensionList extensions(std::span<const std::wstring_view>{render::kTextureExtensions});
  return GetFileContainer().Exists(FilePath(name), extensions);
}

bool PsdFolder::IsFolder(const std::wstring& name) {
  const std::wstring prefix = FolderPrefix(name);
  for (const auto& [key, image] : mImages) {
    // The same test FindFolders applies, stopping at the first key that passes.
    if (key.starts_with(prefix) && key.find(L'/', prefix.size()) != std::wstring::npos) return true;
  }
  return false;
}

}  // namespace file
