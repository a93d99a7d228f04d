#pragma once
// Short-lived icons that rise over the map: "immune" over a unit a bullet could not hurt and
// "money" with the gold earned. The level controller adds, advances (by scaled time) and draws
// them.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "Core/Resource/ResourcePtr.h"

namespace render {
class Graphics;
class Image;
}

class TDFloatingIcons {
 public:
  enum Kind { kImmune = 2, kMoney = 4 };
  static constexpr float kLife = 0.75f;
  static constexpr float kRise = 15.0f;  // pixels per second
  static constexpr float kFade = 0.25f;  // the last seconds of a life

  struct Icon {
    int alive = 1;
    render::Image* picture = nullptr;  // not owned; null for kinds without one
    std::wstring text;
    float x = 0.0f;
    float y = 0.0f;
    int kind = 0;
    float life = kLife;
    float age = 0.0f;
    float velocityX = 0.0f;
    float velocityY = -1.0f;

    // Opaque, fading out over the last quarter second.
    float alpha() const { return age > life - kFade ? (life - age) * 4.0f : 1.0f; }
    // The text `prefix` followed by `amount` ("+ 25"), written into the text's own storage.
    void setAmount(const wchar_t* prefix, int amount);
  };

  // Takes the pictures of "ui/immune" and "ui/money" from the sprite set "td/ui" (made before).
  TDFloatingIcons();
  ~TDFloatingIcons();

  // A new icon of that kind at (x, y), without text; the caller may set its text. Icons that
  // went are used again.
  Icon& add(float x, float y, int kind);
  // Ages and raises every icon; those past their life go, the rest keep their order.
  void update(float dt);
  // Each picture centred on its icon, its text beside it, fading in the last quarter second.
  void draw(render::Graphics& graphics);
  void clear() { mIcons.clear(); }

  const std::vector<std::unique_ptr<Icon>>& icons() const { return mIcons; }
  // How many icons were ever added (observers find the new ones at the end of the list).
  std::size_t added() const { return mAdded; }

 private:
  render::Image* mImmune = nullptr;
  render::Image* mMoney = nullptr;
  resource::ResourcePtr mFont;
  std::vector<std::unique_ptr<Icon>> mIcons;
  std::vector<std::unique_ptr<Icon>> mSpare;  // icons that went, kept with their texts' storage
  std::size_t mAdded = 0;
};
