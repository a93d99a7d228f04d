#pragma once
// Buttons that are not layout frames: the base, and the over button drawn from a style's
// shared normal and over pictures with an optional label.

#include <memory>
#include <string>

#include "Core/Math/Rect.h"
#include "Core/Resource/ResourcePtr.h"
#include "Src/td/draw/sprites/TDFrameEntry.h"

namespace file {
class ImageContainer;
}
namespace render {
class Graphics;
}
struct HUDBoard;

class HUDButton {
 public:
  explicit HUDButton(HUDBoard& board);
  virtual ~HUDButton();
  HUDButton(const HUDButton&) = delete;
  HUDButton& operator=(const HUDButton&) = delete;

  virtual void draw(render::Graphics& graphics) { (void)graphics; }
  virtual void update(float dt) { clock += dt; }
  // Ready to be used at the point.
  virtual bool isActiveAt(int x, int y) {
    (void)x;
    (void)y;
    return false;
  }
  virtual bool hitTest(int x, int y) {
    (void)x;
    (void)y;
    return false;
  }
  virtual void onMouseDown(int x, int y) {
    (void)x;
    (void)y;
  }
  virtual void onMouseUp(int x, int y) {
    (void)x;
    (void)y;
  }
  virtual void onMouseMove(int x, int y) {
    (void)x;
    (void)y;
  }

  resource::ResourcePtr font;  // the label's
  bool visible = false;
  float clock = 0.0f;
  float offsetX = 0.0f;
  int hovered = 0;
  float scale = 1.0f;  // hover scale, 1.0 to 1.1
  int pressed = 0;
  int slotIndex = 0;
  std::wstring name;
  float centreX = 0.0f;
  float centreY = 0.0f;
  std::wstring label;
  math::Rect labelRect;

 protected:
  HUDBoard& board() const { return *mBoard; }

 private:
  HUDBoard* mBoard;
};

// Hover scale of the over buttons: up 0.5 per second to 1.1 while hovered, down 1 per second
// to 1.0 after.
float hudHoverStep(float scale, bool hovered, float dt);

class HUDButtonOver : public HUDButton {
 public:
  // Built from the "button" sub-group `spec` ("style_name"): "pos" places it, an optional
  // "label" places its label, the style's "_normal" and "_over" layers are its pictures. A
  // missing "pos" or picture is logged and that piece left out.
  HUDButtonOver(HUDBoard& board, file::ImageContainer& layout, const std::wstring& spec);
  ~HUDButtonOver() override;

  // The style and name pieces of a spec: trimmed, split at '_' with empty pieces skipped.
  struct Spec {
    std::wstring style;
    std::wstring name;
  };
  static Spec parseSpec(const std::wstring& spec);

  void draw(render::Graphics& graphics) override;
  void update(float dt) override;
  // Visible, and inside the shown frame's rectangle moved by the offset, edges included.
  bool hitTest(int x, int y) override;
  void onMouseDown(int x, int y) override { pressed = hitTest(x, y) ? 1 : 0; }
  void onMouseUp(int x, int y) override {
    (void)x;
    (void)y;
    pressed = 0;
  }
  void onMouseMove(int x, int y) override { hovered = hitTest(x, y) ? 1 : 0; }

  const TDFrameEntry& shownFrame() const { return pressed ? mOver : mNormal; }
  const TDFrameEntry& normalFrame() const { return mNormal; }
  const TDFrameEntry& overFrame() const { return mOver; }
  bool hasLabel = false;

 private:
  TDFrameEntry mNormal;
  TDFrameEntry mOver;
};
