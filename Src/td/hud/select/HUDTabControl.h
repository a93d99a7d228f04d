#pragma once
// A row of tabs along the top of a window (the level selection's difficulty modes, the shop's
// sections): one picture pair per tab from the window's layout ("tabs/up_button_ac" lit,
// "tabs/up_button_in" unlit), a localised label, one tab selected. The tabs are layers of the
// board's tree; the control takes them out again when it goes.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Core/Render/Font.h"  // TextLayer::GetFont needs the whole class
#include "Framework/Layer/ImageLayer.h"
#include "Framework/Layer/Layer.h"
#include "Framework/Layer/TextLayer.h"

namespace file {
class ImageContainer;
}
struct HUDBoard;

// The grow-under-the-pointer animation of tabs and plates: a hovered piece grows by half its
// size a second up to 1.1, any other shrinks by its size a second down to 1.0.
inline float hudHoverScale(float scale, bool hovered, float dt) {
  return hovered ? std::min(scale + dt * 0.5f, 1.1f) : std::max(scale - dt, 1.0f);
}

class HUDTabControl {
 public:
  static constexpr float kFirstX = 336.0f;
  static constexpr float kStep = 190.0f;

  struct Tab {
    bool enabled = true;
    bool hovered = false;
    bool selected = false;
    float scale = 1.0f;
    std::unique_ptr<layer::Layer> root;      // at the middle of the tab's bottom edge
    std::unique_ptr<layer::Layer> pictures;  // the two pictures and the label
    std::unique_ptr<layer::ImageLayer> active;
    std::unique_ptr<layer::ImageLayer> inactive;
    std::unique_ptr<layer::TextLayer> label;
    float width = 0.0f;  // the lit picture's size: the hit box
    float height = 0.0f;
  };

  // One tab per key (its label the localised text of the key), enabled by the flag of the
  // same index (missing flags: enabled). Enabled tabs stand 190 pixels apart from x 336 with
  // their bottom on the bottom of "tabs/up_button_ac"; a disabled tab is not shown and leaves
  // its place to the next one. Tab 0 is selected, enabled or not. The row joins the board's
  // layer tree when the board has one. A layout without the two pictures is logged and gives
  // tabs without pictures that nothing hits.
  HUDTabControl(HUDBoard& board, file::ImageContainer* layout, const std::vector<std::wstring>& keys,
                const std::vector<bool>& enabled = {});
  ~HUDTabControl();
  HUDTabControl(const HUDTabControl&) = delete;
  HUDTabControl& operator=(const HUDTabControl&) = delete;

  // That tab lit, raised above the others, its label in the large font and enlarged; every
  // other tab unlit. An index out of range is ignored.
  void select(int index);
  // Whether an enabled tab holds the point, edges excluded.
  bool hitTest(int index, int x, int y) const;
  // The first tab that holds the point is selected and its index returned; -1 for none.
  int click(int x, int y);
  // Tabs not selected light up under the pointer.
  void onMouseMove(int x, int y);
  // Hovered tabs grow to 1.1, the others shrink back to 1.0; a selected tab keeps its size.
  void update(float dt);

  int selected() const { return mSelected; }
  int count() const { return static_cast<int>(mTabs.size()); }
  const Tab& tab(int index) const { return mTabs[static_cast<std::size_t>(index)]; }
  layer::Layer& container() { return mContainer; }

 private:
  HUDBoard* mBoard;
  layer::Layer mContainer;  // declared first: it goes last, after the tabs left it
  std::vector<Tab> mTabs;
  int mSelected = -1;
};
