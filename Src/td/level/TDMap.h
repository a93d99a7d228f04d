#pragma once
// The level controller: owns everything a running level consists of and records which
// screen of the game is shown (its state number).

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Core/Base/Result.h"
#include "Core/Math/Vector2.h"
#include "Src/td/draw/TDDrawList.h"
#include "Src/td/draw/TDEffectSprites.h"
#include "Src/td/draw/TDFloatingIcons.h"
#include "Src/td/level/TDGeometry.h"
#include "Src/td/level/TDLink.h"
#include "Src/td/combat/modifiers/TDModifierPool.h"
#include "Src/td/level/TDPoint.h"
#include "Src/td/TDPorts.h"
#include "Src/td/data/TDProfile.h"
#include "Src/td/level/TDSpot.h"
#include "Src/td/combat/pickups/TDTowerSpecial.h"
#include "Src/td/combat/TDUnitGrid.h"

namespace tinyxml2 {
class XMLElement;
}
namespace render {
class Font;
class Graphics;
}  // namespace render

class TDAnimatedSprite;
class TDBeamParticle;
class TDAnimationPlayer;
class TDBullet;
class TDBulletManager;
class TDContextMenu;
class TDModifier;
class TDParticle;
class TDParticleEffect;
class TDPrototypes;
class TDScoreKeeper;
class TDSpellTable;
class TDSpotFrame;
class TDSpotLayer;
class TDTower;
class TDUnit;
class TDUnitProto;
class TDUnlocks;
class TDUpgrades;
class TDWaveHint;
class TDWaves;
struct TDSpawnEntry;

// A decorative effect of the level art (a layer of its "fx" folder), started once per map.
struct TDAmbientSource {
  std::string emitter;
  float x = 0.0f;
  float y = 0.0f;
  bool looping = true;
  float interval = 0.0f;
  float clock = 0.0f;
  bool started = false;
};

class TDMap {
 public:
  // The screens and the simulation's run state (0: playing).
  enum State {
    kNoLevel = -1, kPlaying = 0, kWon = 1, kLost = 2, kLoading = 3, kIngameMenu = 4, kEpisodeSelect = 5,
    kLevelSelect = 6, kMainMenu = 7, kShop = 8, kReserved9 = 9, kMessageAnyButton = 10, kUnlockMessage = 11,
    kSplash = 12, kProfiles = 13, kNewProfileName = 14, kRenameProfile = 15, kModalMessage = 16,
  };
  static constexpr float kStartLives = 25.0f;

  // Reads the upgrade table, the sprite sets, the unlock table, the spell table and the
  // sheets, and binds the current profile. State -1: no level yet. Null ports do nothing.
  explicit TDMap(const TDPorts& ports = {});
  ~TDMap();
  TDMap(const TDMap&) = delete;
  TDMap& operator=(const TDMap&) = delete;

  // Rebuilds the prototypes from the three unit sheets and reads the setup sheet.
  void reloadSheets();

  // One frame: `dt` unscaled seconds. The world advances only in state 0, by dt x speed;
  // menus, the HUD and the tutorial run on unscaled time.
  void update(float dt);
  // Starts the level of the level and episode indices ("td/level_EE_LL.xml"). A level that
  // fails to start (logged) leaves no record in the profile and opens the level selection.
  QSResultEnum loadLevel();
  // The file of a level: "td/level_EE_LL.xml", both numbers counted from 1.
  static std::wstring levelFile(int episode, int level);
  // Restarts the current level: the level's objects go first, then the waves rewind, then
  // the sheets are read again. A level file that fails to load opens the level selection
  // instead of playing an empty level.
  QSResultEnum restartLevel();
  void pause();
  void pauseIfPlaying();
  void updateSpeedButtons();
  // The shop's "return_ac": restart, or on to the next level (back to the main menu after
  // the last one).
  void shopReturn();
  // -0.1 in game mode 0, +0.1 in mode 2, else 0.
  float difficultyOffset() const;

  // Units: the spawn of a wave entry at a point (null: skipped with a log line), and the
  // brood a dying carrier releases behind it.
  TDUnit* spawnUnit(TDSpawnEntry& entry, const TDPoint* spawnPoint);
  int releaseUnits(TDUnit& carrier, int count);
  // A unit that reached the goal costs lives; at 0 the level is lost.
  void onUnitEscaped(TDUnit& unit);
  // A unit about to be deleted: nothing may keep pointing at it.
  void onUnitRemoved(TDUnit& unit);
  // A killed unit's gem: a pickup flying from the unit to its landing point.
  void dropGem(const TDUnit& unit);

  // Towers. Building charges the upgraded copy's price (null when the gold is short) and
  // deactivates the spot frame.
  TDTower* buildTower(const TDUnitProto& proto, TDSpotFrame& frame);
  // The first tower closer than 50 to the point, or holding a pickup there.
  TDTower* findTowerAt(float x, float y) const;
  // A live tower-blocking unit within half its "r" of the tower.
  bool isTowerBlocked(const TDTower& tower) const;
  // The units as the towers search them, made once for all towers of a frame.
  TDUnitIndex& unitIndex() const { return mUnitIndex; }
  // Boost towers first (stable): they update first, so their boosts count the same frame.
  void sortTowers();
  // Takes the tower back: refunds the sell ratio of its price (and its parent's), drops its
  // bullets and beam, and deletes it.
  void sellTower(TDTower& tower);
  // Casts a spell of the spell table at a point, playing its sound tag unless told not to.
  // False (nothing cast) for a spell id or a prototype that the data lacks.
  bool castSpell(int spellId, float x, float y, bool playTag = true);
  void win();
  void lose();

  // Mouse input in design coordinates, for every screen: the level's own actions while
  // playing (spells, waves called early, unit focus, ring menus, gems, speed), the buttons
  // of the screen otherwise.
  void onMouseDown(int x, int y);
  void onMouseUp(int x, int y);
  void onMouseMove(int x, int y);
  void onMouseWheel(int delta);
  // Opens the unlock message for what the current level unlocks, unless its list is empty
  // or starts with -1.
  void showLevelUnlocks();
  // Play goes on after the unlock message (its last "ok", or nothing to show).
  void closeUnlockMessage();
  // The screens: the controller records the state (and what goes with it), the HUD opens
  // the window. The menus leave the level: the tutorial keeps only the locks of the steps
  // that belong there.
  void showMainMenu();
  void showEpisodeSelect();
  void showLevelSelect();
  void showShop(int returnButton);
  void showProfiles();
  void showMessage(const std::string& captionKey, const std::string& messageKey, int returnState);
  // The level's effects end with it, whichever way it is left (a menu screen, a restart, the
  // next level): its ambient emitters, hit, sell and beam effects, effect sprites, shots,
  // floating icons and lying gems stop and go, and a spell chosen and not cast is dropped with
  // its aiming emitter, so nothing of it moves or draws over the screens that follow.
  void stopLevelEffects();
  // After another profile became current: the gems, the game mode and the tutorial's locks
  // are that profile's.
  void followProfile();

  // The result of the level that just ended, as the result window shows and records it.
  struct Outcome {
    TDLevelResult record;  // the score keeper's, with the stars (0 unless won)
    int stars = 0;         // by the lives left
    bool hadRecord = false;
    int bestScore = 0;  // with a previous record: the better of its high score and this one
  };
  // Stars by the share of the lives kept: all 3, half 2, any 1; none for 0 or an
  // impossible share (above all, or no lives to start with).
  static int starsFor(float lives, float maxLives);
  // Builds the outcome and saves the record in the profile (the best values stay).
  Outcome saveLevelResult();

  // What the simulation reaches outside itself.
  TDHud& hud() const { return *mPorts.hud; }
  TDTutorialEvents& tutorial() const { return *mPorts.tutorial; }
  TDSoundTags& sounds() const { return *mPorts.sounds; }
  TDParticles& particles() const { return *mPorts.particles; }

  // Loads a level file into the map: budget, points, links, spots, the spot layer with the
  // level art, pre-built towers. QS_FAIL (logged), with the previous map gone and the state
  // unchanged, when the file cannot be read, is not a level or names an unknown tower.
  QSResultEnum loadMap(const std::wstring& path);

  // Look-ups: first match in list order; null when nothing matches.
  TDPoint* findPointById(int id) const;
  TDPoint* findGoal();
  TDPoint* findSpawn();
  const TDLink* findLink(const TDPoint& p, const TDPoint& q) const;
  // The straight distance between p and q when a link joins them, else -1.
  float linkDistance(const TDPoint& p, const TDPoint& q) const;
  // Ids of the points joined to p, in link order, each once.
  std::vector<int> neighbours(const TDPoint& p) const;

  // The shortest path (straight distances between points) as point ids from `from` to `to`;
  // among equally short routes the earlier points in the point list win. Empty when there is
  // no route or from is to.
  std::vector<int> findPath(const TDPoint& from, const TDPoint& to) const;

  // Curve geometry of a link; a link whose points are missing has length 0, normal (0, 0).
  float linkLength(const TDLink& link) const;
  math::Vector2 linkNormal(const TDLink& link, float t) const;
  math::Vector2 linkPoint(const TDLink& link, float t) const;
  // Walks `distance` along the link shifted sideways by `offset` from t, in steps of 0.001;
  // stops at 1.0 exactly. A t below -1 starts from -1.
  float advanceOnLink(const TDLink& link, float t, float distance, float offset) const;
  // Walks a unit on `link` from t in steps of 0.0001; `normal(t)` is the unit's own side
  // direction (it looks ahead onto the next link). Does not clamp at the end: a result above
  // 1 (the first step past it) tells the unit to move on to the next link.
  template <class NormalFn>
  float advanceUnit(const TDLink& link, float t, float distance, float offset, NormalFn normal) const;
  // How many samples of the map's paths (every 10 pixels) lie within `radius` of (x, y).
  int countPathInRange(float x, float y, float radius) const;

  // The map.
  const std::vector<std::unique_ptr<TDPoint>>& points() const { return mPoints; }
  const std::vector<std::unique_ptr<TDLink>>& links() const { return mLinks; }
  const std::vector<std::unique_ptr<TDSpot>>& spots() const { return mSpots; }
  TDSpotLayer* spotLayer() const { return mSpotLayer.get(); }

  // Owned game data.
  TDPrototypes& prototypes() { return *mPrototypes; }
  TDUpgrades& upgrades() { return *mUpgrades; }
  TDUnlocks& unlocks() { return *mUnlocks; }
  TDProfile& profile() { return *mProfile; }
  TDScoreKeeper& scoreKeeper() { return *mScoreKeeper; }
  TDSpellTable& spellTable() { return *mSpellTable; }
  TDWaves& waves() { return *mWaves; }
  TDWaveHint& waveHint() { return *mWaveHint; }
  TDFloatingIcons& floatingIcons() { return *mFloatingIcons; }
  // Drawn while a spell button is selected; null without a particle system.
  TDEmitter* activeEmitter() const { return mActiveEmitter.get(); }
  TDShell& shell() const { return *mPorts.shell; }

  // Drawing (TDMapDraw.cpp): one frame of the level picture (in the screens that show it)
  // and of everything over it. It changes nothing the simulation reads.
  void draw(render::Graphics& graphics);
  // Every link stamped with the brush, then a flush.
  void paintPaths(render::Graphics& graphics, render::Image* brush) const;
  // Brush stamps about 25 pixels apart along the link's curve; nothing for a missing point.
  void paintLink(const TDLink& link, render::Graphics& graphics, render::Image* brush) const;
  // A new background picture of the paths (each map load); without a renderer there is none.
  void paintBackground();
  // Paints the paths into the existing background again (its contents were lost).
  void repaintBackground();
  void drawWaveDebug(render::Graphics& graphics);
  TDDrawState& drawState() { return mDraw; }
  // The board's fonts: the second (menu prices, debug numbers) and the sixth (wave hints).
  render::Font* menuFont = nullptr;
  render::Font* hintFont = nullptr;

  // Owned lists of the running level.
  std::vector<std::unique_ptr<TDTower>> towers;
  TDPickupList pickups;
  std::vector<std::unique_ptr<TDParticle>> levelParticles;
  // A teleport tower's beam from `start` to the target, at the end of the level particles;
  // made in the storage of a finished one when there is one.
  TDBeamParticle& addBeam(const math::Vector2& start, const TDUnit& target, const std::string& name);
  TDBulletManager& bullets() { return *mBullets; }
  std::vector<std::unique_ptr<TDModifier>> modifiers;
  // Where the modifiers of hits and blasts are made, and finished ones of the map's and the
  // units' lists go.
  TDModifierPool& modifierPool() { return mModifierPool; }
  TDSpriteList effectSprites;
  // An animated sprite of that set, as new, at the end of the effect sprites; made in the
  // storage of a finished one when there is one (a poison's puffs and a healer's glows come
  // every second).
  TDAnimatedSprite& addAnimatedSprite(std::wstring_view spriteSet);
  // Hit and spell effects. Shared: a summoner's portal and a boost's hammers keep theirs
  // while this list drops an effect once it stops.
  std::vector<std::shared_ptr<TDParticleEffect>> effectsA;
  std::vector<std::unique_ptr<TDParticleEffect>> effectsB;  // ambient and bullet effects
  std::vector<std::unique_ptr<TDEmitter>> emitters;         // sell and upgrade effects
  std::vector<TDAmbientSource> ambientSources;
  // Effects of the running level: a started effect of that name at (x, y) in effects A.
  TDParticleEffect& addEffect(const std::string& emitter, float x, float y, bool loop = false);
  // A new effect of that name at the end of effects B, not started yet (a shot's flash).
  TDParticleEffect& addEffectB(const std::string& emitter);
  // The blast of a homing shot that lost its target (see BlastModifier), added to the map's
  // modifiers; made in the storage of a finished one when there is one.
  void addBlast(const TDBullet& bullet);
  // A started plain emitter of that name at (x, y) (building, selling, upgrading).
  void startEmitter(const std::string& name, float x, float y);

  float gameTime = 0.0f;
  float lastFrameTime = 0.0f;
  float speed = 1.0f;
  int savedReturnState = 0;
  int shopReturnAction = -1;
  std::wstring lastMenu;
  std::wstring typedProfileName;  // the name input's text
  int gameMode = 0;
  float lives = 0.0f;
  float livesAtStart = 0.0f;
  float dropChanceOverride = 0.0f;
  TDUnit* selectedUnit = nullptr;
  int selectedSpell = -1;  // slot of the selected spell button; -1 none
  std::unique_ptr<TDContextMenu> contextMenu;
  int reservedSpot = -1;
  bool developerKeys = false;
  bool debugView[3] = {false, false, false};

  int state = -1;
  int levelIndex = 0;
  int episodeIndex = 0;
  std::wstring levelPath;
  std::string artFolder;  // the "li" text of the level file
  std::wstring artPath;   // "td/data/..." with a final '/'
  int levelBudget = 0;
  int startGems = 0;
  float sellRatio = 0.0f;
  int livesBonus = 0;
  float startBudgetFactor = 0.0f;
  float killRewardFactor = 0.0f;
  float coordinateScale = 1.0f;

 private:
  // At exit: the "play.url" shortcut of the working directory, when there is one.
  void openPlayShortcut();
  // The points, links, spots and spot layer of the current map.
  void clearMap();
  // Reads the records of a parsed level; QS_FAIL (logged) when the file is not a level.
  QSResultEnum readMap(const tinyxml2::XMLElement& map, const std::wstring& path);
  // The spot frames, their bonus icons and the towers standing on spots at load.
  QSResultEnum placeSpots();
  template <class NormalFn>
  float walkLink(const TDLink& link, float t, float distance, float offset, float step, bool stopAtEnd,
                 NormalFn normal) const;

  std::unique_ptr<TDUpgrades> mUpgrades;
  std::unique_ptr<TDUnlocks> mUnlocks;
  std::unique_ptr<TDProfile> mProfile;
  std::unique_ptr<TDPrototypes> mPrototypes;
  std::unique_ptr<TDScoreKeeper> mScoreKeeper;
  std::unique_ptr<TDSpellTable> mSpellTable;
  std::unique_ptr<TDFloatingIcons> mFloatingIcons;
  // The HUD's top window at the last press, until its release.
  std::optional<std::uint64_t> mPressedWindow;

  // Look-up tables of the loaded map: points by id (the first of each id), neighbour ids by
  // point id, the goal and default spawn, and the shortest paths found so far.
  void indexMap();
  std::vector<int> searchPath(const TDPoint& from, const TDPoint& to) const;

  std::vector<std::unique_ptr<TDPoint>> mPoints;
  std::unordered_map<int, TDPoint*> mPointById;
  std::unordered_map<int, std::vector<int>> mNeighbours;
  TDPoint* mGoal = nullptr;
  TDPoint* mSpawn = nullptr;
  mutable std::map<std::pair<int, int>, std::vector<int>> mPaths;
  std::vector<std::unique_ptr<TDLink>> mLinks;
  // The first link in list order joining two point ids, by the pair (lower id, higher id).
  std::unordered_map<std::uint64_t, const TDLink*> mLinkByIds;
  mutable TDUnitIndex mUnitIndex;
  std::vector<std::unique_ptr<TDSpot>> mSpots;
  std::unique_ptr<TDSpotLayer> mSpotLayer;

  void updateAmbientSources(float s);
  void updateLevelParticles(float s);
  // The end of a level counts the gems still lying as collected.
  void collectLyingGems();
  // One source per layer of the art's "fx" folder.
  void loadAmbientSources();
  void buildPrebuiltTowers();
  void deleteLevelObjects();
  // The effect sprites go; a disabled tower lets go of its overlay among them first.
  void clearEffectSprites();
  // Won or lost: what the shop's way out does next, the gems still lying counted, a chosen
  // spell dropped, the music stopped.
  void endLevel(int returnAction);
  // The restart without what follows a failure.
  QSResultEnum startLevel();
  // Back to the level selection after a level that could not start (logged).
  void leaveFailedLevel();

  // Input of the running level, of the menu screens, and what they share.
  void pressInGame(int x, int y);
  void pressContextMenu(int x, int y);
  void releaseInGame(int x, int y);
  void releaseOnScreen(const std::string& name, int x, int y);
  // The shop's window goes, and with it what the tutorial could not finish there.
  void leaveShop();
  bool releaseSpellButton(int x, int y);
  void releaseOnMap(int x, int y);
  void dismissContextMenu(bool releasedOnItsOwner);
  void callNextWave(int x, int y);
  void buySpot(TDSpotFrame& frame);
  // Casts the selected spell button's spell and starts its cooldown.
  void castSelectedSpell(float x, float y, bool playTag);

  // Effects of either list that stopped, kept with their storage for the next ones: a
  // wave's hits and shots make and drop several every frame.
  std::vector<std::shared_ptr<TDParticleEffect>> mSpareEffectsA;
  std::vector<std::unique_ptr<TDParticleEffect>> mSpareEffectsB;
  TDSpareSprites mSpareSprites;  // finished animated effect sprites
  std::vector<std::unique_ptr<TDBeamParticle>> mSpareBeams;  // finished beams, without emitters
  template <class Owner>
  void updateEffects(std::vector<Owner>& effects, std::vector<Owner>& spare, float dt);

  void drawLevelPicture(render::Graphics& graphics);
  void drawHintTexts(render::Graphics& graphics);
  TDDrawState mDraw;

  TDPorts mPorts;
  TDModifierPool mModifierPool;
  std::unique_ptr<TDEmitter> mActiveEmitter;
  std::unique_ptr<TDWaves> mWaves;
  std::unique_ptr<TDBulletManager> mBullets;
  std::unique_ptr<TDWaveHint> mWaveHint;
  std::wstring mHintText;  // the wave hint's text, rebuilt in place every frame
  std::unique_ptr<TDAnimationPlayer> mEnemySpot;

 public:
  // Towers that stand on spots when the level starts. Building one charges `price`, the
  // price of its upgraded copy; the load gives exactly that much gold with it, so a
  // pre-built tower costs the player nothing (a spot frame of a level always exists).
  struct PrebuiltTower {
    int spot = 0;       // index in the spot list
    int prototype = 0;  // tower prototype id
    int price = 0;
  };
  std::vector<PrebuiltTower> prebuiltTowers;
};

template <class NormalFn>
float TDMap::walkLink(const TDLink& link, float t, float distance, float offset, float step, bool stopAtEnd,
                      NormalFn normal) const {
  if (distance <= 0.0f) return t;
  // Far before the start (or NaN) the step would no longer move t.
  if (!(t >= -1.0f)) t = -1.0f;
  auto at = [&](float u) {
    const math::Vector2 p = linkPoint(link, u);
    if (offset == 0.0f) return p;
    const math::Vector2 n = normal(u);
    return math::Vector2{p.x + offset * n.x, p.y + offset * n.y};
  };
  math::Vector2 previous = at(t);
  float walked = 0.0f;
  do {
    t += step;
    // Past the end: the walk on this link is over either way, which also bounds the loop.
    if (t > 1.0f) return stopAtEnd ? 1.0f : t;
    const math::Vector2 q = at(t);
    walked += ::distance(previous.x, previous.y, q.x, q.y);
    previous = q;
  } while (walked < distance);
  return t;
}

template <class NormalFn>
float TDMap::advanceUnit(const TDLink& link, float t, float distance, float offset, NormalFn normal) const {
  return walkLink(link, t, distance, offset, 0.0001f, false, normal);
}
