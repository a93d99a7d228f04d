/*
 * Drives the game through one scripted loop of screens and samples, after each loop, the engine's
 * live-object counts and the heap in use. The Runner reaches the game only through its Hand: Click
 * rests, presses and releases over three frames, and StepUntil advances frames until a screen
 * predicate holds or a frame limit runs out. Every failure goes through Fail, which writes the
 * cycle, frame and map state into error and returns false, so steps chain with || and !. Begin
 * runs once and leaves the game at the main menu; each Cycle starts and ends there, then appends a
 * Sample built from Count and HeapInUse.
 */
#include "tests/td/soak/SoakCycle.h"

#include <malloc.h>

#include <set>
#include <sstream>

#include "Core/Math/Random.h"
#include "Core/Particles/ParticleSystem.h"
#include "Core/Render/BMFont.h"
#include "Core/Render/DX9/RenderDX9.h"
#include "Core/Resource/ResourceManager.h"
#include "Core/Resource/ResourceTexture.h"
#include "Core/Sound/ResourceSound.h"
#include "Core/Sound/SoundSystem.h"
#include "Framework/Layer/Layer.h"
#include "Framework/Widget/Frame.h"
#include "Framework/Widget/FrameManager.h"
#include "Platform/Audio/Audio.h"
#include "Platform/Gpu/Device.h"
#include "Platform/Particles/ParticleLibrary.h"
#include "Src/td/Game.h"
#include "Src/td/GameWindow.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/data/TDProfile.h"
#include "Src/td/hud/HUD.h"
#include "Src/td/hud/menus/HUDMainMenu.h"
#include "Src/td/hud/results/HUDIngameMenu.h"
#include "Src/td/hud/results/HUDLevelResultWindow.h"
#include "Src/td/hud/results/HUDUnlockMessage.h"
#include "Src/td/hud/select/HUDEpisodeSelect.h"
#include "Src/td/hud/select/HUDLevelSelect.h"
#include "Src/td/hud/shop/HUDShopWindow.h"

namespace soak {

namespace {

// Frames of a level before it is ended: long enough for the first wave to come on.
constexpr int kPlayFrames = 240;
// The seed each cycle resets the random numbers to, so every cycle plays the same sequence.
constexpr std::uint32_t kSeed = 5;
// Frames at the main menu before the sample: its fade and effects settle.
constexpr int kSettleFrames = 30;
// At most this many frames for a screen to come (a level load is one frame).
constexpr int kScreenLimit = 240;

// Counts every descendant of root, both running and pending children, using an explicit stack. The
// root itself is not counted: a root with two children, one of which has a pending child, gives 3,
// and a root with no children gives 0.
std::size_t CountTasks(const base::Task& root) {
  std::size_t count = 0;
  std::vector<const base::Task*> stack{&root};
  while (!stack.empty()) {
    const base::Task* task = stack.back();
    stack.pop_back();
    for (const std::list<base::Task*>* list : {&task->Children(), &task->PendingChildren()}) {
      for (const base::Task* child : *list) {
        ++count;
        stack.push_back(child);
      }
    }
  }
  return count;
}

// Counts distinct layers reachable from the roots. Null roots or children are skipped, and the set
// makes a layer reached twice, shared or listed as two roots, count once.
std::size_t CountLayers(const std::vector<const layer::Layer*>& roots) {
  std::set<const layer::Layer*> seen;
  std::vector<const layer::Layer*> stack(roots.begin(), roots.end());
  while (!stack.empty()) {
    const layer::Layer* layer = stack.back();
    stack.pop_back();
    if (!layer || !seen.insert(layer).second) continue;
    for (const layer::Layer* child : layer->GetChildren()) stack.push_back(child);
  }
  return seen.size();
}

// The unlock-message state counts as playing because those messages appear over a level that has
// already started.
bool Playing(const TDMap& map) { return map.state == TDMap::kPlaying || map.state == TDMap::kUnlockMessage; }

}  // namespace

// Only counts that differ are written, each followed by "; ", so two equal LiveCounts give an
// empty string.
std::string LiveCounts::Diff(const LiveCounts& later) const {
  std::ostringstream out;
  const auto put = [&](const char* name, std::size_t a, std::size_t b) {
    if (a != b) out << name << ' ' << a << " -> " << b << "; ";
  };
  put("textures", textures, later.textures);
  put("device objects", deviceObjects, later.deviceObjects);
  put("texture resources", textureResources, later.textureResources);
  put("fonts", fonts, later.fonts);
  put("sound resources", soundResources, later.soundResources);
  put("samples", samples, later.samples);
  put("voices", voices, later.voices);
  put("emitters", emitters, later.emitters);
  put("layers", layers, later.layers);
  put("windows", windows, later.windows);
  put("tasks", tasks, later.tasks);
  return out.str();
}

LiveCounts Count(Game& game) {
  LiveCounts c;
  auto* renderer = static_cast<render::RenderDX9*>(game.GetRender());
  c.textures = renderer->GetTextures().size();
  // Without a device the count is 0. The sound and particle counts below likewise stay 0 when
  // their system does not exist.
  c.deviceObjects = renderer->GetDevice() ? renderer->GetDevice()->LiveObjects() : 0;
  c.textureResources = resource::ResourceManager::Count<resource::ResourceTexture>();
  c.fonts = resource::ResourceManager::Count<render::BMFont>();
  c.soundResources = resource::ResourceManager::Count<resource::ResourceSound>();
  if (SoundSystem* sound = SoundSystem::Existing()) {
    c.samples = sound->GetAudio().LiveSamples();
    c.voices = sound->GetAudio().LiveVoices();
  }
  if (render::ParticleSystem* particles = render::ParticleSystem::Existing()) {
    c.emitters = particles->GetLibrary().LiveEmitters();
  }

  widget::FrameManager& frames = *game.GetFrameManager();
  std::vector<const layer::Layer*> roots;
  // The layer roots are each frame's layer plus the board's root layer, if a board exists.
  for (const widget::FrameManager::Entry& entry : frames.GetFrames()) roots.push_back(entry.frame->GetLayer());
  if (GameWindow* board = game.board()) roots.push_back(board->board().rootLayer);
  c.layers = CountLayers(roots);

  // Windows still waiting in the add queue or in the HUD's pending list count as well, so a window
  // on its way in is not missed. A modal dialog adds one.
  c.windows = frames.GetFrames().size() + frames.GetAddQueueSize();
  if (GameWindow* board = game.board()) {
    c.windows += board->hud()->activeWindows().size() + board->hud()->pendingWindows().size();
    if (board->board().modalDialog) ++c.windows;
  }
  // The game and the frame manager are each walked as a task root, with their own nodes excluded.
  c.tasks = CountTasks(game) + CountTasks(frames);
  return c;
}

std::size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return 0;  // the sanitizer's allocator keeps its own books
#else
  // In-use bytes are malloc's allocated arena bytes plus its separately mapped chunks.
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

Runner::Runner(Hand& hand) : mHand(hand) {
  // Samples never move once the runs start: the heap they are compared with stays put.
  mSamples.reserve(4096);
}

// Both accessors dereference without checks, so the game must have a map, and a board with a HUD,
// whenever they are called.
TDMap& Runner::map() { return *mHand.game().getMap(); }
HUD& Runner::hud() { return *mHand.game().board()->hud(); }

// mFrames totals every frame the runner has advanced; it is reported by Fail and stored in each
// Sample.
void Runner::Step(int frames) {
  for (int i = 0; i < frames; ++i) {
    mHand.Frame();
    ++mFrames;
  }
}

// done is checked before each step, so a condition already true costs no frame. After limit steps
// it is checked once more: with a limit of 10, at most 10 frames run and done is checked at most
// 11 times.
template <class Done>
bool Runner::StepUntil(Done done, int limit) {
  for (int i = 0; i < limit; ++i) {
    if (done()) return true;
    Step();
  }
  return done();
}

void Runner::Click(float x, float y) {
  // The pointer rests a frame before the press, as a hand does.
  mHand.Move(x, y);
  Step();
  mHand.Button(x, y, true);
  Step();
  mHand.Button(x, y, false);
  Step();
}

// cycles() counts finished samples, so the running cycle is cycles() + 1; a failure in Begin
// reports cycle 1. Returning false lets callers write `cond || Fail(...)`.
bool Runner::Fail(const std::string& what) {
  std::ostringstream out;
  out << "cycle " << cycles() + 1 << ", frame " << mFrames << ": " << what << " (state " << map().state << ")";
  error = out.str();
  return false;
}

// Looks only in the top window, and only if that window is an over-button window. It clicks the
// centre of the button's normal frame, shifted sideways by offsetX. A missing button returns false
// without touching error, so the caller chooses the message.
bool Runner::PressOver(const wchar_t* name) {
  auto* window = dynamic_cast<HUDOverButtonWindow*>(hud().topWindow());
  const HUDButtonOver* button = window ? window->findOverButton(name) : nullptr;
  if (!button) return false;
  const math::Rect& r = button->normalFrame().rect;
  Click(static_cast<float>(r.x) + static_cast<float>(r.width) / 2.0f + button->offsetX,
        static_cast<float>(r.y) + static_cast<float>(r.height) / 2.0f);
  return true;
}

bool Runner::CloseUnlockMessages() {
  // Handles at most 40 messages. For each one it waits up to 10 frames for the message to be the
  // top window, then clicks the centre of its ok button. If the state is still the unlock message
  // after 40, the check below fails.
  for (int i = 0; i < 40 && map().state == TDMap::kUnlockMessage; ++i) {
    if (!StepUntil([&] { return dynamic_cast<HUDUnlockMessage*>(hud().topWindow()) != nullptr; }, 10)) {
      return Fail("no unlock message");
    }
    const TDButtonFrame* ok = hud().topWindow()->findButton(L"ok");
    if (!ok) return Fail("an unlock message without ok");
    Click(static_cast<float>(ok->rect.x) + static_cast<float>(ok->rect.width) / 2.0f,
          static_cast<float>(ok->rect.y) + static_cast<float>(ok->rect.height) / 2.0f);
  }
  return map().state == TDMap::kPlaying || Fail("the level is not played after its unlock messages");
}

bool Runner::EndLevelBy(char key, bool won) {
  // These letters only end a level because Begin turned the developer keys on.
  mHand.Key(key);
  HUDLevelResultWindow* result = nullptr;
  // Waits up to 900 frames for a result window whose phase is done; result keeps the last top
  // window seen, which is checked for the expected outcome.
  const bool counted = StepUntil(
      [&] {
        result = dynamic_cast<HUDLevelResultWindow*>(hud().topWindow());
        return result && result->phase == HUDLevelResultWindow::kDone;
      },
      900);
  if (!counted) return Fail(std::string("no counted result after the key ") + key);
  if (result->won() != won) return Fail(std::string("the key ") + key + " gave the other result");
  return true;
}

bool Runner::PressResult(const wchar_t* name) {
  // Clicks the centre of the named button in the top window; no top window counts as no button.
  const TDButtonFrame* button = hud().topWindow() ? hud().topWindow()->findButton(name) : nullptr;
  if (!button) return Fail("the result has no such button");
  Click(static_cast<float>(button->rect.x) + static_cast<float>(button->rect.width) / 2.0f,
        static_cast<float>(button->rect.y) + static_cast<float>(button->rect.height) / 2.0f);
  return true;
}

bool Runner::Begin() {
  // Clicks at a fixed point up to eight times while the splash shows, three frames per click.
  for (int i = 0; i < 8 && map().state == TDMap::kSplash; ++i) Click(512.0f, 384.0f);
  const auto menu = [&] {
    return map().state == TDMap::kMainMenu && dynamic_cast<HUDMainMenu*>(hud().topWindow()) != nullptr;
  };
  if (!StepUntil(menu, kScreenLimit)) return Fail("no main menu after the logos");
  // A named player (the lone default one is asked for a name first) without the tutorial.
  map().profile().createProfile(L"Soak");
  map().profile().setTutorialAvailable(false);
  // The options' cheat switch: the developer keys end the levels.
  map().developerKeys = true;
  return true;
}

bool Runner::ToLevel() {
  if (!PressOver(L"play")) return Fail("no play button");
  if (!StepUntil(
          [&] {
            return map().state == TDMap::kEpisodeSelect &&
                   dynamic_cast<HUDEpisodeSelect*>(hud().topWindow()) != nullptr;
          },
          kScreenLimit)) {
    return Fail("no episode plates");
  }
  Click(392.0f, 354.0f);  // the first episode
  if (!StepUntil(
          [&] {
            return map().state == TDMap::kLevelSelect && dynamic_cast<HUDLevelSelect*>(hud().topWindow()) != nullptr;
          },
          kScreenLimit)) {
    return Fail("no level plates");
  }
  Click(77.0f + 55.0f, 243.0f);  // the first level's plate
  if (!StepUntil([&] { return Playing(map()); }, kScreenLimit)) return Fail("the first level did not start");
  // Also fails if a level other than index 0 started.
  return map().levelIndex == 0 || Fail("another level started");
}

bool Runner::Cycle() {
  // Every cycle plays the same game: the heap's high-water marks (the most units or bullets
  // at once) are the first cycle's, not the luckiest so far.
  math::SetRandomSeed(kSeed);
  if (!ToLevel() || !CloseUnlockMessages()) return false;
  Step(kPlayFrames);
  // Lost, restarted from its result, won.
  if (!EndLevelBy('l', false) || !PressResult(L"restart")) return false;
  // After restart, the same level must be playing again within the screen limit.
  if (!StepUntil([&] { return Playing(map()); }, kScreenLimit)) return Fail("no restart");
  if (!CloseUnlockMessages()) return false;
  Step(kPlayFrames);
  if (!EndLevelBy('w', true) || !PressResult(L"done")) return false;

  // The shop after the result; its way on starts the next level.
  HUDShopWindow* shop = nullptr;
  if (!StepUntil(
          [&] {
            shop = dynamic_cast<HUDShopWindow*>(hud().topWindow());
            return shop != nullptr && map().state == TDMap::kShop;
          },
          kScreenLimit)) {
    return Fail("no shop");
  }
  // The shop's first button is taken as its way on and clicked at its centre. The next level must
  // then start with index 1.
  if (shop->buttons().empty()) return Fail("a shop without buttons");
  const math::Rect& on = shop->buttons()[0]->rect;
  Click(static_cast<float>(on.x) + static_cast<float>(on.width) / 2.0f,
        static_cast<float>(on.y) + static_cast<float>(on.height) / 2.0f);
  if (!StepUntil([&] { return Playing(map()) && map().levelIndex == 1; }, kScreenLimit)) {
    return Fail("the next level did not start");
  }
  if (!CloseUnlockMessages()) return false;
  Step(kPlayFrames);

  // The in-game menu, and from it the main menu.
  const TDButtonFrame* pause = hud().findButton(L"options_btn");
  if (!pause) return Fail("no pause button");
  Click(static_cast<float>(pause->rect.x) + static_cast<float>(pause->rect.width) / 2.0f,
        static_cast<float>(pause->rect.y) + static_cast<float>(pause->rect.height) / 2.0f);
  if (!StepUntil(
          [&] {
            return map().state == TDMap::kIngameMenu && dynamic_cast<HUDIngameMenu*>(hud().topWindow()) != nullptr;
          },
          kScreenLimit)) {
    return Fail("no in-game menu");
  }
  if (!PressOver(L"mmenu")) return Fail("no main-menu button");
  if (!StepUntil(
          [&] { return map().state == TDMap::kMainMenu && dynamic_cast<HUDMainMenu*>(hud().topWindow()) != nullptr; },
          kScreenLimit)) {
    return Fail("no main menu");
  }
  // Runs the settle frames before the hand is settled, so whatever those frames add is emptied
  // before the counts.
  Step(kSettleFrames);

  mHand.Settle();
  Sample sample;
  sample.frame = mFrames;
  sample.counts = Count(mHand.game());
  // The heap is read after Count, so the walk's own temporary vectors and set are already freed.
  sample.heap = HeapInUse();
  // The vector was reserved in the constructor, so this push does not reallocate until 4096
  // samples.
  mSamples.push_back(sample);
  return true;
}

}  // namespace soak
