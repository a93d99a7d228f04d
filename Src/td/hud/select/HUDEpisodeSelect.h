#pragma once
// The episode selection: one plate per episode with its thumbnail and title, a lock over an
// episode not open yet, the caption and the player's gems. The plates are layers of the
// board's tree; the window takes them out again when it goes.

#include <memory>
#include <vector>

#include "Core/Render/Font.h"  // TextLayer::GetFont needs the whole class
#include "Framework/Layer/ImageLayer.h"
#include "Framework/Layer/Layer.h"
#include "Framework/Layer/TextLayer.h"
#include "Src/td/draw/sprites/TDFrameEntry.h"
#include "Src/td/hud/HUDWindow.h"

class TDProfile;

class HUDEpisodeSelect : public HUDWindow {
 public:
  static constexpr int kEpisodes = 2;
  static constexpr float kPlateStep = 297.0f;

  struct Plate {
    bool hovered = false;
    float scale = 1.0f;
    std::unique_ptr<TDFrameEntry> lockFrame;  // only when locked; goes after the layer showing it
    std::unique_ptr<layer::Layer> outer;  // at the plate's centre, scaled
    std::unique_ptr<layer::Layer> inner;  // the thumbnail's top-left corner
    std::unique_ptr<layer::ImageLayer> thumbnail;
    std::unique_ptr<layer::TextLayer> title;
    std::unique_ptr<layer::ImageLayer> lock;  // only when locked; shows the lock frame's picture
    float width = 0.0f;  // the thumbnail's size
    float height = 0.0f;
    bool locked() const { return lock != nullptr; }
  };

  // Reads "td/episode_select"; the second episode is locked until, in the profile's mode, a
  // record belongs to it or the first episode's last level is won.
  HUDEpisodeSelect(HUDBoard& board, TDProfile& profile);
  ~HUDEpisodeSelect() override;

  void update(float dt) override;
  void onMouseMove(int x, int y) override;
  // A layout button's position first; then the episode whose fixed box holds the point
  // (edges excluded), -1 for a locked one; -1 elsewhere.
  int hitTest(int x, int y) override;

  const std::vector<std::unique_ptr<Plate>>& plates() const { return mPlates; }

 private:
  std::unique_ptr<Plate> makePlate(int episode, bool locked);

  std::vector<std::unique_ptr<Plate>> mPlates;
};
