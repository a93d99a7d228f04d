/*
 * Each override stores its call in a public field and does nothing else, so a test can inspect the
 * calls afterwards. RecordingPorts owns one recorder of each kind and returns a TDPorts of
 * pointers to them, so it must outlive every copy of that TDPorts.
 */
#pragma once
// Ports that record what the level asks of the HUD, the tutorial and the sound tags.

#include <map>
#include <string>
#include <vector>

#include "Src/td/TDPorts.h"

namespace test {

struct RecordingHud : TDHud {
  // Sums every dt, so two updates of 0.5 read as 1.0.
  void update(float dt) override { updated += dt; }
  void setButtonVisible(const std::string& name, bool visible) override { buttons[name] = visible; }
  void resetSpellCooldowns() override { ++cooldownResets; }
  void setFadeState(int state) override { fadeState = state; }
  void deleteActiveWindows() override { ++windowClears; }
  void pushIngameMenu() override { calls.push_back("ingameMenu"); }
  void showMainMenu() override { calls.push_back("mainMenu"); }
  void pushResultWindow(bool won) override { calls.push_back(won ? "won" : "lost"); }
  void addFloatingIcon(int kind, float, float, const std::wstring& text) override {
    // Narrows each wide character to char on its own, giving "kind:text"; kind 2 with empty text
    // records "2:".
    icons.push_back(std::to_string(kind) + ":" + std::string(text.begin(), text.end()));
  }

  float updated = 0.0f;
  std::map<std::string, bool> buttons;
  int cooldownResets = 0;
  // -1 until a setFadeState call stores something else.
  int fadeState = -1;
  int windowClears = 0;
  std::vector<std::string> calls;
  std::vector<std::string> icons;
};

struct RecordingTutorial : TDTutorialEvents {
  void onEvent(const std::string& event) override { events.push_back(event); }
  void update(float dt) override { updated += dt; }
  void resetUnfinishedSteps() override { ++resets; }
  void hide() override { ++hides; }
  void clear() override { ++clears; }

  std::vector<std::string> events;
  float updated = 0.0f;
  int resets = 0;
  int hides = 0;
  int clears = 0;
};

struct RecordingSounds : TDSoundTags {
  void load(const std::wstring&) override { ++loads; }
  void play(const std::string& tag) override { played.push_back(tag); }
  void playMusic(const std::wstring& path) override { music.emplace_back(path.begin(), path.end()); }

  int loads = 0;
  std::vector<std::string> played;
  std::vector<std::string> music;
};

struct RecordingPorts {
  RecordingHud hud;
  RecordingTutorial tutorial;
  RecordingSounds sounds;
  // The fourth TDPorts member is null.
  TDPorts ports() { return TDPorts{&hud, &tutorial, &sounds, nullptr}; }
};

}  // namespace test
