/*
 * Builds a sprite set's frame groups from a layered image folder. A set comes from a sub-folder of
 * a shared folder, from a name opened as its own folder, or from a prototype element's "psd" and
 * "img" attributes; the last two keep their folder in mFolder. loadFrames fills one list for each
 * name in kGroupNames, getting each picture from TDResources::frameImage, so while a hold lives
 * the pictures wait for their pixels. frames() adds an empty group for an unknown name, while
 * findFrame only reads.
 */
#include "Src/td/draw/sprites/TDSpriteSet.h"

#include <tinyxml2.h>

#include <utility>

#include "Core/Base/Encoding.h"
#include "Core/Base/ImageInfo.h"
#include "Core/Base/LogStatement.h"
#include "Core/File/FileManager.h"
#include "Core/File/ImageContainer.h"
#include "Src/td/draw/sprites/TDImageSource.h"
#include "Src/td/draw/sprites/TDResources.h"
#include "Src/td/data/TDXml.h"

namespace {

const wchar_t* const kSetPrefix = L"td/";

// Group names are ASCII.
std::wstring widen(std::string_view text) { return std::wstring(text.begin(), text.end()); }

}  // namespace

// The empty name is the set's own layers, which TDAnimationPlayer counts as its frames; "s_point"
// gives the player's anchor.
const std::array<std::string_view, 28> TDSpriteSet::kGroupNames = {
    "rotate", "f_00", "f_01",    "f_02", "f_03",       "f_04", "f_05",  "f_06",   "f_07", "f_08",
    "f_09",   "f_10", "f_11",    "f_12", "f_13",       "f_14", "f_15",  "blast",  "idle", "shot",
    "pivot",  "fire", "s_point", "",     "base_point", "walk", "death", "special"};

TDSpriteSet::TDSpriteSet(file::ImageContainer& folder, const std::wstring& subFolder)
    : mName(kSetPrefix + subFolder), mHasFrames(true), mImagePath(mName) {
  loadFrames(folder, subFolder);
}

// The image path stays empty, and the set counts as having frames even when the name does not
// open.
TDSpriteSet::TDSpriteSet(const std::wstring& name) : mName(name), mHasFrames(true) {
  openFolder(base::ToNarrow(name, base::EncodingUtf8));
}

// mHasFrames is set only when "psd" is given; the name is still "td/" plus the attribute, even
// when the attribute is empty.
TDSpriteSet::TDSpriteSet(const tinyxml2::XMLElement& unit) : mId(xmlInt(unit, "id")) {
  const std::string psd = xmlText(unit, "psd");
  const std::string img = xmlText(unit, "img");
  mName = kSetPrefix + base::ToWide(psd, base::EncodingUtf8);
  mImagePath = kSetPrefix + base::ToWide(img, base::EncodingUtf8);
  if (!psd.empty()) {
    mHasFrames = true;
    // The narrow path is widened again in openFolder; both conversions use UTF-8.
    openFolder("td/" + psd);
  }
  // Without "img" there is no picture to ask for ("td/" alone names a folder).
  if (!img.empty()) mImage = createImage(mImagePath);
}

TDSpriteSet::~TDSpriteSet() = default;

void TDSpriteSet::openFolder(const std::string& name) {
  const std::wstring path = base::ToWide(name, base::EncodingUtf8);
  mFolder = file::FileManager::Instance()->OpenImageContainer(path);
  if (!mFolder) {
    QS_LOG(L"%s(0): no sprite folder\n") << path;
    return;
  }
  loadFrames(*mFolder, std::wstring());
}

void TDSpriteSet::loadFrames(file::ImageContainer& folder, const std::wstring& subPath) {
  std::vector<std::wstring> names;
  for (std::string_view group : kGroupNames) {
    // For subPath "hero" and group "walk" the path is "hero/walk", and for the empty group it is
    // "hero/"; with no subPath it is just "walk" or "".
    const std::wstring groupPath = subPath.empty() ? widen(group) : subPath + L"/" + widen(group);
    names.clear();
    folder.FindFiles(groupPath, false, names, false);
    FrameList frames;
    frames.reserve(names.size());
    for (std::wstring& name : names) {
      const base::ImageInfo* entry = folder.FindImage(name);
      // A file with no image entry still becomes a frame, with an empty rectangle.
      const math::Rect rect = entry ? entry->rect : math::Rect{};
      std::unique_ptr<render::Image> image = TDResources::Instance()->frameImage(name, folder);
      // The name is moved only now, after FindImage and frameImage have used it.
      frames.push_back(std::make_unique<TDFrameEntry>(std::move(image), std::move(name), rect));
    }
    // Every group name gets a list, even an empty one, and a list made earlier under that name is
    // replaced.
    mGroups.insert_or_assign(std::string(group), std::move(frames));
  }
}

TDFrameEntry* TDSpriteSet::findFrame(const std::wstring& frame, std::string_view group) const {
  const auto found = mGroups.find(group);
  if (found == mGroups.end()) return nullptr;
  for (const std::unique_ptr<TDFrameEntry>& entry : found->second) {
    if (entry->name == frame) return entry.get();
  }
  return nullptr;
}

const TDSpriteSet::FrameList& TDSpriteSet::frames(std::string_view group) {
  auto found = mGroups.find(group);
  // An unknown group is added empty, so there is always a list to return a reference to.
  if (found == mGroups.end()) found = mGroups.emplace(std::string(group), FrameList{}).first;
  return found->second;
}

void TDSpriteSet::collectImages(std::vector<render::Image*>& out) const {
  for (const auto& [name, frames] : mGroups) {
    for (const std::unique_ptr<TDFrameEntry>& entry : frames) {
      // Frames without a picture are skipped; the entries keep owning the images whose pointers
      // are collected.
      if (entry->image) out.push_back(entry->image);
    }
  }
}

// Closes the set's own folder; frames made from a shared sub-folder are not touched.
void TDSpriteSet::releaseFolder() { mFolder.reset(); }
