#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "Core/Base/ImageInfo.h"
#include "Src/td/draw/sprites/TDFrameEntry.h"

class TDSpot;

// A frame of the level's art: a picture of the art folder, a build spot or a spot's bonus icon.
class TDSpotFrame : public TDFrameEntry {
 public:
  using TDFrameEntry::TDFrameEntry;

  bool active = true;       // drawn and clickable; cleared while a tower stands on the spot
  TDSpot* spot = nullptr;   // the spot of a spot frame
};

// The level's art and spot frames, rebuilt by every map load: the art folder's top-level
// pictures (drawn only) and the clickable spot and icon frames, with one draw list sorted by
// depth key (ties keep their order).
class TDSpotLayer {
 public:
  static constexpr int kSpotTypes = 3;

  // Looks up the spot pictures ("spots/s", "spots/g", "spots/p" of the set "td/spots") and
  // reads the art folder `artPath` (ending in '/'): its top-level layers become art frames
  // keyed by their bottom edge, the layers of its "fx" folder ambient places. A folder that
  // does not open gives no art.
  explicit TDSpotLayer(const std::wstring& artPath);
  ~TDSpotLayer();
  TDSpotLayer(const TDSpotLayer&) = delete;
  TDSpotLayer& operator=(const TDSpotLayer&) = delete;

  // The picture of a spot type; null for a type outside 0..2 or a missing picture.
  render::Image* spotImage(int type) const;

  // A clickable frame (spot or icon): appended to the frames and the draw list.
  TDSpotFrame& addFrame(std::unique_ptr<TDSpotFrame> frame);
  // Stable sort of the draw list by depth key.
  void sortDrawList();

  // The first active frame with left <= x <= right and top < y < bottom; null when none.
  // With `spotsOnly`, bonus icons are passed over.
  TDSpotFrame* frameAt(int x, int y, bool spotsOnly = false) const;

  const std::vector<std::unique_ptr<TDSpotFrame>>& frames() const { return mFrames; }
  const std::vector<TDSpotFrame*>& drawList() const { return mDrawList; }
  // The layers of the art's "fx" folder, in folder order: where ambient effects run.
  const std::vector<base::ImageInfo>& ambientPlaces() const { return mAmbientPlaces; }
  // False when no art folder was named or it did not open.
  bool artOpened() const { return mArtOpened; }

 private:
  std::array<render::Image*, kSpotTypes> mSpotImages{};  // owned by the sprite set
  std::vector<std::unique_ptr<TDSpotFrame>> mArt;
  std::vector<std::unique_ptr<TDSpotFrame>> mFrames;
  std::vector<TDSpotFrame*> mDrawList;
  std::vector<base::ImageInfo> mAmbientPlaces;
  bool mArtOpened = false;
};
