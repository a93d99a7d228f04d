#pragma once
// Ports that record what the level asks of the HUD, the tutorial, the sound tags and the
// particle system.

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Src/td/draw/TDFloatingIcons.h"
#include "Src/td/TDPorts.h"

namespace test {

// Records the windows the level asks for in `calls`, one string each: "pop", "ingameMenu",
// "won"/"lost", "mainMenu", "episodeSelect", "levelSelect", "shop<return button>", "profiles",
// "nameInput", "message <caption> <message>", "unlock <id> <id>...".
struct RecordingHud : TDHud {
  void update(float dt) override { updated += dt; }
  void setButtonVisible(const std::string& name, bool visible) override { buttons[name] = visible; }
  int blockUI() const override { return block; }
  void onMouseDown(int, int) override { ++presses; }
  void onMouseUp(int, int) override { ++releases; }
  void onMouseMove(int, int) override { ++moves; }
  void resetSpellCooldowns() override { ++cooldownResets; }
  void setFadeState(int state) override { fadeState = state; }
  void deleteActiveWindows() override { ++windowClears; }
  void popWindow() override { calls.push_back("pop"); }
  void pushIngameMenu() override { calls.push_back("ingameMenu"); }
  void pushResultWindow(bool won) override { calls.push_back(won ? "won" : "lost"); }
  void showMainMenu() override { calls.push_back("mainMenu"); }
  void showEpisodeSelect() override { calls.push_back("episodeSelect"); }
  void showLevelSelect() override { calls.push_back("levelSelect"); }
  void showShop(int returnButton) override { calls.push_back("shop" + std::to_string(returnButton)); }
  void showProfiles() override { calls.push_back("profiles"); }
  void showNameInput() override { calls.push_back("nameInput"); }
  void showMessage(const std::string& captionKey, const std::string& messageKey) override {
    calls.push_back("message " + captionKey + " " + messageKey);
  }
  void showUnlockMessage(const std::vector<int>& ids) override {
    std::string call = "unlock";
    for (int id : ids) call.append(" ").append(std::to_string(id));
    calls.push_back(call);
  }

  float updated = 0.0f;
  std::map<std::string, bool> buttons;
  int block = 0;  // what blockUI answers
  int presses = 0;
  int releases = 0;
  int moves = 0;
  int cooldownResets = 0;
  int fadeState = -1;
  int windowClears = 0;
  std::vector<std::string> calls;
};

// The controller's floating icons as "kind:text", oldest first.
inline std::vector<std::string> iconTexts(const TDFloatingIcons& icons) {
  std::vector<std::string> texts;
  for (const auto& icon : icons.icons()) {
    texts.push_back(std::to_string(icon->kind) + ":" + std::string(icon->text.begin(), icon->text.end()));
  }
  return texts;
}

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

// Every emitter the level asked for, with what was last done to it; kept after the emitter
// is deleted, so a test can read how it ended.
struct EmitterRecord {
  std::string name;
  float x = 0.0f, y = 0.0f;
  float direction = 0.0f;
  bool loop = false;
  int state = TDEmitter::kStopped;
  double updated = 0.0;  // the time it was updated by, summed
  bool deleted = false;
};

class RecordingEmitter : public TDEmitter {
 public:
  explicit RecordingEmitter(EmitterRecord& record) : mRecord(record) {}
  ~RecordingEmitter() override { mRecord.deleted = true; }
  void update(double dt) override { mRecord.updated += dt; }
  int state() const override { return mRecord.state; }
  void setState(int state) override { mRecord.state = state; }
  void setPosition(float x, float y) override {
    mRecord.x = x;
    mRecord.y = y;
  }
  void setLoop(bool loop) override { mRecord.loop = loop; }
  void setDirection(float degrees) override { mRecord.direction = degrees; }

 private:
  EmitterRecord& mRecord;
};

// Hands out recording emitters for every name. The records live as long as this object:
// declare it before whatever holds the emitters.
struct RecordingParticles : TDParticles {
  std::unique_ptr<TDEmitter> createEmitter(const std::string& name) override {
    records.push_back(std::make_unique<EmitterRecord>());
    records.back()->name = name;
    return std::make_unique<RecordingEmitter>(*records.back());
  }
  // The records of that name, oldest first.
  std::vector<const EmitterRecord*> named(const std::string& name) const {
    std::vector<const EmitterRecord*> out;
    for (const auto& r : records)
      if (r->name == name) out.push_back(r.get());
    return out;
  }
  // The newest record of that name, null when there is none.
  const EmitterRecord* last(const std::string& name) const {
    for (auto it = records.rbegin(); it != records.rend(); ++it)
      if ((*it)->name == name) return it->get();
    return nullptr;
  }
  int count(const std::string& name) const { return static_cast<int>(named(name).size()); }
  // Emitters not deleted yet.
  int live() const {
    return static_cast<int>(std::count_if(records.begin(), records.end(), [](const auto& r) { return !r->deleted; }));
  }
  std::vector<std::unique_ptr<EmitterRecord>> records;
};

struct RecordingPorts {
  RecordingHud hud;
  RecordingTutorial tutorial;
  RecordingSounds sounds;
  TDPorts ports() { return TDPorts{&hud, &tutorial, &sounds, nullptr}; }
};

}  // namespace test
