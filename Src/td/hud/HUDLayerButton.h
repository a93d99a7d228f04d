#pragma once
// A button made of engine layers (the tutorial's buttons build on it): the normal and over
// pictures centred on the layer's position and a label over them.

#include <memory>
#include <string>

#include "Framework/Layer/ImageLayer.h"
#include "Framework/Layer/Layer.h"
#include "Framework/Layer/TextLayer.h"

class TDFrameEntry;
struct HUDBoard;

class HUDLayerButton : public layer::Layer {
 public:
  // The pictures stay the frames'; the frames must outlive the button.
  HUDLayerButton(HUDBoard& board, const TDFrameEntry& normal, const TDFrameEntry& over, const std::wstring& label);
  ~HUDLayerButton() override;

  virtual void onClick() {}
  // Hovered while the point lies strictly inside the normal picture placed at the button.
  void updateHover(int x, int y);
  // Up 1 per second to 1.1 while hovered, down 0.5 per second to 1.0 after, on all three axes.
  void animateHover(float dt);

  float hoverScale() const { return mScale; }
  bool hovered() const { return mHovered; }
  layer::ImageLayer& normalLayer() { return mNormalLayer; }
  layer::ImageLayer& overLayer() { return mOverLayer; }
  layer::TextLayer& labelLayer() { return mLabelLayer; }

 private:
  render::Image* mNormalImage;  // not owned
  render::Image* mOverImage;    // not owned
  layer::ImageLayer mNormalLayer;
  layer::ImageLayer mOverLayer;
  layer::TextLayer mLabelLayer;
  float mScale = 1.0f;
  bool mHovered = false;
};
