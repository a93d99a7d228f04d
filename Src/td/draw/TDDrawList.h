#pragma once
// What the level drawing keeps between frames: the per-frame draw lists (empty between
// frames, their memory kept), the "td/ui" pictures it looks up once, and its own random
// numbers, so that drawing never draws from the simulation's generator.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/Math/Transform2D.h"
#include "Core/Math/Vector4.h"
#include "Core/Render/RenderTarget.h"

namespace render {
class Image;
class ParticleEmitter;
}  // namespace render

// One queued picture (or particle draw) of the level, drawn centred on its transform.
struct TDDrawEntry {
  render::Image* image = nullptr;
  render::ParticleEmitter* emitter = nullptr;  // set: the entry draws the emitter instead
  math::Vector4 color{1.0f, 1.0f, 1.0f, 1.0f};
  math::Transform2D transform;
  float depth = 0.0f;
  bool additive = false;
  bool flipX = false;
};

// The pictures of the set "td/ui" the drawing uses; null for a frame the set lacks.
struct TDUiImages {
  render::Image* brush = nullptr;
  render::Image* powerBuff = nullptr;
  render::Image* lvl2 = nullptr;
  render::Image* lvl3 = nullptr;
  render::Image* sell = nullptr;
  render::Image* buySpot = nullptr;  // "ui/buy_spot"; null where the content has none
  render::Image* bar = nullptr;
  render::Image* radius = nullptr;
  render::Image* badges[3] = {nullptr, nullptr, nullptr};  // "ui/l1".."ui/l3"
  render::Image* money = nullptr;                           // '$' in labels
  render::Image* gem = nullptr;                             // '#' in labels
  std::map<int, render::Image*> towerIcons;                 // by tower prototype id
  std::map<std::string, render::Image*, std::less<>> abilityIcons;  // by ability name

  // The icon of a tower prototype id; null for an id without one.
  render::Image* towerIcon(int id) const;
  // The ability icon of a prototype's addon name (the menu's table); null for other names.
  render::Image* addonIcon(const std::string& addon) const;
};

class TDDrawState {
 public:
  // Every list stays empty between frames.
  std::vector<TDDrawEntry> ground;
  std::vector<TDDrawEntry> upper;
  std::vector<TDDrawEntry> front;    // drawn before the sorted list, last first
  std::vector<TDDrawEntry> scratch;  // the merge sort's buffer

  // Appends an entry and returns it, reset to its defaults.
  static TDDrawEntry& queue(std::vector<TDDrawEntry>& list);
  // Stable merge sort by depth key, ascending (equal keys keep their queueing order); no
  // allocation once the scratch buffer has grown.
  void sortByDepth(std::vector<TDDrawEntry>& list);

  // Looked up from "td/ui" at first use.
  const TDUiImages& ui();
  // Forgets the pictures (their sprite set went).
  void forgetUi() { mUiLoaded = false; }

  // A number in [0, 1) from the drawing's own generator (flicker).
  float random();

  std::unique_ptr<render::RenderTarget> background;  // the painted paths, 1024 x 768

 private:
  TDUiImages mUi;
  bool mUiLoaded = false;
  std::uint32_t mRandom = 0x2545F491u;
};
