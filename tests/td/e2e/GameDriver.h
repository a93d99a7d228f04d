#pragma once
// The real game end to end: `Game` made by createGame, its Init and then frames at a fixed
// step, in an SDL window on the offscreen driver with the GL device and SDL's dummy audio, a
// temporary per-user folder and the built sample content as the program's folder. Input goes
// in as SDL events in window pixels (a helper maps design coordinates through the display
// fitting); frames are read back from the presented back buffer and can be saved as PNG.

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Core/Math/Rect.h"
#include "Core/Math/Vector2.h"
#include "Core/Sound/SoundSystem.h"
#include "tests/support/FakeSystem.h"
#include "tests/support/InjectedDisplay.h"
#include "tests/support/TempDir.h"

class Game;
class HUD;
class HUDOverButtonWindow;
class TDMap;
class TDSpotFrame;
class TDTower;
class TDUnitProto;

namespace e2e {

class GameDriver {
 public:
  static constexpr float kFrame = 1.0f / 60.0f;

  struct Options {
    // The one monitor: a windowed request that does not fit it (768 rows) starts fullscreen.
    int monitorWidth = 1280;
    int monitorHeight = 720;
    // The profile's "fs" element before the start: -1 none, else its "v".
    int fullscreenValue = 0;
    // The tutorial of the first levels (off: the player skipped it before).
    bool tutorial = false;
    // False: no profile is written, the per-user folder starts empty as on a first start (the
    // three fields above then do nothing).
    bool writeProfile = true;
    // The program's folder (its loose files, "data.dat"); empty: the built content.
    std::string programFolder;
    // The window's drawable as SDL's offscreen driver has it (a fullscreen window is then
    // 1024 x 768 whatever the monitor above says), with real device resets; by default it
    // has the size the window was made or placed with, as on a desktop of that monitor.
    bool sdlDrawable = false;
    // The mix is pulled by the driver, a game frame's worth after each frame, instead of going
    // to SDL's dummy device: what the game plays can then be measured (MixPeak).
    bool recordMix = false;
  };

  GameDriver();
  ~GameDriver();
  GameDriver(const GameDriver&) = delete;
  GameDriver& operator=(const GameDriver&) = delete;

  // Writes the profile, makes the game and runs its Init (the loading frame is presented,
  // the board starts). False, with the reason in `error`, when something failed.
  bool Start(const Options& options);
  std::string error;

  // A click skips each logo; whether the main menu followed.
  bool SkipLogos();
  // The way from the start to a level being played: the logos are clicked away, then the level
  // is loaded directly.
  bool ReachLevel(int episode, int level);
  // "ok" of each unlock message the level start opens (one per thing it presents); whether the
  // level is played afterwards.
  bool CloseUnlockMessages();

  // Pending window messages are dispatched, then one frame of the game.
  void Step(int frames = 1);
  // Frames of the game without drawing or input (waiting for the level to go on): the game's
  // and the screens' updates at the fixed step.
  void Advance(int frames);
  // Steps until `done` holds or `limit` frames passed; whether it held.
  bool StepUntil(const std::function<bool()>& done, int limit);

  // Input in window pixels.
  void MouseMove(int x, int y);
  void MouseDown(int x, int y, int button = SDL_BUTTON_LEFT);
  void MouseUp(int x, int y, int button = SDL_BUTTON_LEFT);
  void Key(SDL_Keycode key);
  // The window pixel that shows a design point.
  math::Vector2 ToWindow(float designX, float designY) const;
  // Move, a frame, press, a frame, release, a frame: at the window pixel of the design point.
  void ClickDesign(float x, float y);
  // ClickDesign at the centre of a design rectangle, moved right by `offsetX`.
  void ClickCentre(const math::Rect& r, float offsetX = 0.0f);
  // The window's button of that name clicked where it is drawn, then two frames; false
  // without one.
  bool Press(const HUDOverButtonWindow& window, const std::wstring& name);
  // Text as the keyboard's text events bring it, a frame after it.
  void Type(const char* utf8);
  // Backspace pressed `count` times, a frame after each.
  void Erase(int count);
  // Notches of the wheel as SDL sends them (up is positive) over a design point, then a frame.
  void Wheel(int notches, float x, float y);

  // Whether the level's ring menu stands open within `limit` updates.
  bool MenuOpen(int limit);
  // The level's ring menu: waits for it to open and presses its item of that value, then
  // waits for it to go; false without an open menu or such an item.
  bool PressMenuItem(int value);
  void WaitMenuGone();
  // The level's build spots, those with the most road within a dart's reach first, then the
  // nearest to a road.
  std::vector<TDSpotFrame*> SpotsByRoad() const;
  TDTower* TowerOn(const TDSpotFrame& frame) const;
  // Through the ring menus: the spot bought when it is still to buy, then the tower of the
  // id `wish` built there when the build menu offers it, else the cheapest offered. The tower,
  // or null (nothing bought, the menu closed) when the gold does not reach.
  TDTower* BuildOn(TDSpotFrame& frame, int wish = -1);
  // What the tower's menu offers next: a tier while there are tiers, else the next unlocked
  // child; {item value, price}, value -1 for nothing.
  std::pair<int, int> NextStep(const TDTower& tower) const;
  // A lying gem clicked where the press is no marker's, spot's, tower's or unit's; whether
  // one was.
  bool ClickGem();

  // The application's main loop at the fixed step until it ends (as after the quit path);
  // whether it ended within `limit` frames.
  bool RunToEnd(int limit);
  // What the program does once its loop ended: every singleton goes, the game with them (no
  // game afterwards; the log and the per-user folder stay readable).
  void End();
  // The files the game asked the desktop to open.
  const std::vector<std::string>& opened() const { return mSystem.opened; }
  // How many keys the game asked the string table for that it lacks.
  static int MissingStrings();

  // With Options::recordMix: frames run so far, as a mark for MixPeak.
  std::size_t MixMark() const { return mMixPeaks.size(); }
  // The largest absolute sample of the mix in the frames from mark `from` up to `to` (the
  // mark now when omitted).
  float MixPeak(std::size_t from, std::size_t to = SIZE_MAX) const;
  // Stereo frames recorded so far.
  std::uint64_t mixFrames() const { return mMixFrames; }

  // The presented back buffer as A8R8G8B8 rows from the top (its size in width/height).
  std::vector<std::uint32_t> ReadBack();
  // The frame (rows from the top) into the build tree's artefact folder; the path.
  std::string SavePng(const std::string& name, const std::vector<std::uint32_t>& pixels) const;
  int width() const { return mWidth; }
  int height() const { return mHeight; }

  Game& game() const { return *mGame; }
  TDMap& map() const;
  HUD& hud() const;
  // What the game logged so far.
  const std::string& log() const { return mSystem.debugOutput; }
  // The per-user folder of the game (profiles.xml, log.html).
  std::string userFolder() const;
  // The text of "profiles.xml" in it; empty when there is none.
  std::string profilesXml() const;
  // The presented frame saved right after the loading frame (before the board's first frame).
  const std::vector<std::uint32_t>& loadingFrame() const { return mLoadingFrame; }

 private:
  void Push(SDL_Event& event);
  // A frame's worth of the mix pulled from the offline output and measured.
  void RecordMix();
  std::uint32_t WindowId() const;

  test::TempDir mTemp;
  test::FakeSystem mSystem;
  test::InjectedDisplaySystem mDisplay;
  Game* mGame = nullptr;
  int mWidth = 0;
  int mHeight = 0;
  std::vector<std::uint32_t> mLoadingFrame;
  std::string mPreviousDirectory;
  std::string mPreviousXdg;
  bool mHadXdg = false;
  std::unique_ptr<SoundSystem::ScopedOutputMode> mOfflineAudio;
  std::vector<float> mMixBuffer;
  std::vector<float> mMixPeaks;  // per frame
  std::uint64_t mMixFrames = 0;
};

}  // namespace e2e
