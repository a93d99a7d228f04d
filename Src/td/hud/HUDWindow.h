#pragma once
// A screen over the level built from one layer folder laid out for the 1024 x 768 design
// frame: its top-level layers are pictures, its "button" group buttons, its "text" group the
// rectangles texts are written in. The HUD keeps windows on a stack and hands them input;
// the controller acts on the button names they report.

#include <map>
#include <memory>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Core/Resource/ResourcePtr.h"
#include "Src/td/draw/sprites/TDButtonFrame.h"
#include "Src/td/draw/sprites/TDFrameEntry.h"
#include "Src/td/hud/HUDBoard.h"

namespace file {
class ImageContainer;
}
namespace render {
class Graphics;
}

// Design centre about which windows scale.
inline constexpr float kHudCentreX = 512.0f;
inline constexpr float kHudCentreY = 384.0f;

class HUDWindow {
 public:
  explicit HUDWindow(HUDBoard& board);
  // Reads the layout and lets its document go at once.
  HUDWindow(HUDBoard& board, const std::wstring& layout);
  virtual ~HUDWindow();
  HUDWindow(const HUDWindow&) = delete;
  HUDWindow& operator=(const HUDWindow&) = delete;

  // Frames, then buttons, then texts.
  virtual void draw(render::Graphics& graphics);
  virtual void update(float dt);
  virtual void refresh() {}
  virtual void reserved() {}
  virtual void onClosed() {}
  // The HUD took the window off its stack (popped, cleared with the others, or closed by its
  // flag); once, before it goes. Windows undo here what they started in the controller.
  virtual void onRemoved() {}
  virtual void onMouseMove(int x, int y);
  virtual void onMouseUp(int x, int y) {
    (void)x;
    (void)y;
  }
  virtual void onMouseDown(int x, int y) {
    (void)x;
    (void)y;
  }
  virtual void onMouseWheel(int delta) { (void)delta; }
  virtual void onChar(int character) { (void)character; }
  virtual void onKeyDown(int key) { (void)key; }
  // Position in the button list of the first button holding the point (edges included),
  // hidden ones too; -1 for none.
  virtual int hitTest(int x, int y);
  // The UTF-8 name of the first visible button holding the point (edges included), after the
  // "simple" sound; empty for none.
  virtual std::string click(int x, int y);

  // Top-level layers become frames (by layer order), layers under "button" (sub-groups too)
  // buttons named by their leaf, layers of "text" text rectangles by their leaf. Only a layer
  // folder lists its layers: a layered document gives an empty window. A layout that does not
  // open is logged. The document stays with the window (windows build more from it) until
  // dropLayout or the window goes.
  void loadLayout(const std::wstring& name);
  // The document loadLayout read; null before, after dropLayout or when it did not open.
  file::ImageContainer* layout() const { return mLayout.get(); }
  void dropLayout();
  // The text of that key gets the value; a new key is appended.
  void setText(const std::wstring& key, const std::wstring& value);
  void setFont(const resource::ResourcePtr& font) { mFont = font; }
  void setFrameVisible(const std::wstring& name, bool visible);
  TDButtonFrame* findButton(const std::wstring& name) const;
  // The value centred in the key's text rectangle, in main_80 for "caption" and
  // "levelResult", else in the window font; nothing without a rectangle.
  void drawText(render::Graphics& graphics, std::wstring_view key, std::wstring_view value);
  // A frame's picture with its top-left corner at its rectangle's origin, under the window's
  // offset and scale, visible or not; nothing without a picture.
  void drawFrame(render::Graphics& graphics, const TDFrameEntry& frame) const;
  // Where a design point lands under the window's offset and scale.
  float windowX(float x) const { return (x + offsetX - kHudCentreX) * scale + kHudCentreX; }
  float windowY(float y) const { return (y + offsetY - kHudCentreY) * scale + kHudCentreY; }

  HUDBoard& board() const { return *mBoard; }
  render::Font* windowFont() const;
  const std::vector<std::unique_ptr<TDButtonFrame>>& buttons() const { return mButtons; }
  const std::vector<std::unique_ptr<TDFrameEntry>>& frames() const { return mFrames; }
  const std::map<std::wstring, std::unique_ptr<TDFrameEntry>, std::less<>>& textRects() const { return mTextRects; }
  const std::vector<std::pair<std::wstring, std::wstring>>& texts() const { return mTexts; }

  int drawLayer = 0;  // which of the HUD's two window passes draws it
  float clock = 0.0f;
  float offsetX = 0.0f;
  float offsetY = 0.0f;
  float scale = 1.0f;
  float pointerX = 0.0f;
  float pointerY = 0.0f;
  bool open = true;  // cleared when the window wants to close; its owner deletes it after
  int phase = 0;

 protected:
  std::vector<std::unique_ptr<TDButtonFrame>> mButtons;
  std::map<std::wstring, std::unique_ptr<TDFrameEntry>, std::less<>> mTextRects;  // found by views
  std::vector<std::unique_ptr<TDFrameEntry>> mFrames;
  std::vector<std::pair<std::wstring, std::wstring>> mTexts;
  resource::ResourcePtr mFont;

 private:
  std::unique_ptr<file::ImageContainer> mLayout;
  HUDBoard* mBoard;
};

// Numbers in window texts: plain decimal integers; floats in style g with six significant
// digits (25.0 gives "25", 12.5 "12.5").
std::wstring hudInt(int value);
// The same into `text`, keeping its storage: a number that changes every frame allocates
// nothing.
void hudInt(int value, std::wstring& text);
std::wstring hudFloat(float value);

// A rectangle holds a point with its right and bottom edges included.
inline bool hudRectHolds(const math::Rect& r, long long x, long long y) {
  return x >= r.x && y >= r.y && x <= static_cast<long long>(r.x) + r.width && y <= static_cast<long long>(r.y) + r.height;
}
