// The controller's frame, level start and restart, pause and the end of a level.
#include <algorithm>
#include <memory>
#include <typeinfo>

#include "Core/Base/Encoding.h"
#include "Core/Base/Formatter.h"
#include "Core/Base/LogStatement.h"
#include "Core/Math/Random.h"
#include "Src/td/draw/sprites/TDAnimatedSprite.h"
#include "Src/td/draw/sprites/TDAnimationPlayer.h"
#include "Src/td/draw/TDBeamParticle.h"
#include "Src/td/combat/TDBulletManager.h"
#include "Src/td/level/ringmenu/TDContextMenu.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/draw/sprites/TDResources.h"
#include "Src/td/combat/modifiers/TDModifier.h"
#include "Src/td/draw/TDParticleEffect.h"
#include "Src/td/data/TDProfile.h"
#include "Src/td/level/TDScoreKeeper.h"
#include "Src/td/level/TDSpotLayer.h"
#include "Src/td/combat/TDTower.h"
#include "Src/td/data/TDUnitProto.h"
#include "Src/td/combat/TDUnit.h"
#include "Src/td/data/TDUpgrades.h"
#include "Src/td/level/waves/TDWaveHint.h"
#include "Src/td/level/waves/TDWaves.h"
#include "Src/td/combat/modifiers/areas/BlastModifier.h"

namespace {

// Sprites that follow a unit stay where they are once it goes.
void DetachFrom(TDSpriteList& sprites, const TDUnit& unit) {
  for (const auto& sprite : sprites) {
    auto* animated = dynamic_cast<TDAnimatedSprite*>(sprite.get());
    if (animated && animated->attachedUnit() == &unit) animated->detach();
  }
}

constexpr std::size_t kMaxSpareEffects = 256;

bool HeldOnlyHere(const std::unique_ptr<TDParticleEffect>&) { return true; }
bool HeldOnlyHere(const std::shared_ptr<TDParticleEffect>& effect) { return effect.use_count() == 1; }

// The screens that show no level.
bool menuScreen(int state) {
  switch (state) {
    case TDMap::kEpisodeSelect:
    case TDMap::kLevelSelect:
    case TDMap::kMainMenu:
    case TDMap::kShop:
    case TDMap::kSplash:
    case TDMap::kProfiles:
    case TDMap::kNewProfileName:
    case TDMap::kRenameProfile:
    case TDMap::kModalMessage:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Effects whose emitter runs advance; the others are done, and those that nothing else holds
// wait in `spare` for the next effect.
template <class Owner>
void TDMap::updateEffects(std::vector<Owner>& effects, std::vector<Owner>& spare, float dt) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < effects.size(); ++i) {
    Owner& effect = effects[i];
    if (effect->state() == TDEmitter::kRunning) {
      if (kept != i) effects[kept] = std::move(effect);
      ++kept;
      continue;
    }
    if (HeldOnlyHere(effect) && spare.size() < kMaxSpareEffects) {
      effect->release();
      if (spare.capacity() == 0) spare.reserve(kMaxSpareEffects);
      spare.push_back(std::move(effect));
    }
  }
  effects.resize(kept);
  for (const auto& effect : effects) effect->update(dt);
}

void TDMap::update(float dt) {
  const float s = dt * speed;
  gameTime += s;
  lastFrameTime = dt;
  if (mEnemySpot) mEnemySpot->update(dt);
  if (selectedUnit && selectedUnit->state == TDUnit::kDying) selectedUnit = nullptr;
  if (contextMenu) {
    contextMenu->update(dt);
    // A closed menu, or one left without items (a gold tower's income collected), goes here:
    // the drawing changes nothing.
    if (!contextMenu->visible || contextMenu->items.empty()) contextMenu.reset();
  }
  if (selectedSpell >= 0 && mActiveEmitter) mActiveEmitter->update(s);
  hud().update(dt);
  tutorial().update(dt);
  // The menus' effects run on unscaled time: a level paused at speed 0 must not freeze them.
  updateEffects(effectsB, mSpareEffectsB, menuScreen(state) ? dt : s);
  std::erase_if(emitters, [](const auto& emitter) { return emitter->state() != TDEmitter::kRunning; });
  for (const auto& emitter : emitters) emitter->update(dt);
  if (state != kPlaying) {
    contextMenu.reset();
    return;
  }

  updateAmbientSources(s);
  updatePickups(pickups, 1.5f * s);
  // A gem that has lain for long is collected as if clicked.
  for (const auto& pickup : pickups) {
    if (pickup->clock > 5.0f && pickup->state == TDTowerSpecial::kLying) {
      pickup->setState(TDTowerSpecial::kCollected);
      mScoreKeeper->addGems(1);
    }
  }
  updateEffectSprites(effectSprites, s, &mSpareSprites);
  mScoreKeeper->tickCombo(s);
  updateLevelParticles(s);
  updateEffects(effectsA, mSpareEffectsA, s);
  mFloatingIcons->update(s);

  // Lists may grow while they are walked (portals spawn units, dying carriers release
  // theirs): what joins during a step starts with the next frame.
  for (const auto& tower : towers) TDUnitProto::clearBoosts(tower->bonus);
  for (std::size_t i = 0, n = modifiers.size(); i < n; ++i) modifiers[i]->update(nullptr, s);
  {
    // Units stand still while the towers and the units' modifiers update: one index of them
    // serves every search.
    const TDUnitIndex::Pass pass(mUnitIndex);
    for (std::size_t i = 0; i < towers.size(); ++i) {
      TDTower& tower = *towers[i];
      if (const TDUnitProto* proto = tower.currentProto()) mUpgrades->applyToTower(*proto, tower.bonus, *mProfile, *mUnlocks);
      tower.update(s);
    }
    mWaves->updateModifiers(s);
  }
  const auto& units = mWaves->units();
  for (std::size_t i = 0, n = units.size(); i < n; ++i) units[i]->update(s);
  mBullets->update(s);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < modifiers.size(); ++i) {
    std::unique_ptr<TDModifier>& modifier = modifiers[i];
    if (modifier->alive) {
      if (kept != i) modifiers[kept] = std::move(modifier);
      ++kept;
      continue;
    }
    // Blasts and splashes come and go with the shots: their storage is kept for the next.
    mModifierPool.recycle(std::move(modifier));
  }
  modifiers.resize(kept);
  mWaves->update(s);
  for (const auto& unit : mWaves->units()) unit->slow = 0.0f;
}

void TDMap::updateLevelParticles(float s) {
  // A particle whose emitters stopped (or that never had any) goes; a tower holding it as its
  // beam lets go first.
  // A finished beam keeps its storage for the next.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < levelParticles.size(); ++i) {
    std::unique_ptr<TDParticle>& particle = levelParticles[i];
    if (particle->isPlaying()) {
      if (kept != i) levelParticles[kept] = std::move(particle);
      ++kept;
      continue;
    }
    for (const auto& tower : towers) {
      if (tower->beam == particle.get()) tower->beam = nullptr;
    }
    const TDParticle& finished = *particle;
    if (typeid(finished) == typeid(TDBeamParticle) && mSpareBeams.size() < kMaxSpareEffects) {
      particle->releaseEmitters();
      if (mSpareBeams.capacity() == 0) mSpareBeams.reserve(kMaxSpareEffects);
      mSpareBeams.emplace_back(static_cast<TDBeamParticle*>(particle.release()));
    }
  }
  levelParticles.resize(kept);
  for (const auto& particle : levelParticles) particle->update(s);
}

void TDMap::updateAmbientSources(float s) {
  for (TDAmbientSource& source : ambientSources) {
    source.clock += s;
    if (!source.looping || source.started) continue;
    source.started = true;
    auto effect = std::make_unique<TDParticleEffect>(particles(), source.emitter);
    effect->setPosition(source.x, source.y);
    effect->setLoop(source.looping);
    effect->setState(TDEmitter::kRunning);
    effectsB.push_back(std::move(effect));
  }
}

void TDMap::startEmitter(const std::string& name, float x, float y) {
  if (auto emitter = particles().createEmitter(name)) {
    emitter->setPosition(x, y);
    emitter->setState(TDEmitter::kRunning);
    emitters.push_back(std::move(emitter));
  }
}

TDParticleEffect& TDMap::addEffect(const std::string& emitter, float x, float y, bool loop) {
  std::shared_ptr<TDParticleEffect> effect;
  if (mSpareEffectsA.empty()) {
    effect = std::make_shared<TDParticleEffect>(particles(), emitter);
  } else {
    effect = std::move(mSpareEffectsA.back());
    mSpareEffectsA.pop_back();
    effect->restart(emitter);
  }
  effect->setPosition(x, y);
  effect->setLoop(loop);
  effect->setState(TDEmitter::kRunning);
  effectsA.push_back(std::move(effect));
  return *effectsA.back();
}

void TDMap::addBlast(const TDBullet& bullet) { modifiers.push_back(mModifierPool.make<BlastModifier>(*this, bullet)); }

TDBeamParticle& TDMap::addBeam(const math::Vector2& start, const TDUnit& target, const std::string& name) {
  std::unique_ptr<TDBeamParticle> beam;
  if (mSpareBeams.empty()) {
    beam = std::make_unique<TDBeamParticle>(particles(), start, target, name);
  } else {
    beam = std::move(mSpareBeams.back());
    mSpareBeams.pop_back();
    beam->restart(start, target, name);
  }
  TDBeamParticle& added = *beam;
  levelParticles.push_back(std::move(beam));
  return added;
}

TDAnimatedSprite& TDMap::addAnimatedSprite(std::wstring_view spriteSet) {
  std::unique_ptr<TDAnimatedSprite> sprite;
  if (mSpareSprites.empty()) {
    sprite = std::make_unique<TDAnimatedSprite>(std::wstring(spriteSet));
  } else {
    sprite = std::move(mSpareSprites.back());
    mSpareSprites.pop_back();
    sprite->restart(spriteSet);
  }
  TDAnimatedSprite& added = *sprite;
  effectSprites.push_back(std::move(sprite));
  return added;
}

TDParticleEffect& TDMap::addEffectB(const std::string& emitter) {
  if (mSpareEffectsB.empty()) {
    effectsB.push_back(std::make_unique<TDParticleEffect>(particles(), emitter));
  } else {
    effectsB.push_back(std::move(mSpareEffectsB.back()));
    mSpareEffectsB.pop_back();
    effectsB.back()->restart(emitter);
  }
  return *effectsB.back();
}

std::wstring TDMap::levelFile(int episode, int level) {
  base::Formatter name(L"td/level_%02d_%02d.xml");
  name << episode + 1 << level + 1;
  name.Flush();
  return name.Str();
}

QSResultEnum TDMap::loadLevel() {
  // The record comes first: the spells it unlocks get their buttons while the level loads.
  const bool hadRecord = mProfile->getLevelRecord(episodeIndex, levelIndex) != nullptr;
  mProfile->ensureLevelRecord(episodeIndex, levelIndex);
  levelPath = levelFile(episodeIndex, levelIndex);
  const QSResultEnum result = startLevel();
  if (result != QS_OK) {
    // A level that never started counts for no progress.
    if (!hadRecord) mProfile->removeLevelRecord(episodeIndex, levelIndex);
    leaveFailedLevel();
    return result;
  }
  hud().setFadeState(0);
  // The override is the tutorial's, set for the gem a step of its own level waits for: the
  // profile keeps it for that level, other levels drop their gems by chance.
  dropChanceOverride = tutorial().dropOverrideHolds()
                           ? static_cast<float>(mProfile->getTutorialParam(L"dropChanceOverride"))
                           : 0.0f;
  base::Formatter event(L"level_%d_%d_start");
  event << episodeIndex + 1 << levelIndex + 1;
  event.Flush();
  tutorial().onEvent(base::ToNarrow(event.Str(), base::EncodingUtf8));
  return QS_OK;
}

void TDMap::deleteLevelObjects() {
  contextMenu.reset();
  mWaveHint->hide();
  // What points at towers and units goes before them.
  clearEffectSprites();
  mBullets->clear();
  modifiers.clear();
  for (const auto& tower : towers) tower->beam = nullptr;
  levelParticles.clear();
  towers.clear();
  pickups.clear();
  mWaves->reset();
}

QSResultEnum TDMap::restartLevel() {
  const QSResultEnum result = startLevel();
  if (result != QS_OK) leaveFailedLevel();
  return result;
}

void TDMap::leaveFailedLevel() {
  // The windows of the level are gone and nothing is there to play: the player picks a
  // level again.
  QS_LOG(L"%s(0): the level cannot start; back to the level selection\n") << levelPath;
  showLevelSelect();
  showMessage("level_error_caption", "level_error_message", kLevelSelect);
}

QSResultEnum TDMap::startLevel() {
  // Before anything of the level is drawn, and never within its frames.
  TDResources::Instance()->loadImages();
  stopLevelEffects();
  mScoreKeeper->resetLevel();
  // Everything that points at prototypes goes before the sheets are read again.
  deleteLevelObjects();
  livesBonus = 0;
  startBudgetFactor = 0.0f;
  killRewardFactor = 0.0f;
  mUpgrades->invalidate();
  mUpgrades->setup(*mProfile, livesBonus, killRewardFactor, startBudgetFactor);
  reloadSheets();

  speed = 0.0f;
  selectedSpell = -1;
  state = kLoading;
  hud().setFadeState(0);
  hud().resetSpellCooldowns();
  lives = livesAtStart = kStartLives + static_cast<float>(livesBonus);
  if (mSpotLayer) {
    for (const auto& frame : mSpotLayer->frames()) frame->active = true;
  }
  hud().deleteActiveWindows();
  const QSResultEnum result = loadMap(levelPath);
  sounds().load(L"td/sounds_sheet.csv");
  // An empty level would count as won at the next update.
  if (result != QS_OK) return result;
  speed = 1.0f;
  state = kPlaying;
  updateSpeedButtons();
  sounds().playMusic(L"td/data/music/ingame.ogg");
  tutorial().resetUnfinishedSteps();
  tutorial().releaseLocks(true);
  showLevelUnlocks();
  return QS_OK;
}

void TDMap::stopLevelEffects() {
  // Towers let go of their beams before the beams go.
  for (const auto& tower : towers) tower->beam = nullptr;
  levelParticles.clear();
  clearEffectSprites();
  effectsA.clear();
  effectsB.clear();
  emitters.clear();
  mBullets->clear();
  pickups.clear();
  mFloatingIcons->clear();
  selectedSpell = -1;
}

void TDMap::clearEffectSprites() {
  for (const auto& tower : towers) {
    tower->disabledSprite = nullptr;
    tower->disabledShown = false;
  }
  effectSprites.clear();
}

void TDMap::pause() {
  state = kIngameMenu;
  tutorial().hide();
  hud().pushIngameMenu();
}

void TDMap::pauseIfPlaying() {
  if (state == kPlaying) pause();
}

void TDMap::updateSpeedButtons() {
  TDHud& h = hud();
  h.setButtonVisible("play_btn_ac", speed == 1.0f);
  h.setButtonVisible("play_btn", speed != 1.0f);
  h.setButtonVisible("speed_btn_ac", speed == 2.0f);
  h.setButtonVisible("speed_btn", speed != 2.0f);
  h.setButtonVisible("pause_btn_ac", speed == 0.0f);
  h.setButtonVisible("pause_btn", speed != 0.0f);
  h.setButtonVisible("options_btn_ac", false);
}

void TDMap::shopReturn() {
  if (shopReturnAction == 1) {
    restartLevel();
    shopReturnAction = -1;
  } else if (shopReturnAction == 2) {
    if (++levelIndex > 19) {
      levelIndex = 0;
      ++episodeIndex;
    }
    if (episodeIndex > 1) {
      episodeIndex = 0;
      levelIndex = 0;
      showMainMenu();
      return;
    }
    loadLevel();
    shopReturnAction = -1;
  }
}

float TDMap::difficultyOffset() const {
  if (gameMode == 0) return -0.1f;
  if (gameMode == 2) return 0.1f;
  return 0.0f;
}

void TDMap::onUnitRemoved(TDUnit& unit) {
  if (selectedUnit == &unit) selectedUnit = nullptr;
  DetachFrom(effectSprites, unit);
  mBullets->forgetUnit(unit);
  for (const auto& tower : towers) {
    if (tower->target == &unit) tower->target = nullptr;
  }
  for (const auto& particle : levelParticles) {
    auto* beam = dynamic_cast<TDBeamParticle*>(particle.get());
    if (beam && beam->target() == &unit) beam->forgetTarget();
  }
}

void TDMap::collectLyingGems() {
  int count = 0;
  for (const auto& pickup : pickups) {
    if (pickup->state != TDTowerSpecial::kCollected) ++count;
  }
  if (count > 0) mScoreKeeper->addGems(count);
  pickups.clear();
}

void TDMap::endLevel(int returnAction) {
  shopReturnAction = returnAction;
  collectLyingGems();
  selectedSpell = -1;
  sounds().playMusic(L"");
}

void TDMap::win() {
  endLevel(2);
  state = kWon;
  sounds().play("winSound");
  hud().pushResultWindow(true);
}

void TDMap::lose() {
  endLevel(1);
  state = kLost;
  sounds().play("loseSound");
  hud().pushResultWindow(false);
}
