/*
 * Owns a level's life. The constructor fills in do-nothing ports for any that are missing, then
 * loads the upgrade, unlock, sound, spell and sprite data and builds the profile, score keeper,
 * waves and bullets. loadMap resets all level state, parses the level XML through readMap, opens
 * the spot art and places the spots. It then loads the waves, pays the budget and builds the
 * prebuilt towers that placeSpots recorded. clearMap empties the points, links, spots and art and
 * runs indexMap again. It runs between levels and on every failed load, so a failed load leaves an
 * empty map.
 */
#include "Src/td/level/TDMap.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "Core/Base/Encoding.h"
#include "Core/Base/LogStatement.h"
#include "Core/Base/TextFile.h"
#include "Core/Base/Tokenizer.h"
#include "Core/File/Profiles.h"
#include "Core/Math/MathFunctions.h"
#include "Core/Math/Random.h"
#include "Platform/System/System.h"
#include "Src/td/draw/sprites/TDAnimatedSprite.h"
#include "Src/td/draw/sprites/TDAnimationPlayer.h"
#include "Src/td/draw/TDBeamParticle.h"
#include "Src/td/combat/TDBulletManager.h"
#include "Src/td/level/ringmenu/TDContextMenu.h"
#include "Src/td/draw/TDParticle.h"
#include "Src/td/combat/TDTower.h"
#include "Src/td/combat/modifiers/TDModifier.h"
#include "Src/td/draw/TDParticleEffect.h"
#include "Src/td/draw/sprites/TDImageSource.h"
#include "Src/td/data/TDPrototypes.h"
#include "Src/td/data/TDProfile.h"
#include "Src/td/draw/sprites/TDResources.h"
#include "Src/td/level/TDScoreKeeper.h"
#include "Src/td/data/TDSheets.h"
#include "Src/td/data/TDSpellTable.h"
#include "Src/td/level/TDSpotLayer.h"
#include "Src/td/data/TDUnitProto.h"
#include "Src/td/data/TDUnlocks.h"
#include "Src/td/data/TDUpgrades.h"
#include "Src/td/level/waves/TDWaveHint.h"
#include "Src/td/level/waves/TDWaves.h"

namespace {

// The picture folders whose sub-folders are the units', towers' and interface's sprite sets.
constexpr const wchar_t* kSpriteSetFolders[] = {
    L"td/units/t1units",    L"td/units/t2units",  L"td/units/t3units",   L"td/towers/artillery",
    L"td/towers/dart",      L"td/towers/cannon",  L"td/towers/support",  L"td/data/ui_parts",
};

// readMap looks for the last occurrence of this marker in the "li" text to find the art folder.
constexpr std::string_view kArtMarker = "/td/data/";
// Far above any level's; keeps gold sums within int range.
constexpr int kMaxBudget = 10000000;
// The horizontal distance in pixels between neighbouring bonus icons under a spot.
constexpr int kIconSpacing = 33;

}  // namespace

// Any null port in this map's copy is replaced by a function-local static, and every map shares
// those statics.
TDMap::TDMap(const TDPorts& ports) : mPorts(ports) {
  // The do-nothing ports stand in for what is not installed.
  static TDHud sNoHud;
  static TDTutorialEvents sNoTutorial;
  static TDSoundTags sNoSounds;
  static TDParticles sNoParticles;
  static TDShell sNoShell;
  if (!mPorts.hud) mPorts.hud = &sNoHud;
  if (!mPorts.tutorial) mPorts.tutorial = &sNoTutorial;
  if (!mPorts.sounds) mPorts.sounds = &sNoSounds;
  if (!mPorts.particles) mPorts.particles = &sNoParticles;
  if (!mPorts.shell) mPorts.shell = &sNoShell;

  // The sets made here get their pixels when a level starts: the menus before it show none.
  TDResources& resources = *TDResources::Instance();
  const TDResources::ImageHold hold(resources);
  mUpgrades = std::make_unique<TDUpgrades>(L"td/upgrades.xml");
  for (const wchar_t* folder : kSpriteSetFolders) resources.loadSpriteSets(folder);
  mUnlocks = std::make_unique<TDUnlocks>(L"td/unlocks.csv");
  mFloatingIcons = std::make_unique<TDFloatingIcons>();
  mEnemySpot = std::make_unique<TDAnimationPlayer>(L"td/enemy_spot");
  sounds().load(L"td/sounds_sheet.csv");
  mProfile = std::make_unique<TDProfile>(*file::Profiles::Instance());
  // The profile learns the upgrade ids before the score keeper is built on it.
  mProfile->setUpgradeIds(mUpgrades->ids());
  mScoreKeeper = std::make_unique<TDScoreKeeper>(mProfile.get());
  mSpellTable = std::make_unique<TDSpellTable>(L"td/spells_sheet.csv");
  // The speed, pause, play and options buttons start hidden.
  for (const char* button : {"speed_btn_ac", "pause_btn_ac", "play_btn_ac", "options_btn_ac"}) {
    hud().setButtonVisible(button, false);
  }
  gameMode = mProfile->getMode();
  mWaves = std::make_unique<TDWaves>(*this);
  mBullets = std::make_unique<TDBulletManager>(*this);
  mWaveHint = std::make_unique<TDWaveHint>();
  // reloadSheets hands the start gems to mProfile, so it must run after the profile exists.
  reloadSheets();
  mActiveEmitter = particles().createEmitter("active");
  // A missing "active" emitter is allowed; the map then runs without it.
  if (mActiveEmitter) mActiveEmitter->setState(TDEmitter::kRunning);
  updateSpeedButtons();
  // The level is attached to the tutorial last, once everything above is built.
  tutorial().attachLevel(*this);
}

TDMap::~TDMap() {
  // What points at units, towers, frames or prototypes goes before them.
  hud().detach();
  contextMenu.reset();
  deleteLevelObjects();
  mBullets.reset();
  mWaves.reset();
  effectsA.clear();
  effectsB.clear();
  emitters.clear();
  ambientSources.clear();
  mEnemySpot.reset();
  mActiveEmitter.reset();
  mWaveHint.reset();
  clearMap();
  mSpellTable.reset();
  mScoreKeeper.reset();
  mPrototypes.reset();
  mUnlocks.reset();
  mUpgrades.reset();
  // The sprite sets are cleared only if the resources object still exists; a null from Existing
  // skips this step.
  if (TDResources* resources = TDResources::Existing()) resources->clearSpriteSets();
  tutorial().clear();
  // The tutorial is cleared before the level detaches from it, and the profile is released only
  // after both.
  tutorial().detachLevel(*this);
  mProfile.reset();
  // The shortcut is opened last, after everything the map owned has been released.
  openPlayShortcut();
}

void TDMap::openPlayShortcut() {
  // Most installs ship no shortcut: quitting then opens nothing, which is not a fault.
  std::error_code error;
  // The error_code overload keeps a filesystem failure from throwing, and such a failure is
  // treated as no shortcut.
  if (!std::filesystem::is_regular_file("play.url", error)) {
    QS_LOG(L"play.url(0): no shortcut to open at exit\n");
    return;
  }
  // Only a failed open is logged; nothing else depends on the result.
  if (!platform::System::Current().ShellOpen("play.url")) QS_LOG(L"play.url(0): the shortcut did not open\n");
}

void TDMap::reloadSheets() {
  tinyxml2::XMLDocument document;
  const tinyxml2::XMLElement* data = buildSheetDocument(document);
  // On a reload the existing prototypes object is cleared and refilled rather than replaced, so
  // pointers to it stay valid. Without sheet data it stays empty.
  if (mPrototypes) {
    mPrototypes->clear();
    if (data) mPrototypes->load(*data);
  } else {
    // On the first call, missing sheet data gives an empty prototype set rather than none.
    mPrototypes = data ? std::make_unique<TDPrototypes>(*data) : std::make_unique<TDPrototypes>();
  }
  // The setup sheet fills startGems and sellRatio, and the start gems are passed to the profile.
  readSetupSheet(startGems, sellRatio);
  mProfile->setStartGems(startGems);
}

void TDMap::clearMap() {
  levelBudget = 0;
  prebuiltTowers.clear();
  ambientSources.clear();
  mSpotLayer.reset();
  mSpots.clear();
  mLinks.clear();
  mPoints.clear();
  // indexMap runs again on the emptied lists so that it matches them.
  indexMap();
}

QSResultEnum TDMap::loadMap(const std::wstring& path) {
  // Everything from the previous level is dropped before the file is read, so even a failed load
  // leaves no trace of it.
  contextMenu.reset();
  clearEffectSprites();
  hud().clearSpellButtons();
  // Five spell buttons, numbered 0 to 4, are added again for each level.
  for (int spell = 0; spell < 5; ++spell) hud().addSpellButton(spell);
  selectedSpell = -1;
  selectedUnit = nullptr;
  // levelPath is set before reading, so the logs in placeSpots name this file.
  levelPath = path;
  deleteLevelObjects();
  effectsA.clear();
  effectsB.clear();
  clearMap();

  const std::string text = base::ReadFileToString(path);
  tinyxml2::XMLDocument document;
  // An empty or unreadable file and malformed XML fail the same way, before any state is built.
  if (text.empty() || document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
    QS_LOG(L"%s(0): cannot read the level file\n") << path;
    return QS_FAIL;
  }
  const tinyxml2::XMLElement* map = document.FirstChildElement("map");
  if (!map) {
    QS_LOG(L"%s(0): no \"map\" element\n") << path;
    return QS_FAIL;
  }
  // A readMap failure clears any points, links and spots it has already added.
  if (QSResultEnum result = readMap(*map, path); result != QS_OK) {
    clearMap();
    return result;
  }
  mSpotLayer = std::make_unique<TDSpotLayer>(artPath);
  // A level with no art path, or with an art folder that will not open, still loads; only the art
  // is missing.
  if (!artPath.empty() && !mSpotLayer->artOpened()) {
    QS_LOG(L"%s(0): the art folder %s does not open; the level has no art\n") << path << artPath;
  }
  loadAmbientSources();
  // A spot that cannot be placed fails the whole load, and the partial map is cleared.
  if (QSResultEnum result = placeSpots(); result != QS_OK) {
    QS_LOG(L"%s(0): the level's spots cannot be placed\n") << path;
    clearMap();
    return result;
  }
  // The draw list is sorted once, after every spot frame and icon frame has been added.
  mSpotLayer->sortDrawList();
  paintBackground();
  // If the level has no "waves" element, null is passed to the wave loader.
  mWaves->load(map->FirstChildElement("waves"));

  // Only a level that loaded whole pays its budget.
  const std::int64_t gold =
      std::int64_t{levelBudget} + math::TruncateToInt(static_cast<double>(startBudgetFactor) * levelBudget);
  // The budget plus its start-factor share is computed in 64 bits and clamped to [0, 4 x
  // kMaxBudget]. For example, a budget of 1000 with a factor of 0.25 gives 1000 + 250 = 1250, and
  // a negative factor can lower the sum.
  const int clamped = static_cast<int>(std::clamp<std::int64_t>(gold, 0, kMaxBudget * std::int64_t{4}));
  mScoreKeeper->addGold(clamped);
  // startGold records only the budget; the gold added later for prebuilt towers is not part of it.
  mScoreKeeper->startGold = clamped;
  buildPrebuiltTowers();
  // The state becomes playing only on this success path.
  state = kPlaying;
  return QS_OK;
}

void TDMap::buildPrebuiltTowers() {
  for (const PrebuiltTower& prebuilt : prebuiltTowers) {
    // A prebuilt tower with no prototype, or whose spot has no frame, is skipped without adding
    // its gold.
    const TDUnitProto* proto = mPrototypes->find(prebuilt.prototype);
    TDSpotFrame* frame = nullptr;
    for (const auto& candidate : mSpotLayer->frames()) {
      // The spot index comes from the loop in placeSpots, so it is always within mSpots.
      if (candidate->spot == mSpots[static_cast<std::size_t>(prebuilt.spot)].get()) {
        frame = candidate.get();
        break;
      }
    }
    if (!proto || !frame) continue;
    // The tower comes with exactly the gold its building charges.
    mScoreKeeper->addGold(prebuilt.price);
    buildTower(*proto, *frame);
  }
}

void TDMap::loadAmbientSources() {
  for (const base::ImageInfo& place : mSpotLayer->ambientPlaces()) {
    TDAmbientSource source;
    // Episode 0 uses the "btfly" emitter and every other episode uses "sh_snow".
    source.emitter = episodeIndex == 0 ? "btfly" : "sh_snow";
    source.x = static_cast<float>(place.rect.x);
    source.y = static_cast<float>(place.rect.y);
    // The interval is 3 plus 5 times the random value; for example, 0.5 gives 5.5.
    source.interval = 3.0f + 5.0f * math::Random(0);
    ambientSources.push_back(std::move(source));
  }
}

QSResultEnum TDMap::readMap(const tinyxml2::XMLElement& map, const std::wstring& path) {
  const tinyxml2::XMLElement* budget = map.FirstChildElement("budget");
  // A level without a budget element is rejected before any points, links or spots are read.
  if (!budget) {
    QS_LOG(L"%s(0): a level needs \"budget\"\n") << path;
    return QS_FAIL;
  }

  // The budget text goes through wide and back, as every text of the level does.
  const char* budgetText = budget->GetText();
  const int budgetValue = base::ParseInt(
      base::ToNarrow(base::ToWide(budgetText ? budgetText : "", base::EncodingUtf8), base::EncodingUtf8));
  // The budget is clamped to [0, kMaxBudget], and any change is logged; for example, -50 becomes
  // 0.
  levelBudget = std::clamp(budgetValue, 0, kMaxBudget);
  if (levelBudget != budgetValue) {
    QS_LOG(L"%s(0): budget %d taken as %d\n") << path << budgetValue << levelBudget;
  }

  // The art folder: "td/data/" and the folder named after the last "/td/data/". The art only
  // decorates: a level without it is played on the bare paths.
  const tinyxml2::XMLElement* li = map.FirstChildElement("li");
  const char* liText = li ? li->GetText() : nullptr;
  artFolder = liText ? liText : "";
  artPath.clear();
  const std::size_t marker = artFolder.rfind(kArtMarker);
  // After the last marker the text needs at least two characters, the last of them a '/'. For
  // example, "x/td/data/forest/" gives "td/data/forest/", while "x/td/data/" or a path without a
  // trailing '/' gives no art.
  if (marker == std::string::npos || artFolder.back() != '/' || marker + kArtMarker.size() + 1 >= artFolder.size()) {
    QS_LOG(L"%s(0): \"li\" names no art folder under /td/data/; the level has no art\n") << path;
  } else {
    artPath = L"td/data/" + base::ToWide(artFolder.substr(marker + kArtMarker.size()), base::EncodingUtf8);
  }

  if (const tinyxml2::XMLElement* points = map.FirstChildElement("points")) {
    for (const tinyxml2::XMLElement* e = points->FirstChildElement(); e; e = e->NextSiblingElement()) {
      // Point coordinates are scaled by coordinateScale, as the link anchors are.
      auto point = std::make_unique<TDPoint>(*e, coordinateScale);
      QS_LOG(L"new td point (%g, %g)#%d!\n") << e->FloatAttribute("x") << e->FloatAttribute("y") << point->id;
      mPoints.push_back(std::move(point));
    }
  }
  if (const tinyxml2::XMLElement* links = map.FirstChildElement("links")) {
    for (const tinyxml2::XMLElement* e = links->FirstChildElement(); e; e = e->NextSiblingElement()) {
      mLinks.push_back(std::make_unique<TDLink>(*e, coordinateScale));
      QS_LOG(L"link loaded!\n");
    }
  }
  // indexMap runs once the points and links are in, before the spots are read.
  indexMap();
  if (const tinyxml2::XMLElement* spots = map.FirstChildElement("spots")) {
    // Every sibling after the first "spot" is a spot, whatever its name.
    for (const tinyxml2::XMLElement* e = spots->FirstChildElement("spot"); e; e = e->NextSiblingElement()) {
      mSpots.push_back(std::make_unique<TDSpot>(*e));
    }
  }
  return QS_OK;
}

QSResultEnum TDMap::placeSpots() {
  TDResources& resources = *TDResources::Instance();
  for (std::size_t i = 0; i < mSpots.size(); ++i) {
    TDSpot& spot = *mSpots[i];
    // A spot's name is "#" followed by its index, for example "#3", and together with the episode
    // and level it keys the profile's ownership record.
    const std::wstring name = L"#" + std::to_wstring(i);
    // A spot bought by the player shows the first look; a free one keeps its type's.
    const bool owned = mProfile->isSpotOwned(name, episodeIndex, levelIndex);
    // Ownership can only set bought, never clear it.
    if (owned) spot.bought = true;

    auto frame = std::make_unique<TDSpotFrame>();
    frame->name = name;
    frame->spot = &spot;
    frame->image = mSpotLayer->spotImage(owned ? 0 : spot.type);
    // Image sizes are capped at 2^20 so the int arithmetic below cannot overflow; a spot without
    // an image gets a 0 x 0 frame.
    const int width = frame->image ? static_cast<int>(std::min<std::uint32_t>(frame->image->GetWidth(), 1 << 20)) : 0;
    const int height = frame->image ? static_cast<int>(std::min<std::uint32_t>(frame->image->GetHeight(), 1 << 20)) : 0;
    // The frame is centred on the spot; for example, a 64 x 48 image at (100, 200) gives the rect
    // (68, 176, 64, 48).
    frame->rect = {math::TruncateToInt(spot.x - width * 0.5f), math::TruncateToInt(spot.y - height * 0.5f), width,
                   height};
    // The depth is the frame's bottom edge, summed in 64 bits.
    frame->depth = static_cast<float>(std::int64_t{frame->rect.y} + frame->rect.height);
    // The frame moves into the layer, and the returned reference is used to place the icons.
    const TDSpotFrame& spotFrame = mSpotLayer->addFrame(std::move(frame));

    // Bonus icons in a row under the spot; a multiplier of exactly 1 is no bonus.
    std::vector<std::unique_ptr<TDSpotFrame>> icons;
    auto addIcon = [&](render::Image* image, std::unique_ptr<render::Image> owned, const wchar_t* iconName) {
      auto icon = std::make_unique<TDSpotFrame>();
      // An icon keeps an image it is given to own; otherwise it uses the shared frame image.
      if (owned) icon->setOwnedImage(std::move(owned));
      else icon->image = image;
      icon->name = iconName;
      if (icon->image) {
        icon->rect.width = static_cast<int>(std::min<std::uint32_t>(icon->image->GetWidth(), 1 << 20));
        icon->rect.height = static_cast<int>(std::min<std::uint32_t>(icon->image->GetHeight(), 1 << 20));
      }
      icons.push_back(std::move(icon));
    };
    auto uiImage = [&](const wchar_t* frameName) {
      const TDFrameEntry* entry = resources.findFrame(L"td/ui", frameName, "");
      return entry ? entry->image : nullptr;
    };
    if (spot.params.getFloat("radius_mult") != 1.0f) addIcon(uiImage(L"ui/radius_boost"), nullptr, L"ui/radius_boost");
    if (spot.params.getFloat("damage_mult") != 1.0f) addIcon(uiImage(L"ui/power_boost"), nullptr, L"ui/power_boost");
    if (spot.params.getFloat("income_mult") != 1.0f) {
      addIcon(nullptr, createImage(L"td/data/context/small_icons/income"), L"td/data/context/small_icons/income");
    }
    // The row is centred under the spot; for example, three icons span 66 pixels, so the first
    // sits 33 pixels left of the spot's centre.
    const float rowWidth = icons.empty() ? 0.0f : static_cast<float>(icons.size() - 1) * kIconSpacing;
    const float rowLeft = static_cast<float>(spotFrame.rect.x) + spotFrame.rect.width / 2.0f - rowWidth / 2.0f;
    for (std::size_t k = 0; k < icons.size(); ++k) {
      TDSpotFrame& icon = *icons[k];
      icon.rect.x = math::TruncateToInt(rowLeft + static_cast<float>(k) * kIconSpacing);
      // Icons sit 5 pixels below the spot frame and sort at 25 pixels below their own top.
      icon.rect.y = spotFrame.rect.y + spotFrame.rect.height + 5;
      icon.depth = static_cast<float>(icon.rect.y + 25);
      // The spot keeps a raw pointer to the icon, taken before ownership moves to the layer.
      spot.icons.push_back(&icon);
      mSpotLayer->addFrame(std::move(icons[k]));
    }

    // tower_id is truncated to an int, and 0 means the spot has no prebuilt tower.
    const int towerId = math::TruncateToInt(spot.params.getFloat("tower_id"));
    if (towerId != 0) {
      // The prototype is built with the profile's upgrades and unlocks, and its truncated cost
      // becomes the price recorded for the prebuilt tower.
      const std::unique_ptr<TDUnitProto> upgraded =
          makeUpgradedProto(*mPrototypes, *mUpgrades, *mProfile, *mUnlocks, towerId);
      if (!upgraded) {
        QS_LOG(L"%s(0): spot %d stands a tower %d that no prototype has\n") << levelPath << static_cast<int>(i)
                                                                            << towerId;
        // A tower id that matches no prototype fails the whole level load, leaving the spots
        // placed so far to the caller's clearMap.
        return QS_FAIL;
      }
      prebuiltTowers.push_back({static_cast<int>(i), towerId, math::TruncateToInt(upgraded->cost)});
    }
  }
  return QS_OK;
}
