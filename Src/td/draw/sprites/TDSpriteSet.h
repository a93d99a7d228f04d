#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Core/Render/Image.h"
#include "Src/td/draw/sprites/TDFrameEntry.h"

namespace file {
class ImageContainer;
}
namespace tinyxml2 {
class XMLElement;
}

// One named picture folder split into frame groups ("walk", "death", "f_00", ...; the empty
// name holds the folder's own layers), each an ordered list of frames.
class TDSpriteSet {
 public:
  using FrameList = std::vector<std::unique_ptr<TDFrameEntry>>;

  // The groups every set reads, in reading order.
  static const std::array<std::string_view, 28> kGroupNames;

  // A sub-folder of a picture folder: named "td/" + subFolder; reads its groups under it.
  TDSpriteSet(file::ImageContainer& folder, const std::wstring& subFolder);
  // A set by name: opens the name itself as a picture folder and reads its groups.
  explicit TDSpriteSet(const std::wstring& name);
  // A set from a prototype's "unit" element: "td/" + "psd" as the folder (when not empty)
  // and "td/" + "img" as the single image.
  explicit TDSpriteSet(const tinyxml2::XMLElement& unit);
  ~TDSpriteSet();
  TDSpriteSet(const TDSpriteSet&) = delete;
  TDSpriteSet& operator=(const TDSpriteSet&) = delete;

  // Opens the name (UTF-8) as a picture folder into the folder field and reads its groups
  // when it opens.
  void openFolder(const std::string& name);
  // Reads every group of `kGroupNames` from the folder under `subPath` (empty: the root),
  // replacing what the groups held.
  void loadFrames(file::ImageContainer& folder, const std::wstring& subPath);

  // The first frame of the group with that name; null when there is none or no such group.
  TDFrameEntry* findFrame(const std::wstring& frame, std::string_view group) const;
  // The group's frames; a group that is not there is added empty.
  const FrameList& frames(std::string_view group);

  const std::wstring& name() const { return mName; }
  int id() const { return mId; }
  render::Image* image() const { return mImage.get(); }
  bool hasFrames() const { return mHasFrames; }
  const std::wstring& imagePath() const { return mImagePath; }
  file::ImageContainer* folder() const { return mFolder.get(); }
  // Appends the pictures of every frame.
  void collectImages(std::vector<render::Image*>& out) const;
  // Drops the folder once its frames are read.
  void releaseFolder();

 private:
  std::wstring mName;
  int mId = 0;
  std::unique_ptr<render::Image> mImage;
  bool mHasFrames = false;
  std::wstring mImagePath;
  std::unique_ptr<file::ImageContainer> mFolder;
  std::map<std::string, FrameList, std::less<>> mGroups;
};
