#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Core/Base/Singletone.h"
#include "Src/td/draw/sprites/TDImageSource.h"
#include "Src/td/draw/sprites/TDSpriteSet.h"

namespace tinyxml2 {
class XMLElement;
}

// The registry of the game's sprite sets, in the order they were made. Lookups return the
// first set of a name; sets live until clearSpriteSets or the end of the process.
class TDResources : public base::Singletone<TDResources> {
 public:
  TDResources();
  ~TDResources() override;

  // The file manager, which the sets' folders read through, and the resource manager, to
  // which their images' textures return.
  std::vector<base::SingletoneBase*> GetDependencies() override;

  // Opens `path` as a layered image and makes one set per top-level sub-folder S, named
  // "td/" + S. A path that does not open adds nothing.
  void loadSpriteSets(const std::wstring& path);
  TDSpriteSet* findSpriteSet(const std::wstring& name) const;
  // The set of that name, made (opening the name as a picture folder) when there is none.
  TDSpriteSet* getSpriteSetByName(const std::wstring& name);
  // The set of a prototype element: the first whose name is "td/" + "psd" or whose image
  // path is "td/" + "img", made when none is; null when both attributes are empty.
  TDSpriteSet* getSpriteSet(const tinyxml2::XMLElement& unit);
  // findSpriteSet (no loading), then TDSpriteSet::findFrame.
  TDFrameEntry* findFrame(const std::wstring& set, const std::wstring& frame, std::string_view group) const;
  // Also lets go of what loadImages would have read.
  void clearSpriteSets();

  // While a hold lives, the frames of new sets take their pictures' sizes only, and
  // loadImages reads the pixels of all of them together. Made by the level controller for
  // its start, so that nothing of the level's pictures is decoded before a level needs it.
  class ImageHold {
   public:
    explicit ImageHold(TDResources& resources) : mResources(resources) { ++resources.mHolds; }
    ~ImageHold() { --mResources.mHolds; }
    ImageHold(const ImageHold&) = delete;
    ImageHold& operator=(const ImageHold&) = delete;

   private:
    TDResources& mResources;
  };
  // The picture of a frame: waiting for loadImages while a hold lives, else whole.
  std::unique_ptr<render::Image> frameImage(const std::wstring& name, file::ImageContainer& folder);
  // Reads the pixels of every frame that waits for them, then lets go of the folders kept
  // for that. Nothing to do when no frame waits.
  void loadImages();

  const std::vector<std::unique_ptr<TDSpriteSet>>& spriteSets() const { return mSets; }

  // Where every picture comes from (the free functions of TDImageSource.h come here): the
  // headless source until one is installed, and again after null is installed. The
  // installed source must outlive its use; it is forgotten with the registry.
  void setImageSource(TDImageSource* source) { mImageSource = source; }
  TDImageSource& imageSource() { return mImageSource ? *mImageSource : mHeadless; }

 private:
  std::vector<std::unique_ptr<TDSpriteSet>> mSets;
  // Folders of sets made in bulk while a hold lived, kept until their frames have pixels.
  std::vector<std::unique_ptr<file::ImageContainer>> mWaitingFolders;
  int mHolds = 0;
  bool mWaiting = false;  // a frame was made without its pixels
  TDHeadlessImageSource mHeadless;
  TDImageSource* mImageSource = nullptr;
};
