#pragma once
// The level selection of one episode: twenty plates in rows of 7, 7 and 6, each locked, open,
// completed (with its stars) or completed with three stars; the episode's title; the player's
// gems; a tab per difficulty mode. Plates, title and tabs are layers of the board's tree; the
// window takes them out again when it goes.

#include <memory>
#include <vector>

#include "Core/Math/Rect.h"
#include "Core/Render/Font.h"  // TextLayer::GetFont needs the whole class
#include "Framework/Layer/ImageLayer.h"
#include "Framework/Layer/Layer.h"
#include "Framework/Layer/TextLayer.h"
#include "Src/td/hud/HUDWindow.h"
#include "Src/td/hud/select/HUDTabControl.h"

class TDMap;

class HUDLevelSelect : public HUDWindow {
 public:
  static constexpr int kLevels = 20;
  static constexpr int kPerRow = 7;
  static constexpr int kStep = 130;
  static constexpr int kLeft = 77;
  static constexpr int kTop = 188;

  struct Plate {
    bool open = false;
    int episode = 0;
    bool completed = false;
    int stars = 0;
    const wchar_t* face = nullptr;  // the layout name of the plate picture
    std::unique_ptr<layer::Layer> outer;         // at the rectangle's centre, scaled
    std::unique_ptr<layer::ImageLayer> picture;  // the plate picture (the window's)
    std::unique_ptr<layer::TextLayer> number;
    std::unique_ptr<layer::ImageLayer> starLayers[3];  // up to the star count
    std::unique_ptr<layer::ImageLayer> starPlate;      // only when completed
    bool hovered = false;
    float scale = 1.0f;
    int level = 0;
    math::Rect rect;
  };

  // Reads "td/level_select" for the controller's episode and mode (the layout stays: a tab
  // press builds the plates again), starts the menu music and makes the shop's "back" return
  // here. A level whose file is missing shows locked.
  HUDLevelSelect(HUDBoard& board, TDMap& map);
  ~HUDLevelSelect() override;

  void update(float dt) override;
  void onMouseMove(int x, int y) override;
  // A tab press switches the mode (saved in the profile) and builds the plates again.
  void onMouseDown(int x, int y) override;
  // The level of the first plate whose rectangle holds the point (edges excluded), open or
  // not; -1 elsewhere. Layout buttons are not tested.
  int hitTest(int x, int y) override;

  const std::vector<std::unique_ptr<Plate>>& plates() const { return mPlates; }
  const layer::TextLayer* title() const { return mTitle.get(); }
  HUDTabControl* tabs() const { return mTabs.get(); }

 private:
  // The plate pictures, read once: every plate and every rebuild shows them.
  enum Picture { kSuper, kComplete, kIncomplete, kLocked, kStarPlate, kStar, kPictureCount };
  render::Image* picture(Picture which) const { return mPictures[which].get(); }
  void buildPlates();
  std::unique_ptr<Plate> makePlate(int level, int nextLevel);

  TDMap* mMap;
  std::unique_ptr<render::Image> mPictures[kPictureCount];  // before the plates: they go last
  std::vector<std::unique_ptr<Plate>> mPlates;
  std::unique_ptr<layer::TextLayer> mTitle;
  std::unique_ptr<HUDTabControl> mTabs;
};
