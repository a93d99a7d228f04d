/*
 * Drives the real game from a test. The constructor points XDG_DATA_HOME at a temporary folder and
 * moves into the content folder, and the destructor restores both. Start can write a profile
 * through the game's own store, then builds and initialises the game with an injected display and
 * a GL device factory. Input is made of SDL events pushed to the queue; they take effect only when
 * Step pumps them before a frame. Advance runs the game's and frame manager's updates without
 * pumping messages. The ring-menu, building and gem helpers are click sequences over these, and
 * with recordMix each frame's peak of the mix is stored.
 */
#include "tests/td/e2e/GameDriver.h"

#include <unistd.h>

#include <cstdlib>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <tinyxml2.h>

#include "Core/App/Application.h"
#include "Core/Base/Encoding.h"
#include "Core/Base/SingletoneRegistry.h"
#include "Core/File/Profiles.h"
#include "Core/File/UserDataFileContainer.h"
#include "Core/Math/Random.h"
#include "Core/Render/DX9/RenderDX9.h"
#include "Framework/App/GameWindow.h"
#include "Framework/Widget/FrameManager.h"
#include "Platform/Audio/Audio.h"
#include "Platform/Gpu/Device.h"
#include "Platform/Gpu/GlDevice.h"
#include "Platform/Window/MessagePump.h"
#include "Platform/Window/Window.h"
#include "Src/td/Game.h"
#include "Src/td/GameWindow.h"
#include "Src/td/data/LocalStrings.h"
#include "Src/td/level/ringmenu/TDContextMenu.h"
#include "Src/td/level/ringmenu/TDContextMenuItem.h"
#include "Src/td/level/TDLink.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/data/TDPrototypes.h"
#include "Src/td/level/TDScoreKeeper.h"
#include "Src/td/level/TDSpot.h"
#include "Src/td/level/TDSpotLayer.h"
#include "Src/td/combat/TDTower.h"
#include "Src/td/combat/pickups/TDTowerSpecial.h"
#include "Src/td/data/TDUnitProto.h"
#include "Src/td/data/TDUnlocks.h"
#include "Src/td/level/waves/TDWaveHint.h"
#include "Src/td/level/waves/TDWaves.h"
#include "Src/td/hud/HUD.h"
#include "Src/td/hud/HUDOverButtonWindow.h"
#include "Src/td/hud/results/HUDUnlockMessage.h"
#include "tests/Platform/Gpu/GpuTestSupport.h"

namespace e2e {

// Saves the working directory and any earlier XDG_DATA_HOME so the destructor can put them back;
// if getcwd fails, the directory stays empty and is not restored.
GameDriver::GameDriver() {
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd)) mPreviousDirectory = cwd;
  if (const char* xdg = std::getenv("XDG_DATA_HOME")) {
    mHadXdg = true;
    mPreviousXdg = xdg;
  }
  // Overwrites the variable before anything reads the per-user folder, so every write lands under
  // the temporary folder.
  setenv("XDG_DATA_HOME", (mTemp / "data").c_str(), 1);
  std::filesystem::create_directories(mTemp / "data");
  // The program's folder is the built content: the game reads its loose files there.
  mSystem.executablePath = std::string(TD_CONTENT_DIR) + "/towerdefence";
  // The fake system reports the same temporary folder as AppData.
  mSystem.folders[platform::UserFolderKind::AppData] = {platform::FolderStatus::Ok, mTemp / "data"};
  (void)chdir(TD_CONTENT_DIR);
}

GameDriver::~GameDriver() {
  // Singletons are destroyed before the directory and the variable are restored.
  base::SingletoneRegistry::DestroyAll();
  if (!mPreviousDirectory.empty()) (void)chdir(mPreviousDirectory.c_str());
  // An earlier value is restored; otherwise the variable is removed, as it was absent before.
  if (mHadXdg) {
    setenv("XDG_DATA_HOME", mPreviousXdg.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
}

std::string GameDriver::userFolder() const { return mTemp / "data/Game/TowerDefence"; }

std::string GameDriver::profilesXml() const {
  // A missing file leaves the stream failed, the copy inserts nothing and the result is an empty
  // string.
  std::ifstream in(userFolder() + "/profiles.xml", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool GameDriver::Start(const Options& options) {
  // Destroys any singletons from an earlier Start or from the profile step, so every start builds
  // the game afresh.
  base::SingletoneRegistry::DestroyAll();
  if (!options.programFolder.empty()) {
    mSystem.executablePath = options.programFolder + "/towerdefence";
    if (chdir(options.programFolder.c_str()) != 0) {
      error = "no program folder " + options.programFolder;
      return false;
    }
  }
  // The profile first, through the store the game reads.
  if (options.writeProfile) {
    std::filesystem::create_directories(userFolder());
    // The store's root is the per-user folder with a trailing slash, widened from UTF-8.
    file::UserDataFileContainer::CreateInstance()->SetRoot(base::ToWide(userFolder() + "/", base::EncodingUtf8));
    file::Profiles* profiles = file::Profiles::Instance();
    profiles->Load();
    tinyxml2::XMLElement* profile = profiles->GetCurrentProfile();
    if (!profile) {
      error = "no current profile";
      return false;
    }
    // A fullscreenValue of -1 adds no "fs" element, so the game's own default applies.
    if (options.fullscreenValue >= 0) profile->InsertNewChildElement("fs")->SetAttribute("v", options.fullscreenValue);
    if (!options.tutorial) profile->InsertNewChildElement("tutorial")->SetAttribute("avail", false);
    if (profiles->Save() != QS_OK) {
      error = "the profile was not saved";
      return false;
    }
    // The store's singletons are dropped again, so the game loads the saved file as it would on a
    // later start.
    base::SingletoneRegistry::DestroyAll();
  }

  // Any earlier offline scope ends before a new one may be opened.
  mOfflineAudio.reset();
  if (options.recordMix) mOfflineAudio = std::make_unique<SoundSystem::ScopedOutputMode>(audio::OutputMode::Offline);

  // The simulation's generator from a fixed seed: every run plays the same game.
  math::SetRandomSeed(5);
  // A single monitor at the origin with the requested size.
  mDisplay.monitors = {{0, 0, options.monitorWidth, options.monitorHeight, 0, 0, options.monitorWidth,
                        options.monitorHeight, true}};
  mGame = static_cast<Game*>(app::Application::Instance());
  framework::GameApplication::Environment environment;  // SDL windows, the GL device
  environment.monitorSource = &mDisplay;
  // By default the injected display also acts as the window system and the GL factory is told
  // resets succeed; with sdlDrawable, SDL's own windows and real resets are used.
  if (!options.sdlDrawable) environment.windowSystem = &mDisplay;
  const bool forcedResets = !options.sdlDrawable;
  environment.deviceFactory = [forcedResets] { return gputest::FocusedGlFactory(/*resetsSucceed=*/forcedResets); };
  environment.singleInstance = false;
  mGame->SetEnvironment(environment);
  mGame->SetArguments({});
  // InitSystem must succeed before Init runs.
  if (mGame->InitSystem() != QS_OK) {
    error = "InitSystem failed";
    return false;
  }
  if (mGame->Init() != QS_OK) {
    error = "Init failed";
    return false;
  }
  if (!mGame->board() || !mGame->getMap()) {
    error = "no board";
    return false;
  }
  // Window pixels are the back buffer's (the offscreen driver's desktop may differ).
  {
    auto* renderer = static_cast<render::RenderDX9*>(mGame->GetRender());
    gpu::Ref<gpu::Surface> back;
    if (renderer->GetDevice()->GetBackBuffer(back) != gpu::Result::Ok) {
      error = "no back buffer";
      return false;
    }
    // These sizes fix the pixel count and row length for every later ReadBack and SavePng.
    mWidth = static_cast<int>(back->GetDesc().width);
    mHeight = static_cast<int>(back->GetDesc().height);
  }
  // Nothing drew since the loading frame was presented.
  mLoadingFrame = ReadBack();
  return true;
}

bool GameDriver::SkipLogos() {
  // The game opens on its logos: a click skips each, and the main menu follows the last.
  for (int i = 0; i < 8 && map().state == TDMap::kSplash; ++i) ClickDesign(512.0f, 384.0f);
  return map().state == TDMap::kMainMenu;
}

bool GameDriver::ReachLevel(int episode, int level) {
  TDMap& level_ = map();
  SkipLogos();
  const bool playing = level_.state == TDMap::kPlaying || level_.state == TDMap::kUnlockMessage;
  // The level is loaded only when another level is current or nothing is being played; otherwise
  // the running level is kept.
  if (level_.episodeIndex != episode || level_.levelIndex != level || !playing) {
    hud().deleteActiveWindows();
    level_.episodeIndex = episode;
    level_.levelIndex = level;
    if (level_.loadLevel() != QS_OK) return false;
  }
  // One frame lets the loaded level reach its playing or unlock-message state.
  Step();
  return level_.state == TDMap::kPlaying || level_.state == TDMap::kUnlockMessage;
}

bool GameDriver::CloseUnlockMessages() {
  // At most 40 messages. Each waits up to 10 frames for an unlock window on top, then clicks its
  // "ok".
  for (int i = 0; i < 40 && map().state == TDMap::kUnlockMessage; ++i) {
    if (!StepUntil([&] { return dynamic_cast<HUDUnlockMessage*>(hud().topWindow()) != nullptr; }, 10)) return false;
    const TDButtonFrame* ok = hud().topWindow()->findButton(L"ok");
    if (!ok) return false;
    ClickCentre(ok->rect);
  }
  return map().state == TDMap::kPlaying;
}

TDMap& GameDriver::map() const { return *mGame->getMap(); }
HUD& GameDriver::hud() const { return *mGame->board()->hud(); }

void GameDriver::Step(int frames) {
  for (int i = 0; i < frames; ++i) {
    // Dispatches at most 1000 pending messages per frame, so a flood of events cannot stall the
    // loop.
    for (int n = 0; n < 1000 && platform::PumpOneMessage(); ++n) {
    }
    (void)mGame->UpdateFrame(kFrame);
    RecordMix();
  }
}

void GameDriver::RecordMix() {
  SoundSystem* sound = SoundSystem::Existing();
  if (!mOfflineAudio || !sound) return;
  // Rounds a frame's duration in samples to the nearest whole number; for example, a rate of 44100
  // gives 735.5, truncated to 735.
  constexpr auto kMixFrames = static_cast<std::uint32_t>(audio::kOutputRate * kFrame + 0.5f);
  // The buffer holds interleaved channels, kMixFrames samples per channel.
  mMixBuffer.resize(std::size_t{kMixFrames} * audio::kOutputChannels);
  sound->GetAudio().Render(mMixBuffer.data(), kMixFrames);
  float peak = 0.0f;
  for (float v : mMixBuffer) peak = std::max(peak, std::fabs(v));
  mMixFrames += kMixFrames;
  // Exactly one peak per recorded frame, so MixMark counts frames and MixPeak can index by them.
  mMixPeaks.push_back(peak);
}

float GameDriver::MixPeak(std::size_t from, std::size_t to) const {
  // An end past the recorded frames is clamped; when from is not below to, the result is 0.
  to = std::min(to, mMixPeaks.size());
  float peak = 0.0f;
  for (std::size_t i = from; i < to; ++i) peak = std::max(peak, mMixPeaks[i]);
  return peak;
}

void GameDriver::Advance(int frames) {
  for (int i = 0; i < frames; ++i) {
    (void)mGame->UpdateGame(kFrame);
    (void)mGame->GetFrameManager()->Update(kFrame);
    RecordMix();
  }
}

bool GameDriver::StepUntil(const std::function<bool()>& done, int limit) {
  // done is checked before each step and once more after the last, so a limit of 0 only checks.
  for (int i = 0; i < limit; ++i) {
    if (done()) return true;
    Step();
  }
  return done();
}

std::uint32_t GameDriver::WindowId() const { return SDL_GetWindowID(mGame->GetWindow()->GetHandle()->SdlHandle()); }

// The event only enters SDL's queue; it acts during the next Step's pump.
void GameDriver::Push(SDL_Event& event) { (void)SDL_PushEvent(&event); }

void GameDriver::MouseMove(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = WindowId();
  e.motion.x = x;
  e.motion.y = y;
  Push(e);
}

void GameDriver::MouseDown(int x, int y, int button) {
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.windowID = WindowId();
  e.button.button = static_cast<Uint8>(button);
  e.button.state = SDL_PRESSED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  Push(e);
}

void GameDriver::MouseUp(int x, int y, int button) {
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONUP;
  e.button.windowID = WindowId();
  e.button.button = static_cast<Uint8>(button);
  e.button.state = SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  Push(e);
}

void GameDriver::Key(SDL_Keycode key) {
  // Pushes a press and its release as a pair.
  for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = WindowId();
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    Push(e);
  }
}

math::Vector2 GameDriver::ToWindow(float designX, float designY) const {
  // The inverse of the application's ScreenToGame: design = scale * (offset + window).
  const math::Vector2& scale = mGame->GetCoordScale();
  const math::Vector2& offset = mGame->GetCoordOffset();
  // Solves design = scale * (offset + window) for window. For example, with scale 0.5 and offset
  // -10, design 100 gives 100 / 0.5 + 10 = 210, and 0.5 * (-10 + 210) = 100.
  return {designX / scale.x - offset.x, designY / scale.y - offset.y};
}

void GameDriver::ClickDesign(float x, float y) {
  // The half-pixel offset aims at the middle of the design pixel, so truncating to int stays
  // inside it under scaling.
  const math::Vector2 w = ToWindow(x + 0.5f, y + 0.5f);  // the pixel that maps inside (x, y)
  const int wx = static_cast<int>(w.x), wy = static_cast<int>(w.y);
  // The pointer rests a frame before the press, as a hand does: hover states follow moves
  // in the frame's update.
  MouseMove(wx, wy);
  Step();
  MouseDown(wx, wy);
  // A frame between press and release, so each reaches the game in its own update.
  Step();
  MouseUp(wx, wy);
  Step();
}

void GameDriver::ClickCentre(const math::Rect& r, float offsetX) {
  ClickDesign(static_cast<float>(r.x) + static_cast<float>(r.width) / 2.0f + offsetX,
              static_cast<float>(r.y) + static_cast<float>(r.height) / 2.0f);
}

bool GameDriver::Press(const HUDOverButtonWindow& window, const std::wstring& name) {
  const HUDButtonOver* button = window.findOverButton(name);
  if (!button) return false;
  // Clicks where the button is drawn: its normal frame's centre moved by the button's offsetX.
  ClickCentre(button->normalFrame().rect, button->offsetX);
  Step(2);
  return true;
}

void GameDriver::Type(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  e.text.windowID = WindowId();
  // At most size - 1 bytes are copied; the last byte stays zero from the value-initialised event,
  // so longer text is cut off but stays terminated.
  std::strncpy(e.text.text, utf8, sizeof(e.text.text) - 1);
  Push(e);
  Step();
}

void GameDriver::Erase(int count) {
  for (int i = 0; i < count; ++i) {
    Key(SDLK_BACKSPACE);
    Step();
  }
}

void GameDriver::Wheel(int notches, float x, float y) {
  // The position is converted to window pixels like clicks, but without the half-pixel offset.
  const math::Vector2 at = ToWindow(x, y);
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.windowID = WindowId();
  e.wheel.y = notches;
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  e.wheel.mouseX = static_cast<int>(at.x);
  e.wheel.mouseY = static_cast<int>(at.y);
  Push(e);
  Step();
}

bool GameDriver::MenuOpen(int limit) {
  // The opening runs in the updates; nothing needs drawing meanwhile.
  for (int i = 0; i < limit; ++i) {
    // Checks before each update, so a menu that is already open costs no frame.
    if (map().contextMenu && map().contextMenu->state == TDContextMenu::kOpen) return true;
    Advance(1);
  }
  return map().contextMenu && map().contextMenu->state == TDContextMenu::kOpen;
}

bool GameDriver::PressMenuItem(int value) {
  // Gives up after 30 updates without an open menu.
  if (!MenuOpen(30)) return false;
  const TDContextMenu& menu = *map().contextMenu;
  for (std::size_t i = 0; i < menu.items.size(); ++i) {
    // The first item whose value matches is clicked at its drawn position.
    if (menu.items[i]->value == value) {
      const math::Vector2 at = menu.itemPosition(i);
      ClickDesign(at.x, at.y);
      WaitMenuGone();
      return true;
    }
  }
  return false;
}

void GameDriver::WaitMenuGone() {
  // Returns after at most 60 updates whether or not the menu has gone.
  for (int i = 0; i < 60 && map().contextMenu; ++i) Advance(1);
}

std::vector<TDSpotFrame*> GameDriver::SpotsByRoad() const {
  std::vector<TDSpotFrame*> spots;
  for (const auto& frame : map().spotLayer()->frames()) {
    if (frame->spot) spots.push_back(frame.get());
  }
  std::vector<math::Vector2> road;
  for (const auto& link : map().links()) {
    // Samples every link at 25 evenly spaced points, including both ends.
    for (int k = 0; k <= 24; ++k) road.push_back(map().linkPoint(*link, static_cast<float>(k) / 24.0f));
  }
  // The key is recomputed on each comparison. Each sampled point within 140 is worth 1000, so
  // coverage dominates and the nearest distance only orders spots with equal coverage. For
  // example, 5 points with nearest 30 gives -4970, which sorts before 4 points with nearest 10 at
  // -3990.
  auto key = [&](const TDSpotFrame* frame) {
    // With no links, every key is 1e9 and stable_sort keeps the layer's order.
    float nearest = 1e9f;
    int covered = 0;
    for (const math::Vector2& p : road) {
      const float d = std::hypot(p.x - frame->spot->x, p.y - frame->spot->y);
      nearest = std::min(nearest, d);
      covered += d < 140.0f ? 1 : 0;
    }
    return nearest - 1000.0f * static_cast<float>(covered);
  };
  std::stable_sort(spots.begin(), spots.end(), [&](auto* a, auto* b) { return key(a) < key(b); });
  return spots;
}

TDTower* GameDriver::TowerOn(const TDSpotFrame& frame) const {
  for (const auto& tower : map().towers) {
    if (tower->spotFrame == &frame) return tower.get();
  }
  return nullptr;
}

TDTower* GameDriver::BuildOn(TDSpotFrame& frame, int wish) {
  const math::Vector2 centre{static_cast<float>(frame.rect.x) + static_cast<float>(frame.rect.width) / 2.0f,
                             static_cast<float>(frame.rect.y) + static_cast<float>(frame.rect.height) / 2.0f};
  TDScoreKeeper& score = map().scoreKeeper();
  // An unbought spot is bought first through the menu item of value 1. This is skipped, returning
  // null, when the gold falls short of its price.
  if (!frame.spot->bought) {
    if (score.gold < frame.spot->costGold) return nullptr;
    ClickDesign(centre.x, centre.y);
    if (!PressMenuItem(1) || !frame.spot->bought) return nullptr;
  }
  // A second click on the same spot opens its build menu.
  ClickDesign(centre.x, centre.y);
  // If another kind of menu opened, it is left to close and nothing is built.
  if (!MenuOpen(30) || map().contextMenu->kind != TDContextMenu::kBuildMenu) {
    WaitMenuGone();
    return nullptr;
  }
  const TDUnitProto* chosen = nullptr;
  // Items without a prototype are skipped. The wished id wins when offered; otherwise the cheapest
  // prototype seen is kept.
  for (const auto& item : map().contextMenu->items) {
    const TDUnitProto* proto = map().prototypes().find(item->value);
    if (!proto) continue;
    if (item->value == wish) {
      chosen = proto;
      break;
    }
    if (!chosen || proto->cost < chosen->cost) chosen = proto;
  }
  if (!chosen || score.gold < static_cast<int>(chosen->cost)) {
    // Clicking the spot again closes the unused build menu.
    ClickDesign(centre.x, centre.y);  // closes the menu
    WaitMenuGone();
    return nullptr;
  }
  if (!PressMenuItem(chosen->id)) return nullptr;
  // Null when no tower on this spot appeared after the press.
  return TowerOn(frame);
}

std::pair<int, int> GameDriver::NextStep(const TDTower& tower) const {
  if (!tower.baseProto) return {-1, 0};
  // Tier upgrades come first, as item value 1 at the current prototype's tier cost.
  if (tower.tier < tower.baseProto->tierUpdates) return {1, static_cast<int>(tower.currentProto()->tierCost)};
  for (const auto& child : tower.baseProto->children) {
    // Then the first child that follows this tower's level and is unlocked for the profile; its
    // value is the child's level id.
    if (child->req == tower.levelid && map().unlocks().isUnlocked(child->id, map().profile())) {
      return {child->levelid, static_cast<int>(child->cost)};
    }
  }
  return {-1, 0};
}

bool GameDriver::ClickGem() {
  for (const auto& pickup : map().pickups) {
    // Only lying gems are tried. The first one whose position is not covered by a marker, spot,
    // tower or unit is clicked, and no other gem is tried after it.
    if (pickup->state != TDTowerSpecial::kLying) continue;
    const int x = static_cast<int>(pickup->position.x), y = static_cast<int>(pickup->position.y);
    if (map().waveHint().hitTest(x, y) || map().spotLayer()->frameAt(x, y) ||
        map().findTowerAt(pickup->position.x, pickup->position.y) ||
        map().waves().unitAt(pickup->position.x, pickup->position.y)) {
      continue;
    }
    ClickDesign(static_cast<float>(x), static_cast<float>(y));
    return pickup->state == TDTowerSpecial::kCollected;
  }
  return false;
}

bool GameDriver::RunToEnd(int limit) {
  for (int i = 0; i < limit; ++i) {
    // Runs the application's full Update, not UpdateFrame, until the game is finished and has no
    // children left.
    if (mGame->IsFinished() && mGame->HasNoChildren()) return true;
    (void)mGame->Update(kFrame);
  }
  return mGame->IsFinished() && mGame->HasNoChildren();
}

void GameDriver::End() {
  base::SingletoneRegistry::DestroyAll();
  // The pointer is cleared because the game was among the destroyed singletons; map(), hud() and
  // game() must not be used afterwards.
  mGame = nullptr;
}

int GameDriver::MissingStrings() {
  // A key the table lacks is remembered with the stand-in text.
  LocalStrings* strings = LocalStrings::Existing();
  // Without a string table, nothing is missing.
  if (!strings) return 0;
  int missing = 0;
  for (const auto& [key, text] : strings->table()) missing += text == LocalStrings::kMissing ? 1 : 0;
  return missing;
}

std::vector<std::uint32_t> GameDriver::ReadBack() {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(mWidth) * static_cast<std::size_t>(mHeight));
  auto* renderer = static_cast<render::RenderDX9*>(mGame->GetRender());
  gpu::Ref<gpu::Surface> back;
  // Reads the whole back buffer at the size fixed in Start; if either call fails, the result is
  // empty.
  if (renderer->GetDevice()->GetBackBuffer(back) != gpu::Result::Ok ||
      renderer->GetDevice()->ReadSurface(back.Get(), {0, 0, mWidth, mHeight}, pixels.data()) != gpu::Result::Ok) {
    pixels.clear();
  }
  return pixels;
}

std::string GameDriver::SavePng(const std::string& name, const std::vector<std::uint32_t>& pixels) const {
  const std::string path = std::string(TD_E2E_ARTEFACT_DIR) + "/" + name + ".png";
  (void)gputest::SavePng(path, pixels, static_cast<std::uint32_t>(mWidth), static_cast<std::uint32_t>(mHeight));
  return path;
}

}  // namespace e2e
