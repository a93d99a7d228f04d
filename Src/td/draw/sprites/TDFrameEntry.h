#pragma once

#include <memory>
#include <string>

#include "Core/Math/Rect.h"
#include "Core/Math/Transform2D.h"
#include "Core/Math/Vector4.h"
#include "Core/Render/Image.h"

namespace render {
class Graphics;
class ParticleEmitter;
}

// One picture of the game: a layer of a sprite set or of a window layout, with its place in
// its picture. Copies (the level drawing copies frames) show the same image but never own it;
// a move hands the ownership on (a vector of owning entries may grow).
class TDFrameEntry {
 public:
  TDFrameEntry() = default;
  // An entry that owns `image` and deletes it with itself.
  TDFrameEntry(std::unique_ptr<render::Image> image, std::wstring name, const math::Rect& rect);
  TDFrameEntry(const TDFrameEntry& other);
  TDFrameEntry& operator=(const TDFrameEntry& other);
  // The moved-from entry keeps its values but no longer shows an image it owned.
  TDFrameEntry(TDFrameEntry&& other) noexcept;
  TDFrameEntry& operator=(TDFrameEntry&& other) noexcept;
  virtual ~TDFrameEntry();

  // The base class does nothing for these. `scale` is the window's scale about the design
  // centre (512, 384).
  virtual void draw(render::Graphics& graphics, float scale);
  virtual bool hitTest(int x, int y);
  virtual void updateHover(float dt);

  // Takes ownership of `image`, which becomes the entry's picture.
  void setOwnedImage(std::unique_ptr<render::Image> image);
  bool ownsImage() const { return mOwnedImage != nullptr; }

  math::Vector4 color{1.0f, 1.0f, 1.0f, 1.0f};
  render::Image* image = nullptr;  // owned only when ownsImage()
  std::wstring name;               // the layer's full name in its folder
  bool additive = false;
  bool flipX = false;
  math::Rect rect;  // place and size in its picture, design pixels
  int layerOrder = 0;
  math::Transform2D transform;
  float depth = 0.0f;  // the level drawing sorts by it
  render::ParticleEmitter* emitter = nullptr;  // an entry with an emitter stands for a particle draw
  int visible = 1;

 private:
  // Every field but the ownership, moving the name out of an rvalue.
  template <class Source>
  void takeFields(Source&& other);
  // Drops the owned image unless `shown` is it (an entry assigned a view of itself).
  void dropOwnedImageUnless(const render::Image* shown);

  std::unique_ptr<render::Image> mOwnedImage;
};
