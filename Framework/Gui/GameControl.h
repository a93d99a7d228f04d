#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Core/Base/Result.h"
#include "Core/Math/Rect.h"
#include "Core/Resource/ResourcePtr.h"
#include "Framework/Layer/Layer.h"

namespace file {
class ImageContainer;
}
namespace layer {
class HitTestListener;
class ImageLayer;
class TextLayer;
}  // namespace layer
namespace render {
class Render;
}
namespace widget {
class TrapHitTestListener;
class Widget;
}  // namespace widget

namespace gui {

// How a layer made by the helper takes the mouse.
enum HitMode : int {
  HitListener = 0,  // the helper's listener hears it
  HitIgnored = 1,   // drawn, never hit
  HitTrap = 2,      // swallows events for the owner widget's frame
};

// Turns the entries of a layered image into image and text layers under a parent layer and
// deletes them again with itself.
class GameControlHelper {
 public:
  GameControlHelper();
  virtual ~GameControlHelper();
  GameControlHelper(const GameControlHelper&) = delete;
  GameControlHelper& operator=(const GameControlHelper&) = delete;

  // `parent` defaults to the owner's layer; with `owns` the helper deletes the folder.
  void Init(file::ImageContainer* folder, widget::Widget* owner, layer::HitTestListener* listener,
            layer::Layer* parent, bool owns);
  // Opens the layered image through the file manager; QS_FAIL (logged) when it cannot.
  QSResultEnum OpenFolder(const std::wstring& name, widget::Widget* owner, layer::HitTestListener* listener,
                          layer::Layer* parent);
  // Made on first use, bound to the owner widget.
  widget::TrapHitTestListener* GetTrapListener();

  // A new image layer of the entry at its place in the document, heard by the helper's
  // listener; `rect` receives the entry's rectangle.
  QSResultEnum LoadImageLayer(const std::wstring& entry, math::Rect& rect, std::unique_ptr<layer::ImageLayer>& out);
  // Applies the hit mode, keeps the layer and puts it on top of `parent` (the helper's parent
  // layer when null), or below its other children.
  layer::Layer* AddLayer(std::unique_ptr<layer::Layer> layer, int hitMode, layer::Layer* parent = nullptr);
  layer::Layer* AddLayerAtBottom(std::unique_ptr<layer::Layer> layer, int hitMode, layer::Layer* parent = nullptr);
  // LoadImageLayer placed relative to the helper's parent layer, then added.
  QSResultEnum CreateImageLayer(const std::wstring& entry, int hitMode, layer::Layer* parent = nullptr,
                                layer::ImageLayer** out = nullptr);
  QSResultEnum CreateImageLayerAtBottom(const std::wstring& entry, int hitMode, layer::Layer* parent = nullptr,
                                        layer::ImageLayer** out = nullptr);
  // A centred text, snapped to whole pixels.
  QSResultEnum CreateTextLayer(const resource::ResourcePtr& font, const std::wstring& text, int hitMode,
                               layer::Layer* parent = nullptr, layer::TextLayer** out = nullptr);

  // The renderer that makes the images; the application's unless one is set.
  void SetRender(render::Render* render) { mRender = render; }
  file::ImageContainer* GetFolder() const { return mFolder; }
  layer::Layer* GetParentLayer() const { return mParent; }
  const std::vector<std::unique_ptr<layer::Layer>>& GetCreatedLayers() const { return mCreated; }

 protected:
  QSResultEnum CreateImageLayerAt(const std::wstring& entry, int hitMode, layer::Layer* parent, bool bottom,
                                  layer::ImageLayer** out);
  void ApplyHitMode(layer::Layer& layer, int hitMode);

  std::vector<std::unique_ptr<layer::Layer>> mCreated;
  file::ImageContainer* mFolder = nullptr;
  std::unique_ptr<file::ImageContainer> mOwnedFolder;
  widget::Widget* mOwner = nullptr;
  layer::Layer* mParent = nullptr;
  layer::HitTestListener* mListener = nullptr;
  std::unique_ptr<widget::TrapHitTestListener> mTrap;
  render::Render* mRender = nullptr;
};

// A layer whose parts are entries of a layered image, centred on the control.
class GameControl : public layer::Layer, public GameControlHelper {
 public:
  GameControl();
  ~GameControl() override;

  // Sets how many parts there are; existing parts beyond it are deleted.
  void SetPartCount(std::size_t count);
  std::size_t GetPartCount() const { return mParts.size(); }
  layer::ImageLayer* GetPart(std::size_t index) const { return index < mParts.size() ? mParts[index].get() : nullptr; }
  // An empty name does nothing; an index past the parts or a missing entry is QS_FAIL,
  // logged. A part already there is replaced and deleted. The rectangle grows to the entry's.
  QSResultEnum LoadPart(std::size_t index, const std::wstring& entry, layer::ImageLayer** out = nullptr);
  // A part made by the caller (a kind of image layer, or an empty holder of other layers)
  // with the rectangle it stands for; QS_FAIL, logged, past the parts.
  QSResultEnum SetPart(std::size_t index, std::unique_ptr<layer::ImageLayer> part, const math::Rect& rect);
  // The rectangle grows to include `rect`.
  void GrowRect(const math::Rect& rect);
  // Moves the control to the whole-pixel centre of the parts' rectangle and hangs every part
  // under it, relative to that centre.
  void CenterParts();

  bool HasRect() const { return mHasRect; }
  // x, y, width, height.
  const float* GetRect() const { return mRect; }

 private:
  float mRect[4] = {};
  bool mHasRect = false;
  std::vector<std::unique_ptr<layer::ImageLayer>> mParts;
};

}  // namespace gui
