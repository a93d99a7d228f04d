#pragma once
// Presents what a level newly unlocks, one tower or spell after another: its icon and its
// line of text, "ok" moving on to the next and closing after the last. Play stays held
// meanwhile, without dimming.

#include <string>
#include <vector>

#include "Src/td/hud/HUDWindow.h"

class HUDUnlockMessage : public HUDWindow {
 public:
  // Reads "td/data/message" with its icons "icons/id<N>"; ids without an icon are left out.
  HUDUnlockMessage(HUDBoard& board, const std::vector<int>& ids);

  // Frames and layout buttons as the base; then the texts, "button" in the large font and
  // every other in the smaller one.
  void draw(render::Graphics& graphics) override;
  // "ok" after the last id, else empty; an "ok" before it shows the next id.
  std::string click(int x, int y) override;
  // The message takes no part in the controller's hit tests.
  int hitTest(int x, int y) override {
    (void)x;
    (void)y;
    return -1;
  }

  // The ids with an icon, in their order; empty when nothing can be shown.
  const std::vector<int>& ids() const { return mIds; }
  int position() const { return mPosition; }
  const std::vector<TDFrameEntry*>& icons() const { return mIcons; }

 private:
  // Its icon alone visible, and its text.
  void show(int id);

  std::vector<int> mIds;
  int mPosition = 0;
  std::vector<TDFrameEntry*> mIcons;  // owned by the frames
};
