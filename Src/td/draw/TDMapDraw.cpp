// One frame of the level: the depth-sorted picture of the map, then everything drawn in every
// screen (sprites, pickups, particles, the HUD and its windows, the ring menu). Drawing reads
// the simulation and writes nothing it reads.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "Core/Base/Log.h"
#include "Core/Particles/ParticleEmitter.h"
#include "Core/Render/Font.h"
#include "Core/Render/Graphics.h"
#include "Core/Render/RenderState.h"
#include "Src/td/data/LocalStrings.h"
#include "Src/td/draw/sprites/TDAnimationPlayer.h"
#include "Src/td/draw/TDBeamParticle.h"
#include "Src/td/combat/TDBulletManager.h"
#include "Src/td/level/ringmenu/TDContextMenu.h"
#include "Src/td/draw/TDFloatingIcons.h"
#include "Src/td/combat/pickups/TDGoldSpecial.h"
#include "Src/td/draw/sprites/TDImageSource.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/combat/modifiers/TDModifier.h"
#include "Src/td/draw/TDParticle.h"
#include "Src/td/draw/TDParticleEffect.h"
#include "Src/td/draw/sprites/TDResources.h"
#include "Src/td/level/waves/TDSpawnEntry.h"
#include "Src/td/level/TDSpotLayer.h"
#include "Src/td/draw/sprites/TDSpriteSet.h"
#include "Src/td/combat/TDTower.h"
#include "Src/td/combat/TDUnit.h"
#include "Src/td/data/TDUnitProto.h"
#include "Src/td/level/waves/TDWaveHint.h"
#include "Src/td/level/waves/TDWaveProto.h"
#include "Src/td/level/waves/TDWaves.h"
#include "Src/td/combat/modifiers/areas/AreaDamageModifier.h"
#include "Src/td/combat/modifiers/areas/DotModifierArea.h"

namespace {

constexpr float kRadiusImageSize = 336.0f;  // "ui/radius" is this many pixels across

// The screens that show the level itself; the others draw only what lies over it.
bool showsLevel(int state) {
  // States not listed skip drawLevelPicture, but draw still paints the icons, sprites, pickups,
  // particles, HUD and menu.
  switch (state) {
    case TDMap::kPlaying:
    case TDMap::kWon:
    case TDMap::kLost:
    case TDMap::kIngameMenu:
    case TDMap::kReserved9:
    case TDMap::kMessageAnyButton:
    case TDMap::kUnlockMessage:
      return true;
    default:
      return false;
  }
}

// rfind from position 0 can only match at the start, so the name is not searched further. An empty
// prefix matches every name.
bool startsWith(const std::wstring& name, const wchar_t* prefix) { return name.rfind(prefix, 0) == 0; }

// A copy of a frame of the spot layer or the hints for the lists.
TDDrawEntry& queueFrame(std::vector<TDDrawEntry>& list, const TDFrameEntry& frame, float x, float y) {
  // Copies the frame's look and depth but not its rect; the caller supplies the position, usually
  // the frame's centre.
  TDDrawEntry& entry = TDDrawState::queue(list);
  entry.image = frame.image;
  entry.emitter = frame.emitter;
  entry.color = frame.color;
  entry.additive = frame.additive;
  entry.flipX = frame.flipX;
  entry.depth = frame.depth;
  entry.transform.Translate(x, y);
  return entry;
}

// The centre of the frame's rectangle: x 10 and width 30 give 25.
math::Vector2 frameCentre(const TDFrameEntry& frame) {
  return {static_cast<float>(frame.rect.x) + static_cast<float>(frame.rect.width) * 0.5f,
          static_cast<float>(frame.rect.y) + static_cast<float>(frame.rect.height) * 0.5f};
}

void drawEntry(render::Graphics& graphics, TDDrawEntry& entry) {
  // An emitter entry draws only its particles. Blending is set back to alpha afterwards so the
  // following entries start from alpha blending.
  if (entry.emitter) {
    graphics.DrawParticles(entry.emitter);
    graphics.SetBlendMode(render::BlendAlpha);
    return;
  }
  if (!entry.image) return;
  graphics.SetColorRGBA(entry.color.x, entry.color.y, entry.color.z, entry.color.w);
  // Additive blending applies only to this image; alpha blending is restored right after it.
  if (entry.additive) graphics.SetBlendMode(render::BlendAdditive);
  {
    auto param = graphics.DrawImage(entry.image).Transform(entry.transform);
    param->alignX = render::DrawImageParam::AlignCentre;
    param->alignY = render::DrawImageParam::AlignCentre;
    param->flipX = entry.flipX;
  }
  if (entry.additive) graphics.SetBlendMode(render::BlendAlpha);
}

void drawEmitter(render::Graphics& graphics, TDEmitter* emitter) {
  // A null TDEmitter, or one without an engine emitter, draws nothing.
  if (render::ParticleEmitter* engine = emitter ? emitter->engineEmitter() : nullptr) graphics.DrawParticles(engine);
}

// "ui/radius" centred at (x, y), scaled to the given diameter.
void drawRing(render::Graphics& graphics, render::Image* radius, float x, float y, float diameter) {
  if (!radius) return;
  math::Transform2D transform;
  // A diameter of 168 scales the 336-pixel image by 0.5.
  transform.Scale(diameter / kRadiusImageSize, diameter / kRadiusImageSize);
  transform.Translate(x, y);
  auto param = graphics.DrawImage(radius).Transform(transform);
  param->alignX = render::DrawImageParam::AlignCentre;
  param->alignY = render::DrawImageParam::AlignCentre;
}

}  // namespace

// --- draw state -----------------------------------------------------------------------------

TDDrawEntry& TDDrawState::queue(std::vector<TDDrawEntry>& list) {
  // The reference is to the vector's last element. A later queue on the same list may reallocate
  // it, so callers finish with the entry first (queueFrame's caller translates before queuing
  // again).
  list.emplace_back();
  return list.back();
}

// scratch grows to the longest list sorted so far and is kept between frames, so sorting allocates
// only when a list outgrows it. Each pass merges runs of width 1, 2, 4 and so on from one buffer
// into the other and then swaps their roles. With n = 5 there are three passes, which leave the
// result in scratch. Entries at the same depth draw in the order they were queued.
void TDDrawState::sortByDepth(std::vector<TDDrawEntry>& list) {
  const std::size_t n = list.size();
  if (n < 2) return;
  if (scratch.size() < n) scratch.resize(n);
  // Bottom-up merge sort; the left run wins ties, so equal keys keep their order.
  std::vector<TDDrawEntry>* from = &list;
  std::vector<TDDrawEntry>* to = &scratch;
  for (std::size_t width = 1; width < n; width *= 2) {
    for (std::size_t lo = 0; lo < n; lo += 2 * width) {
      const std::size_t mid = std::min(lo + width, n);
      const std::size_t hi = std::min(lo + 2 * width, n);
      std::size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) (*to)[k++] = ((*from)[j].depth < (*from)[i].depth) ? (*from)[j++] : (*from)[i++];
      while (i < mid) (*to)[k++] = (*from)[i++];
      while (j < hi) (*to)[k++] = (*from)[j++];
    }
    std::swap(from, to);
  }
  // After an odd number of passes the sorted data sits in scratch and is copied back. Only the
  // first n are copied, because scratch may be longer than the list.
  if (from != &list) std::copy(from->begin(), from->begin() + static_cast<std::ptrdiff_t>(n), list.begin());
}

// A zero state stays zero under these shifts, so the sequence needs a nonzero seed. The top 24
// bits are divided by 2^24, giving a value in [0, 1): the largest, 16777215, gives 0.99999994.
float TDDrawState::random() {
  // xorshift32: the drawing's own sequence, apart from the simulation's generator.
  mRandom ^= mRandom << 13;
  mRandom ^= mRandom >> 17;
  mRandom ^= mRandom << 5;
  return static_cast<float>(mRandom >> 8) / 16777216.0f;
}

// Null for ids that ui() gave no icon.
render::Image* TDUiImages::towerIcon(int id) const {
  const auto found = towerIcons.find(id);
  return found == towerIcons.end() ? nullptr : found->second;
}

// Turns an addon name into an ability name, then looks that up in abilityIcons as filled by ui().
// Unknown addons, and abilities whose image was not found, give null.
render::Image* TDUiImages::addonIcon(const std::string& addon) const {
  // Addon names of the prototype sheets and the icon each one shows.
  static constexpr struct {
    const char* addon;
    const char* icon;
  } kAddons[] = {{"dot", "dot"},         {"aim", "aimed"},          {"splash", "splash"},
                 {"fsplash", "firesplash"}, {"stun", "stun"},       {"boost", "towerBoost"},
                 {"gold", "goldIncome"}, {"tele", "teleportEnemy"}, {"air", "air"},
                 {"star1", "stars1"},    {"star2", "stars2"}};
  for (const auto& row : kAddons) {
    if (addon != row.addon) continue;
    const auto found = abilityIcons.find(std::string_view(row.icon));
    return found == abilityIcons.end() ? nullptr : found->second;
  }
  return nullptr;
}

const TDUiImages& TDDrawState::ui() {
  // Loaded on the first call and cached after that. Images not found stay null and are not
  // searched for again, because mUiLoaded is already true.
  if (mUiLoaded) return mUi;
  mUiLoaded = true;
  mUi = TDUiImages{};
  TDResources& resources = *TDResources::Instance();
  auto find = [&](const wchar_t* name) -> render::Image* {
    const TDFrameEntry* frame = resources.findFrame(L"td/ui", name, "");
    return frame ? frame->image : nullptr;
  };
  mUi.brush = find(L"ui/brush");
  mUi.powerBuff = find(L"ui/power_buff");
  mUi.lvl2 = find(L"ui/lvl2");
  mUi.lvl3 = find(L"ui/lvl3");
  mUi.sell = find(L"ui/sell");
  mUi.buySpot = find(L"ui/buy_spot");
  static constexpr struct {
    int ids[3];
    const wchar_t* icon;
  } kTowerIcons[] = {{{10000, 10001, 10002}, L"ui/tower_01"}, {{10100, 0, 0}, L"ui/tower_03"},
                     {{10200, 0, 0}, L"ui/tower_02"},         {{20000, 20001, 20002}, L"ui/tower_05"},
                     {{20100, 0, 0}, L"ui/tower_04"},         {{20200, 0, 0}, L"ui/tower_06"},
                     {{30000, 30001, 30002}, L"ui/tower_09"}, {{30100, 0, 0}, L"ui/tower_11"},
                     {{30200, 0, 0}, L"ui/tower_10"},         {{40000, 40001, 40002}, L"ui/tower_08"},
                     {{40100, 0, 0}, L"ui/tower_12"},         {{40200, 0, 0}, L"ui/tower_07"}};
  // Each row gives one icon to up to three tower ids. Zero ids are padding and are skipped, and
  // when the icon is missing no id gets an entry, so towerIcon returns null for them.
  for (const auto& row : kTowerIcons) {
    render::Image* icon = find(row.icon);
    for (int id : row.ids) {
      if (id != 0 && icon) mUi.towerIcons[id] = icon;
    }
  }
  static constexpr struct {
    const char* ability;
    const wchar_t* icon;
  } kAbilityIcons[] = {{"dot", L"ui/acid_01"},         {"aimed", L"ui/beam_01"},       {"splash", L"ui/aoe_01"},
                       {"firesplash", L"ui/burn_01"},  {"stun", L"ui/dazed_01"},       {"towerBoost", L"ui/hammer_01"},
                       {"goldIncome", L"ui/money_01"}, {"teleportEnemy", L"ui/portal_01"}, {"air", L"ui/wing_01"},
                       {"stars1", L"ui/might_01"},     {"stars2", L"ui/might_02"}};
  for (const auto& row : kAbilityIcons) {
    // Only abilities whose image is found are stored, so addonIcon returns null for the rest.
    if (render::Image* icon = find(row.icon)) mUi.abilityIcons[row.ability] = icon;
  }
  mUi.bar = find(L"ui/bar");
  mUi.radius = find(L"ui/radius");
  mUi.badges[0] = find(L"ui/l1");
  mUi.badges[1] = find(L"ui/l2");
  mUi.badges[2] = find(L"ui/l3");
  mUi.money = find(L"ui/context_money");
  mUi.gem = find(L"ui/context_gem");
  return mUi;
}

// --- paths ----------------------------------------------------------------------------------

void TDMap::paintLink(const TDLink& link, render::Graphics& graphics, render::Image* brush) const {
  // Stamps the brush at t = 0 and then at each position advanceOnLink gives with a step of 25,
  // stopping once t reaches 1.
  if (!brush) return;
  const TDPoint* from = findPointById(link.sid);
  const TDPoint* to = findPointById(link.eid);
  if (!from || !to) return;  // a link with a missing point has no curve to stamp
  float t = 0.0f;
  while (t < 1.0f) {
    const math::Vector2 p = linkPoint(link, t);
    {
      auto param = graphics.DrawImage(brush).Translate(p);
      param->alignX = render::DrawImageParam::AlignCentre;
      param->alignY = render::DrawImageParam::AlignCentre;
    }
    const float next = advanceOnLink(link, t, 25.0f, 0.0f);
    if (!(next > t)) break;  // a walk that no longer moves ends the stamps
    t = next;
  }
}

// Stamps every link, then flushes the batched draws to the target.
void TDMap::paintPaths(render::Graphics& graphics, render::Image* brush) const {
  for (const auto& link : mLinks) paintLink(*link, graphics, brush);
  graphics.Flush();
}

void TDMap::paintBackground() {
  // The paths are painted once into a 1024x768 target. repaintBackground redraws into the same
  // target, and drawLevelPicture reuses it as the spell highlight.
  mDraw.background = imageSource().createRenderTarget(1024, 768);
  repaintBackground();
}

void TDMap::repaintBackground() {
  if (!mDraw.background) return;
  render::Graphics graphics(mDraw.background.get());
  // Cleared to transparent so that only the brush stamps carry colour, which the additive
  // highlight then tints.
  graphics.Clear(render::kClearTarget, render::Color{0.0f, 0.0f, 0.0f, 0.0f}, 1.0f, 0);
  graphics.SetColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
  paintPaths(graphics, mDraw.ui().brush);
}

// --- the frame ------------------------------------------------------------------------------

void TDMap::drawWaveDebug(render::Graphics& graphics) {
  if (!menuFont) return;
  render::Font* previous = graphics.font;
  graphics.font = menuFont;
  std::wstring line;
  const auto& list = mWaves->waves();
  for (std::size_t i = 0; i < list.size(); ++i) {
    line.clear();
    const TDWaveProto& wave = *list[i];
    for (const auto& entry : wave.entries) {
      // Time left until the entry is due, rounded to the nearest whole number. Timeout 10, x 90
      // and clock 4.2 give 10 + 2 - 4.2 + 0.5 = 8.3, shown as 8. Values below -0.5 truncate toward
      // zero instead.
      const int due = static_cast<int>(static_cast<float>(wave.timeout) + entry->x / 45.0f - mWaves->clock() + 0.5f);
      // Each line lists every entry of the wave as state(due) with a trailing comma. Wave i's line
      // is drawn 20 pixels below wave i-1's.
      line += std::to_wstring(entry->state) + L"(" + std::to_wstring(due) + L"), ";
    }
    auto param = graphics.DrawText(line).Translate({0.0f, 20.0f * static_cast<float>(i)});
    (void)param;
  }
  graphics.font = previous;
}

void TDMap::drawLevelPicture(render::Graphics& graphics) {
  TDDrawState& d = mDraw;
  const TDUiImages& ui = d.ui();
  graphics.SetBlendMode(render::BlendAlpha);

  // Units and towers queue their entries.
  for (const auto& unit : mWaves->units()) {
    if (unit->active) unit->draw(graphics);
  }
  for (const auto& tower : towers) tower->draw(graphics);

  // Hit and spell effects sort with the units by where they are.
  for (const auto& effect : effectsA) {
    TDEmitter* emitter = effect ? effect->emitter() : nullptr;
    render::ParticleEmitter* engine = emitter ? emitter->engineEmitter() : nullptr;
    if (!engine) continue;
    TDDrawEntry& entry = TDDrawState::queue(d.ground);
    entry.emitter = engine;
    const math::Vector2 at = engine->GetPosition();
    // The depth is the emitter's y, so an effect lower on the screen draws over units higher up.
    entry.depth = at.y;
    entry.transform.Translate(at.x, at.y);
  }

  // Art that stands among the units: '$' and "##" layers.
  if (mSpotLayer) {
    for (const TDSpotFrame* frame : mSpotLayer->drawList()) {
      // Only visible, active frames named with $ or ## join ground here, to sort with the units.
      // The other frames are handled below.
      if (!frame->visible || !frame->active || !(startsWith(frame->name, L"$") || startsWith(frame->name, L"##"))) continue;
      const math::Vector2 c = frameCentre(*frame);
      queueFrame(d.ground, *frame, c.x, c.y);
    }
  }
  // Sorting runs after everything meant to mix by depth is queued. The '^' frames and wave markers
  // added to ground later are not sorted and draw after the sorted part.
  d.sortByDepth(d.ground);
  d.sortByDepth(d.upper);

  // Drawn first, in this order from the back: the spot layer's plain art (later frames
  // under earlier ones), then the spell highlight.
  d.front.clear();
  // While a spell is selected, the painted paths are laid additively over the whole screen,
  // centred at (512, 384). The alpha pulses between 0.2 and 0.4, and the tint depends on whether
  // episodeIndex is 0.
  if (mDraw.background && selectedSpell >= 0) {
    TDDrawEntry& entry = TDDrawState::queue(d.front);
    entry.image = mDraw.background.get();
    entry.additive = true;
    entry.transform.Translate(512.0f, 384.0f);
    const float a = 0.2f + 0.1f * (std::sin(5.0f * gameTime) + 1.0f);
    entry.color = episodeIndex == 0 ? math::Vector4{0.804f, 0.75f, 0.171f, a} : math::Vector4{0.0f, 0.98f, 1.0f, a};
  }
  if (mSpotLayer) {
    for (const TDSpotFrame* frame : mSpotLayer->drawList()) {
      if (!frame->visible || !frame->active) continue;
      if (startsWith(frame->name, L"##") || startsWith(frame->name, L"$")) continue;
      const math::Vector2 c = frameCentre(*frame);
      // '^' frames join ground after the sort, so they draw over the sorted entries in drawList
      // order. All other plain frames go to front.
      queueFrame(startsWith(frame->name, L"^") ? d.ground : d.front, *frame, c.x, c.y);
    }
  }

  // The wave hints' markers, turned towards the middle and raised by half their width near
  // the bottom.
  for (const auto& frame : mWaveHint->frames()) {
    const float l = static_cast<float>(frame->rect.x);
    const float t = static_cast<float>(frame->rect.y);
    const float w = static_cast<float>(frame->rect.width);
    // Markers with l <= 512 shift right by half their width, the others shift left. Markers below
    // y 700 also rise by half their width: width 40 at l 100 and t 720 ends at (120, 700).
    TDDrawEntry& entry = queueFrame(d.ground, *frame, l <= 512.0f ? l + w * 0.5f : l - w * 0.5f, t);
    if (t > 700.0f) entry.transform.Translate(0.0f, -w * 0.5f);
  }

  // Drawn back to front: the front list reversed, then ground, then upper. Overlays, tower extras,
  // the focus marker and hint texts follow on top.
  for (auto it = d.front.rbegin(); it != d.front.rend(); ++it) drawEntry(graphics, *it);
  for (TDDrawEntry& entry : d.ground) drawEntry(graphics, entry);
  for (TDDrawEntry& entry : d.upper) drawEntry(graphics, entry);

  for (const auto& unit : mWaves->units()) {
    if (unit->active) unit->drawOverlay(graphics);
  }
  graphics.SetColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
  // Extras start from opaque white whatever colour the overlays left.
  for (const auto& tower : towers) tower->drawExtras(graphics);

  // The focus marker over the selected unit.
  if (selectedUnit && mEnemySpot && selectedUnit->proto() && selectedUnit->proto()->spriteSet) {
    const auto& own = selectedUnit->proto()->spriteSet->frames("");
    // The marker sits above drawPosition by the y of the first frame in the unit's "" layer. With
    // no frames it sits at drawPosition.
    const float top = own.empty() ? 0.0f : static_cast<float>(own.front()->rect.y);
    mEnemySpot->draw(graphics, selectedUnit->drawPosition.x, selectedUnit->drawPosition.y - top, 0.0f);
  }

  drawHintTexts(graphics);

  // Debug view 2 rings each area modifier in red. Those of kAreaDamageKind with a positive
  // duration fade as they run (elapsed 1 of duration 4 gives 0.75); the rest stay at 0.5. Each
  // tower then gets its range ring in white and its path coverage.
  if (debugView[2]) {
    for (const auto& modifier : modifiers) {
      float x = 0.0f, y = 0.0f, diameter = 0.0f;
      if (const auto* area = dynamic_cast<const AreaDamageModifier*>(modifier.get())) {
        x = area->x, y = area->y, diameter = area->diameter;
      } else if (const auto* cloud = dynamic_cast<const DotModifierArea*>(modifier.get())) {
        x = cloud->x, y = cloud->y, diameter = cloud->diameter;
      } else {
        continue;  // no area to show
      }
      const float alpha = modifier->kind == TDModifier::kAreaDamageKind && modifier->duration > 0.0f
                              ? 1.0f - modifier->elapsed / modifier->duration
                              : 0.5f;
      graphics.SetColorRGBA(1.0f, 0.0f, 0.0f, alpha);
      drawRing(graphics, ui.radius, x, y, diameter);
    }
    graphics.SetColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
    render::Font* previous = graphics.font;
    graphics.font = menuFont;
    for (const auto& tower : towers) {
      const TDUnitProto* proto = tower->currentProto(-1);
      if (!proto) continue;
      // proto->r is passed to drawRing as the ring's diameter.
      drawRing(graphics, ui.radius, tower->position.x, tower->position.y, proto->r);
      if (menuFont) {
        // The number of path samples the tower covers.
        const std::wstring coverage = std::to_wstring(tower->pathCoverage);
        auto param = graphics.DrawText(coverage).Translate(tower->position);
        param->alignX = render::DrawTextParam::AlignStart;
        param->alignY = render::DrawTextParam::AlignBaseLine;
      }
    }
    graphics.font = previous;
  }

  // Emptied for the next frame; the vectors keep their capacity.
  d.ground.clear();
  d.upper.clear();
  d.front.clear();

  graphics.SetColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
  // Bullets draw last, over the whole level picture.
  mBullets->draw(graphics);
}

void TDMap::drawHintTexts(render::Graphics& graphics) {
  const auto& frames = mWaveHint->frames();
  if (frames.empty()) return;
  // Whole seconds to the next wave, truncated toward zero: 3.9 gives 3. Any gap under one second
  // gives 0, which shows the incoming text with no number.
  const int n = static_cast<int>(mWaveHint->nextWaveTime - mWaves->clock());
  LocalStrings& strings = LocalStrings::instance();
  // Written into the kept buffer: the hint shows every frame and must not allocate.
  mHintText.assign(strings.get(n == 0 ? L"game_incoming" : L"game_nextwave"));
  if (n != 0) {
    char digits[16];
    // to_chars writes the digits without a terminator; end marks where they stop.
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    mHintText.append(digits, end);
  }
  if (!hintFont) return;
  // An open ring menu covers the texts its items reach: they give way until it goes.
  const bool menuShown = contextMenu && contextMenu->visible && !contextMenu->items.empty();
  float textWidth = 0.0f, textHeight = 0.0f;
  // The text is measured only when the menu is open, because only the overlap test uses the size.
  // The call passes nulls and only fills the width and height.
  if (menuShown) hintFont->DrawText(nullptr, nullptr, mHintText, render::TextFormat{}, &textWidth, &textHeight);
  render::Font* previous = graphics.font;
  graphics.font = hintFont;
  graphics.SetColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
  for (std::size_t k = 0; k < frames.size(); ++k) {
    const math::Rect& r = frames[k]->rect;
    const float l = static_cast<float>(r.x), t = static_cast<float>(r.y);
    const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
    // Hints near the bottom (t > 700) move up by their height plus 15, and each later frame moves
    // 25 more: height 30 at k 1 gives -70.
    const float d = t > 700.0f ? -h - 15.0f - 25.0f * static_cast<float>(k) : 0.0f;
    // Left texts start 32 pixels right of the marker's centre; right texts end 32 pixels left of
    // it.
    const bool left = l <= 600.0f;
    const float x = left ? l + w * 0.5f + 32.0f : l - w * 0.5f - 32.0f;
    // The box tested is where the text would lie: starting at x for left texts, ending at x
    // otherwise, and centred vertically on t + d.
    if (menuShown &&
        contextMenu->covers({left ? x : x - textWidth, t + d - textHeight / 2.0f, textWidth, textHeight})) {
      continue;
    }
    auto param = graphics.DrawText(mHintText).Translate({x, t + d});
    param->alignX = left ? render::DrawTextParam::AlignStart : render::DrawTextParam::AlignEnd;
    param->alignY = render::DrawTextParam::AlignCentre;
  }
  graphics.font = previous;
}

void TDMap::draw(render::Graphics& graphics) {
  if (showsLevel(state)) drawLevelPicture(graphics);

  if (mFloatingIcons) mFloatingIcons->draw(graphics);
  for (const auto& sprite : effectSprites) sprite->draw(graphics);
  drawPickups(pickups, graphics);
  for (const auto& particle : levelParticles) particle->draw(graphics);

  // Alpha blending is set again before the HUD, whatever the sprites and particles above used.
  graphics.SetBlendMode(render::BlendAlpha);
  hud().draw(graphics);
  // Window layer 0 draws under the context menu and the emitters, layer 1 over them.
  hud().drawWindows(graphics, 0);
  // A closed or empty menu is dropped by the update; until then it draws nothing.
  if (contextMenu) contextMenu->draw(graphics);

  for (const auto& emitter : emitters) drawEmitter(graphics, emitter.get());
  for (const auto& effect : effectsB) drawEmitter(graphics, effect ? effect->emitter() : nullptr);
  // The active spell's emitter shows only while a spell is selected.
  if (selectedSpell >= 0) drawEmitter(graphics, mActiveEmitter.get());
  hud().drawWindows(graphics, 1);

  // The wave debug text draws last, over everything else.
  if (debugView[0]) drawWaveDebug(graphics);
}
