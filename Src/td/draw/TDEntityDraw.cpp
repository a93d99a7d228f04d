// How the level's objects show: units and towers queue their frames on the map's draw lists
// (the map sorts them by depth), bullets, pickups and level particles draw at once.
#include <algorithm>
#include <cmath>
#include <string>

#include "Core/Particles/ParticleEmitter.h"
#include "Core/Render/Graphics.h"
#include "Core/Render/RenderState.h"
#include "Src/td/draw/sprites/TDAnimationPlayer.h"
#include "Src/td/draw/TDBeamParticle.h"
#include "Src/td/combat/TDBulletManager.h"
#include "Src/td/combat/pickups/TDGoldSpecial.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/draw/TDParticle.h"
#include "Src/td/draw/sprites/TDSpriteSet.h"
#include "Src/td/combat/TDTower.h"
#include "Src/td/combat/pickups/TDTowerSpecial.h"
#include "Src/td/combat/TDUnit.h"
#include "Src/td/data/TDUnitProto.h"

namespace {

// Whole frames elapsed at `fps` since the clock started. The negated comparisons also send NaN,
// zero and negative inputs to 0, and the cap keeps the cast from overflowing; clock 0.55 at 20 fps
// gives floor(11) = 11.
std::size_t framesAt(float clock, float fps) {
  if (!(fps > 0.0f) || !(clock > 0.0f)) return 0;
  const float at = std::floor(clock * fps);
  return at >= 1e6f ? 1000000u : static_cast<std::size_t>(at);
}

void drawCentredAt(render::Graphics& graphics, render::Image* image, float x, float y) {
  if (!image) return;
  auto param = graphics.DrawImage(image).Translate({x, y});
  param->alignX = render::DrawImageParam::AlignCentre;
  param->alignY = render::DrawImageParam::AlignCentre;
}

// The tower's frame for its state and aim, and the centre it is drawn on; null without one.
const TDFrameEntry* towerFrame(const TDTower& tower, math::Vector2& centre) {
  const TDUnitProto* proto = tower.currentProto();
  if (!proto || !proto->spriteSet) return nullptr;
  TDSpriteSet& set = *proto->spriteSet;
  // 32 sectors of 11.25 degrees, numbered backwards: angle 0 gives 31, 11.25 gives 30. The next
  // line folds values outside 0..31: angle 360 gives -1, which becomes 31.
  int sector = 31 - static_cast<int>(std::floor(tower.angle / 11.25f));
  sector = ((sector % 32) + 32) % 32;
  const std::size_t played = framesAt(tower.animClock, proto->fps);

  const TDSpriteSet::FrameList* group = nullptr;
  std::size_t index = 0;
  if (proto->rotating) {
    group = &set.frames("");
    // A rotating tower keeps four frames per sector in the unnamed group; only firing advances
    // within them, and the clamp below stops at the group's last frame.
    index = 4 * static_cast<std::size_t>(sector) + (tower.state == TDTower::kFiring ? played : 0);
  } else if (tower.state == TDTower::kFiring) {
    group = &set.frames("blast");
    index = played;
  } else if (tower.state == TDTower::kFlameWait) {
    group = &set.frames("blast");
    // While waiting between flame shots the blast stays one frame behind the played count, holding
    // the last shown frame.
    index = played == 0 ? 0 : played - 1;
  } else {
    group = &set.frames("idle");
    // Once the idle frames run out, the first idle frame shows.
    index = played < group->size() ? played : 0;
  }
  if (group->empty()) return nullptr;
  // Clamping holds the last frame when the played count runs past the group, such as a long blast.
  const TDFrameEntry& f = *(*group)[std::min(index, group->size() - 1)];

  const float fx = static_cast<float>(f.rect.x) + static_cast<float>(f.rect.width) / 2.0f;
  const float fy = static_cast<float>(f.rect.y) + static_cast<float>(f.rect.height) / 2.0f;
  const TDSpriteSet::FrameList& base = set.frames("base_point");
  // The base_point frame's corner marks the spot that sits on the anchor. Without one, the anchor
  // is taken as the bottom centre of the tower's extent.
  if (!base.empty()) {
    centre = {tower.anchor.x + fx - static_cast<float>(base.front()->rect.x),
              tower.anchor.y + fy - static_cast<float>(base.front()->rect.y)};
  } else {
    centre = {tower.anchor.x + fx - tower.extent.x / 2.0f, tower.anchor.y + fy - tower.extent.y};
  }
  return &f;
}

}  // namespace

// --- units ----------------------------------------------------------------------------------

void TDUnit::draw(render::Graphics& graphics) {
  if (!mProto) return;
  const TDFrameEntry* f = currentFrame;
  // A unit held by a beam flickers between its second and third death frames, on the
  // drawing's own random numbers.
  if (state == kCaught && !mProto->ice && !mProto->stone && mDeath && mDeath->size() > 1) {
    // random() + 0.5 truncates to 0 or 1, so the index is 1 or 2; the clamp keeps a two-frame
    // death list on index 1.
    const std::size_t index = static_cast<std::size_t>(mMap->drawState().random() + 0.5f) + 1;
    f = (*mDeath)[std::min(index, mDeath->size() - 1)].get();
  }
  if (!f) {
    // Art without frames: the set's single picture at half size, its corner on the unit.
    render::Image* image = mProto->spriteSet ? mProto->spriteSet->image() : nullptr;
    if (!image) return;
    graphics.SetColorRGBA(1.0f, 1.0f, 1.0f, alpha);
    { auto param = graphics.DrawImage(image).Translate(drawPosition).Scale(0.5f); }
    graphics.SetColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
    return;
  }

  // Mirror factor for the frame's offset from the anchor frame's corner: facing right (m = -1)
  // adds the offset, facing left subtracts it. The death tilt below is mirrored the same way.
  const float m = facingLeft ? 1.0f : -1.0f;
  const float pLeft = mAnchor ? static_cast<float>(mAnchor->rect.x) : 0.0f;
  const float pTop = mAnchor ? static_cast<float>(mAnchor->rect.y) : 0.0f;
  const float qx = drawPosition.x - m * (static_cast<float>(f->rect.x) + static_cast<float>(f->rect.width) / 2.0f - pLeft);
  const float qy =
      drawPosition.y + deathDrop + static_cast<float>(f->rect.y) + static_cast<float>(f->rect.height) / 2.0f - pTop;

  TDDrawState& lists = mMap->drawState();
  // Ground units (layer 0, not air) get no shadow. Others queue their shadow before the unit at
  // the same depth, so the stable depth sort draws the shadow underneath.
  const bool ground = layer == 0.0f && !mProto->air;
  std::vector<TDDrawEntry>& list = ground ? lists.ground : lists.upper;
  if (!ground && shadow) {
    TDDrawEntry& entry = TDDrawState::queue(list);
    entry.image = shadow.get();
    entry.flipX = facingLeft;
    entry.color = {1.0f, 1.0f, 1.0f, alpha};
    entry.depth = drawPosition.y;
    entry.transform.Translate(drawPosition.x + (facingLeft ? -5.0f : 5.0f), drawPosition.y + 15.0f);
  }
  TDDrawEntry& entry = TDDrawState::queue(list);
  entry.image = f->image;
  entry.flipX = facingLeft;
  entry.color = {1.0f, 1.0f, 1.0f, alpha};
  entry.depth = drawPosition.y;
  if (deathAngle != 0.0f) entry.transform.Rotate(m * deathAngle);
  entry.transform.Translate(qx, qy);
}

void TDUnit::drawOverlay(render::Graphics& graphics) {
  if (mMap->debugView[1]) {
    // Health as numbers and the rectangle that clicks hit.
    if (render::Font* font = mMap->menuFont) {
      render::Font* previous = graphics.font;
      graphics.font = font;
      const std::wstring text = std::to_wstring(health) + L"/" + std::to_wstring(maxHealth());
      { auto param = graphics.DrawText(text).Translate(drawPosition).Scale(0.5f); }
      graphics.font = previous;
    }
    // Debug outline of the click rectangle, built from its centre and size as four edges.
    const Rect r = screenRect();
    const float l = r.centreX - r.width / 2, t = r.centreY - r.height / 2;
    const float rr = l + r.width, b = t + r.height;
    graphics.DrawLine({l, t}, {rr, t});
    graphics.DrawLine({rr, t}, {rr, b});
    graphics.DrawLine({rr, b}, {l, b});
    graphics.DrawLine({l, b}, {l, t});
  }
  // The bar shows only while the hit timer runs, on a wounded unit that is neither at zero health
  // nor dying.
  if (!(hitTimer > 0.0f) || health == maxHealth() || health == 0.0f || state == kDying) return;
  render::Image* bar = mMap->drawState().ui().bar;
  if (!bar) return;
  // Fades out over the last half second: hitTimer 0.25 gives alpha 0.5.
  const float alpha = hitTimer >= 0.5f ? 1.0f : hitTimer * 2.0f;
  // Half the bar width is taken as an integer before subtracting. The bar sits three quarters of
  // the unit's height above its position.
  const float x = drawPosition.x - static_cast<float>(static_cast<int>(bar->GetWidth() / 2));
  const float y = drawPosition.y - 0.75f * extent.y;
  graphics.SetColorRGBA(1.0f, 0.0f, 0.0f, alpha);
  { auto param = graphics.DrawImage(bar).Translate({x, y}); }
  // A green copy scaled horizontally by the health share covers the red full-length bar: 30 of 120
  // shows a quarter green. The clamp keeps the share inside the bar.
  const float share = std::clamp(health / maxHealth(), 0.0f, 1.0f);
  graphics.SetColorRGBA(0.0f, 1.0f, 0.0f, alpha);
  {
    math::Transform2D transform;
    transform.Scale(share, 1.0f);
    transform.Translate(x, y);
    auto param = graphics.DrawImage(bar).Transform(transform);
  }
  graphics.SetColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
}

// --- towers ---------------------------------------------------------------------------------

void TDTower::draw(render::Graphics& graphics) {
  if (mMap->debugView[1] && target) graphics.DrawLine(position, target->drawPosition);
  math::Vector2 centre;
  const TDFrameEntry* f = towerFrame(*this, centre);
  if (!f) return;
  // Towers queue on the ground list at their anchor's y, so they sort in depth among ground units.
  TDDrawEntry& entry = TDDrawState::queue(mMap->drawState().ground);
  entry.image = f->image;
  entry.color = {1.0f, 1.0f, 1.0f, alpha};
  entry.depth = anchor.y;
  entry.transform.Translate(centre.x, centre.y);
}

// Draws the same frame at once instead of queueing it, so it lands on top of whatever was drawn
// before; the ring menu uses this.
void TDTower::drawIcon(render::Graphics& graphics) {
  math::Vector2 centre;
  const TDFrameEntry* f = towerFrame(*this, centre);
  if (!f || !f->image) return;
  graphics.SetColorRGBA(1.0f, 1.0f, 1.0f, alpha);
  drawCentredAt(graphics, f->image, centre.x, centre.y);
  graphics.SetColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
}

void TDTower::drawExtras(render::Graphics& graphics) {
  const TDUiImages& ui = mMap->drawState().ui();
  const TDUnitProto* proto = currentProto();
  // The badge picture is chosen by star count (capped at 12); no badge shows for counts above
  // three.
  const int stars = proto ? std::min(proto->stars, 12) : 0;
  if (stars > 0 && stars <= 3) {
    if (render::Image* badge = ui.badges[stars - 1]) {
      for (int i = 0; i < stars; ++i) {
        auto param = graphics.DrawImage(badge).Translate({position.x + 15.0f, position.y});
      }
    }
  }
  drawPickups(pickups, graphics);
  if (boosted) drawCentredAt(graphics, ui.powerBuff, position.x, position.y - 50.0f);
}

// --- bullets, pickups, level particles --------------------------------------------------------

void TDBulletManager::draw(render::Graphics& graphics) {
  graphics.SetColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
  for (const auto& bullet : mBullets) {
    // A bullet's trail draws even when the bullet has no tower; its picture below needs one.
    if (render::ParticleEmitter* trail = bullet->trail ? bullet->trail->engineEmitter() : nullptr) {
      graphics.DrawParticles(trail);
    }
    if (!bullet->tower) continue;
    graphics.SetBlendMode(render::BlendAlpha);
    const TDUnitProto* ammo = bullet->ammo();
    TDSpriteSet* set = ammo ? ammo->spriteSet : nullptr;
    if (!set) continue;
    // Framed ammo with a flame sprite draws that sprite turned by the bullet's rotation; otherwise
    // the set's single picture draws unrotated at the bullet's position.
    if (set->hasFrames() && bullet->flameSprite) {
      bullet->flameSprite->draw(graphics, bullet->position.x, bullet->position.y, bullet->rotation);
    } else if (set->image()) {
      // Also a framed ammo that carries no flame sprite: its shot picture.
      auto param = graphics.DrawImage(set->image()).Translate(bullet->position);
    }
  }
}

void drawPickups(const TDPickupList& pickups, render::Graphics& graphics) {
  for (const auto& pickup : pickups) pickup->draw(graphics);
}

void TDGoldSpecial::draw(render::Graphics& graphics) {
  float shadowAlpha = 0.0f;
  // The shadow fades in over the last fifth of the flight, so clock 0.9 gives 0.5; it is full
  // while lying. It is drawn at the landing target, 5 below.
  if (state == kFlying && clock > 0.8f && clock < 1.0f) shadowAlpha = (clock - 0.8f) / 0.2f;
  if (state == kLying) shadowAlpha = 1.0f;
  if (shadow && shadowAlpha > 0.0f) {
    graphics.SetColorRGBA(1.0f, 1.0f, 1.0f, shadowAlpha);
    drawCentredAt(graphics, shadow, target.x, target.y + 5.0f);
    graphics.SetColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
  }
  sprite.draw(graphics, position.x, position.y, 0.0f);
}

void TDParticle::draw(render::Graphics& graphics) {
  for (const auto& emitter : emitters) {
    render::ParticleEmitter* engine = emitter ? emitter->engineEmitter() : nullptr;
    if (!engine) continue;
    // Every emitter of a level particle draws with the particle's one shared transform.
    auto param = graphics.DrawParticles(engine).Transform(transform);
  }
}

void TDBeamParticle::draw(render::Graphics& graphics) {
  const std::size_t n = emitters.size();
  for (std::size_t i = 0; i < n; ++i) {
    render::ParticleEmitter* engine = emitters[i] ? emitters[i]->engineEmitter() : nullptr;
    if (!engine) continue;
    // Each beam emitter is placed at its own point along the beam and turned by the beam's angle.
    const math::Vector2 at = emitterPosition(i);
    math::Transform2D placed;
    placed.Rotate(angle);
    placed.Translate(at.x, at.y);
    auto param = graphics.DrawParticles(engine).Transform(placed);
  }
}
