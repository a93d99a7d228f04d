#pragma once
// Ports for input tests: a recording HUD whose pointer target a test scripts (the button name,
// the hit value, the tutorial's block, the spell buttons); a tutorial and a shell that count
// what reaches them.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Src/td/TDPorts.h"
#include "tests/td/support/TDRecordingPorts.h"

namespace test {

struct InputHud : RecordingHud {
  // What lies under the pointer, wherever it is.
  std::string name;
  int hit = kHitNone;
  std::vector<int> spells;  // the spell id of each slot
  std::uint64_t top = 0;    // the top window's serial
  std::function<void()> onClick;  // what a window does on its own when clicked

  std::string click(int, int) override {
    if (onClick) onClick();
    return name;
  }
  int hitTest(int, int) override { return hit; }
  std::uint64_t topWindowSerial() const override { return top; }

  void clearSpellButtons() override { spells.clear(); }
  void addSpellButton(int spellId) override { spells.push_back(spellId); }
  int spellButtonCount() const override { return static_cast<int>(spells.size()); }
  int spellIdAt(int slot) const override {
    return slot >= 0 && slot < spellButtonCount() ? spells[static_cast<std::size_t>(slot)] : -1;
  }
  float spellButtonX(int slot) const override { return 800.0f + 50.0f * static_cast<float>(slot); }
  float spellButtonY(int) const override { return 720.0f; }
  void startCooldown(int slot) override { cooldowns.push_back(slot); }

  std::vector<int> cooldowns;
};

struct InputTutorial : RecordingTutorial {
  void onMouseDown(int, int) override { ++presses; }
  void show() override { ++shows; }

  int presses = 0;
  int shows = 0;
};

struct InputShell : TDShell {
  void quit() override { ++quits; }
  void showOptions() override { ++options; }

  int quits = 0;
  int options = 0;
};

// Declare before the map: the map's emitters point into the particle records.
struct InputPorts {
  InputHud hud;
  InputTutorial tutorial;
  RecordingSounds sounds;
  RecordingParticles particles;
  InputShell shell;

  TDPorts ports() { return TDPorts{&hud, &tutorial, &sounds, &particles, &shell}; }
  int played(const std::string& tag) const {
    return static_cast<int>(std::count(sounds.played.begin(), sounds.played.end(), tag));
  }
  bool heard(const std::string& event) const {
    return std::find(tutorial.events.begin(), tutorial.events.end(), event) != tutorial.events.end();
  }
};

}  // namespace test
