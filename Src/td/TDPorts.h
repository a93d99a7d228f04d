#pragma once
// What the level simulation reaches outside itself: the HUD, the tutorial, sound tags,
// particle effects and the application around it. Each is a narrow interface that the real class
// implements; until it is installed the null ones do nothing, so a level runs headless with
// the same results. Tests install recording ones.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace render {
class Graphics;
class ParticleEmitter;
}

class TDMap;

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
  // The engine's emitter that draws it; null where nothing draws (headless runs).
  virtual render::ParticleEmitter* engineEmitter() { return nullptr; }
};

class TDParticles {
 public:
  virtual ~TDParticles() = default;
  // A new emitter of that name from the particle file; null when the file has none.
  virtual std::unique_ptr<TDEmitter> createEmitter(const std::string& name) {
    (void)name;
    return nullptr;
  }
  // An emitter of this port that its owner is done with; the port may hand it out again from
  // createEmitter, as new.
  virtual void recycle(std::unique_ptr<TDEmitter> emitter) { (void)emitter; }
};

class TDTutorialEvents {
 public:
  virtual ~TDTutorialEvents() = default;
  virtual void onEvent(const std::string& event) { (void)event; }
  virtual void update(float dt) { (void)dt; }
  virtual void resetUnfinishedSteps() {}
  virtual void hide() {}
  // Shows the overlay again after the in-game menu.
  virtual void show() {}
  virtual void clear() {}
  virtual void onMouseDown(int x, int y) {
    (void)x;
    (void)y;
  }
  virtual void onMouseMove(int x, int y) {
    (void)x;
    (void)y;
  }
  // The player confirmed dropping the tutorial.
  virtual void skip() {}
  // A level started or restarted (`levelPlayed`), or was left for the menus, or another
  // profile became current: the interface block, the shop block and the reserved spot stay
  // only where an active step that belongs here set them; the overlay of a step that does
  // not belong here goes.
  virtual void releaseLocks(bool levelPlayed) { (void)levelPlayed; }
  // The shop was left. A step that blocks the shop and is still running could not be finished
  // there (the shop lifts its block only when nothing can be paid for): it is new again, to run
  // at a later opening, and its overlay leaves with the shop.
  virtual void shopLeft() {}
  // Whether the profile's drop-chance override applies to the level just started: only where
  // a step still to finish, whose own commands change the override, can run.
  virtual bool dropOverrideHolds() { return true; }
  // The level controller that the commands act on, from its construction to its end; the
  // overlay's pictures go with it.
  virtual void attachLevel(TDMap& map) { (void)map; }
  virtual void detachLevel(TDMap& map) { (void)map; }
};

class TDSoundTags {
 public:
  virtual ~TDSoundTags() = default;
  virtual void load(const std::wstring& sheet) { (void)sheet; }
  virtual void play(const std::string& tag) { (void)tag; }
  // An empty path stops the music.
  virtual void playMusic(const std::wstring& path) { (void)path; }
};

// The in-game display and the window stack over the level. The controller keeps the state
// number: the show operations only open their windows, the controller records the screen
// they stand for.
class TDHud {
 public:
  // Hit values besides a window's result (>= 0) and a spell button's slot (>= 0, only
  // without windows): nothing, a spell button cooling down, one of the HUD's own buttons.
  static constexpr int kHitNone = -1;
  static constexpr int kHitCooling = -2;
  static constexpr int kHitOwnButton = -3;

  virtual ~TDHud() = default;
  // The HUD's panels, texts, buttons and icons over the level.
  virtual void draw(render::Graphics& graphics) { (void)graphics; }
  // The open windows of that draw layer (0, or 1 for the name input and the messages),
  // bottom to top.
  virtual void drawWindows(render::Graphics& graphics, int layer) {
    (void)graphics;
    (void)layer;
  }
  virtual void update(float dt) { (void)dt; }
  virtual void setButtonVisible(const std::string& name, bool visible) {
    (void)name;
    (void)visible;
  }
  // The tutorial's interface block: 0 free; the controller refuses buttons by its value.
  virtual int blockUI() const { return 0; }
  // The controller is going: drop whatever points into it.
  virtual void detach() {}
  // Set by the tutorial's commands: the interface block, and the shop block the shop reads.
  virtual void setBlockUI(int block) { (void)block; }
  virtual void setBlockShop(int block) { (void)block; }

  // Input: the press and release go to the top window, the move to every button, the wheel
  // to every window.
  virtual void onMouseDown(int x, int y) {
    (void)x;
    (void)y;
  }
  virtual void onMouseUp(int x, int y) {
    (void)x;
    (void)y;
  }
  virtual void onMouseMove(int x, int y) {
    (void)x;
    (void)y;
  }
  virtual void onMouseWheel(int delta) { (void)delta; }
  // The name of the button under the point (the top window's, else a ready spell button's,
  // else an own button's); empty for none.
  virtual std::string click(int x, int y) {
    (void)x;
    (void)y;
    return {};
  }
  // The top window's result at the point when a window is open; else kHitOwnButton, a
  // ready spell button's slot, kHitCooling, or kHitNone.
  virtual int hitTest(int x, int y) {
    (void)x;
    (void)y;
    return kHitNone;
  }
  // Which window is on top: a number of its own for every window opened, 0 for none. A
  // release belongs to the window that had its press.
  virtual std::uint64_t topWindowSerial() const { return 0; }

  // Spell buttons, one per unlocked spell in slot order.
  virtual void clearSpellButtons() {}
  // Adds a button in the next slot when the spell's record exists and its prototype is unlocked.
  virtual void addSpellButton(int spellId) { (void)spellId; }
  virtual int spellButtonCount() const { return 0; }
  // The spell of the button in that slot; -1 for a slot without a button.
  virtual int spellIdAt(int slot) const {
    (void)slot;
    return -1;
  }
  virtual float spellButtonX(int slot) const {
    (void)slot;
    return 0.0f;
  }
  virtual float spellButtonY(int slot) const {
    (void)slot;
    return 0.0f;
  }
  virtual void startCooldown(int slot) { (void)slot; }
  virtual void resetSpellCooldowns() {}

  // Windows.
  virtual void setFadeState(int state) { (void)state; }
  // Deletes every open window; windows opened since the last update join at the next one.
  virtual void deleteActiveWindows() {}
  // Removes the top window at once.
  virtual void popWindow() {}
  virtual void pushIngameMenu() {}
  // The level result window; it reads the score keeper's record and saves it.
  virtual void pushResultWindow(bool won) { (void)won; }
  virtual void showMainMenu() {}
  virtual void showEpisodeSelect() {}
  virtual void showLevelSelect() {}
  // 0 from the main menu or the level selection, 1 after a level result.
  virtual void showShop(int returnButton) { (void)returnButton; }
  virtual void showProfiles() {}
  virtual void showNameInput() {}
  // A one-button message; caption and message are keys of the localised texts.
  virtual void showMessage(const std::string& captionKey, const std::string& messageKey) {
    (void)captionKey;
    (void)messageKey;
  }
  // Presents newly unlocked towers and spells one after another.
  virtual void showUnlockMessage(const std::vector<int>& ids) { (void)ids; }
};

// The application around the level: what the menus ask of it beyond the HUD.
class TDShell {
 public:
  virtual ~TDShell() = default;
  // Ends the program after the current frame.
  virtual void quit() {}
  // The options dialog, shown modal over everything.
  virtual void showOptions() {}
};

// The ports a level is built with; null members take the do-nothing ones.
struct TDPorts {
  TDHud* hud = nullptr;
  TDTutorialEvents* tutorial = nullptr;
  TDSoundTags* sounds = nullptr;
  TDParticles* particles = nullptr;
  TDShell* shell = nullptr;
};
