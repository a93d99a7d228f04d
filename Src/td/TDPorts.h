#pragma once
// What the level simulation reaches outside itself: the HUD, the tutorial, sound tags,
// and particle effects. Each is a narrow interface that the real class
// implements; until it is installed the null ones do nothing, so a level runs headless with
// the same results. Tests install recording ones.

#include <memory>
#include <string>
#include <vector>

// One running particle emitter.
class TDEmitter {
 public:
  enum State { kStopped = 0, kRunning = 1, kFinishing = 2 };

  virtual ~TDEmitter() = default;
  virtual void update(double dt) = 0;
  virtual int state() const = 0;
  virtual void setState(int state) = 0;
  virtual void setPosition(float x, float y) = 0;
  virtual void setLoop(bool loop) = 0;
  // The direction the emitter shoots its particles, in degrees (muzzle flashes).
  virtual void setDirection(float degrees) { (void)degrees; }
};

class TDParticles {
 public:
  virtual ~TDParticles() = default;
  // A new emitter of that name from the particle file; null when the file has none.
  virtual std::unique_ptr<TDEmitter> createEmitter(const std::string& name) {
    (void)name;
    return nullptr;
  }
};

class TDTutorialEvents {
 public:
  virtual ~TDTutorialEvents() = default;
  virtual void onEvent(const std::string& event) { (void)event; }
  virtual void update(float dt) { (void)dt; }
  virtual void resetUnfinishedSteps() {}
  virtual void hide() {}
  virtual void clear() {}
};

class TDSoundTags {
 public:
  virtual ~TDSoundTags() = default;
  virtual void load(const std::wstring& sheet) { (void)sheet; }
  virtual void play(const std::string& tag) { (void)tag; }
  // An empty path stops the music.
  virtual void playMusic(const std::wstring& path) { (void)path; }
};

// The in-game display and the window stack over the level.
class TDHud {
 public:
  virtual ~TDHud() = default;
  virtual void update(float dt) { (void)dt; }
  virtual void setButtonVisible(const std::string& name, bool visible) {
    (void)name;
    (void)visible;
  }
  virtual void resetSpellCooldowns() {}
  virtual void setFadeState(int state) { (void)state; }
  // Deletes every open window; windows opened since the last update join at the next one.
  virtual void deleteActiveWindows() {}
  virtual void pushIngameMenu() {}
  // Opens the main menu (state 7).
  virtual void showMainMenu() {}
  // The level result window; it reads the score keeper's record and saves it.
  virtual void pushResultWindow(bool won) { (void)won; }
  // Floating texts and icons over the level (kind 2 immune, 4 money).
  virtual void addFloatingIcon(int kind, float x, float y, const std::wstring& text) {
    (void)kind;
    (void)x;
    (void)y;
    (void)text;
  }
};

// The ports a level is built with; null members take the do-nothing ones.
struct TDPorts {
  TDHud* hud = nullptr;
  TDTutorialEvents* tutorial = nullptr;
  TDSoundTags* sounds = nullptr;
  TDParticles* particles = nullptr;
};
