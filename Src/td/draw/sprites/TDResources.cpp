/*
 * Keeps the sprite sets and decides how their frames get pictures. loadSpriteSets makes one set
 * per sub-folder of a layered image; lookups by name or by prototype element return the first
 * match, or make a set. While any ImageHold lives, frameImage asks only for descriptions and sets
 * mWaiting; loadImages then reads all sets' images in one batch. Folders kept in mWaitingFolders
 * must outlive that batch, because the described images read from them.
 */
#include "Src/td/draw/sprites/TDResources.h"

#include <tinyxml2.h>

#include <algorithm>

#include "Core/Base/Encoding.h"
#include "Core/Base/LogStatement.h"
#include "Core/File/FileManager.h"
#include "Core/File/ImageContainer.h"
#include "Core/Resource/ResourceManager.h"
#include "Src/td/data/TDXml.h"

TDResources::TDResources() = default;

TDResources::~TDResources() { clearSpriteSets(); }

// The sets' images hold texture resources, which go back to the resource manager.
std::vector<base::SingletoneBase*> TDResources::GetDependencies() {
  return {file::FileManager::Instance(), resource::ResourceManager::Instance()};
}

void TDResources::loadSpriteSets(const std::wstring& path) {
  std::unique_ptr<file::ImageContainer> folder = file::FileManager::Instance()->OpenImageContainer(path);
  if (!folder) {
    QS_LOG(L"%s(0): no sprite folder\n") << path;
    return;
  }
  std::vector<std::wstring> subFolders;
  folder->FindFolders(std::wstring(), subFolders, true);
  // Grows the vector at most once for the whole batch of new sets.
  mSets.reserve(mSets.size() + subFolders.size());
  for (const std::wstring& subFolder : subFolders) {
    mSets.push_back(std::make_unique<TDSpriteSet>(*folder, subFolder));
  }
  // Outside a hold the frames already have whole pictures, so the folder is closed here; within
  // one it is kept until loadImages.
  if (mHolds > 0) mWaitingFolders.push_back(std::move(folder));
}

std::unique_ptr<render::Image> TDResources::frameImage(const std::wstring& name, file::ImageContainer& folder) {
  // With no hold alive the picture is made whole now and nothing is marked as waiting.
  if (mHolds == 0) return imageSource().createImage(name, &folder);
  mWaiting = true;
  return imageSource().describeImage(name, folder);
}

void TDResources::loadImages() {
  if (!mWaiting) return;
  std::vector<render::Image*> images;
  // Every image of every set goes into the batch, including those already whole.
  for (const std::unique_ptr<TDSpriteSet>& set : mSets) set->collectImages(images);
  imageSource().loadImages(images);
  mWaiting = false;
  mWaitingFolders.clear();
}

TDSpriteSet* TDResources::findSpriteSet(const std::wstring& name) const {
  // A linear search in order of making, so the earliest set of a name wins.
  const auto found = std::find_if(mSets.begin(), mSets.end(), [&](const auto& set) { return set->name() == name; });
  return found == mSets.end() ? nullptr : found->get();
}

TDSpriteSet* TDResources::getSpriteSetByName(const std::wstring& name) {
  if (TDSpriteSet* set = findSpriteSet(name)) return set;
  // A name that does not open still leaves an empty set in the registry, so later lookups return
  // that set rather than opening the name again.
  return mSets.emplace_back(std::make_unique<TDSpriteSet>(name)).get();
}

TDSpriteSet* TDResources::getSpriteSet(const tinyxml2::XMLElement& unit) {
  const std::string psd = xmlText(unit, "psd");
  const std::string img = xmlText(unit, "img");
  // With both attributes empty no set is made at all.
  if (psd.empty() && img.empty()) return nullptr;
  // An absent attribute takes no part in the match: "td/" alone would tie every element
  // without "psd" (or without "img") to the first set made from another such element.
  const std::wstring psdPath = L"td/" + base::ToWide(psd, base::EncodingUtf8);
  const std::wstring imagePath = L"td/" + base::ToWide(img, base::EncodingUtf8);
  for (const std::unique_ptr<TDSpriteSet>& set : mSets) {
    // For psd="a", img="b": a set named "td/a" or one with image path "td/b" matches; with psd
    // empty, only the image path counts.
    if ((!psd.empty() && set->name() == psdPath) || (!img.empty() && set->imagePath() == imagePath)) {
      return set.get();
    }
  }
  // The new set reads the same attributes again in its own constructor.
  return mSets.emplace_back(std::make_unique<TDSpriteSet>(unit)).get();
}

TDFrameEntry* TDResources::findFrame(const std::wstring& set, const std::wstring& frame, std::string_view group) const {
  const TDSpriteSet* found = findSpriteSet(set);
  return found ? found->findFrame(frame, group) : nullptr;
}

void TDResources::clearSpriteSets() {
  // Front first, in the order the sets were made.
  for (std::unique_ptr<TDSpriteSet>& set : mSets) set.reset();
  mSets.clear();
  // The frames that waited for them are gone.
  mWaitingFolders.clear();
  // Cleared so that a later loadImages does nothing for sets that are gone.
  mWaiting = false;
}
