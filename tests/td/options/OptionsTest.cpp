// The options dialog and its widget kit, headless, in a small world of its own whose layered
// image has known places (so every knob position and value below is exact).

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Core/Base/SingletoneRegistry.h"
#include "Core/File/Profiles.h"
#include "Core/Particles/ParticleEmitter.h"
#include "Core/Particles/ParticleSystem.h"
#include "Core/Animation/AnimData.h"
#include "Core/Sound/SoundSystem.h"
#include "Platform/Audio/Audio.h"
#include "Framework/Layer/ImageLayer.h"
#include "Framework/Widget/DialogEffectsManager.h"
#include "Framework/Widget/FrameManager.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/data/TDProfile.h"
#include "Src/td/options/OptionsDialog.h"
#include "Src/td/options/OptionsOpener.h"
#include "Src/td/options/SliderLayer.h"
#include "Src/td/options/TamselButton.h"
#include "Src/td/options/TamselSlider.h"
#include "Src/td/options/TamselSwitchButton.h"
#include "tests/support/AnimFiles.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/RecordingRender.h"
#include "tests/td/hud/ScreenFixture.h"

namespace {

// One picture of the layered image that WriteOptions writes: its name inside the folder, and its
// top-left corner and size in design pixels.
struct Entry {
  const char* name;
  int x, y, w, h;
  bool hollow = false;  // only a rim is opaque (a frame drawn over a bar)
};

// Bars 430 wide with 28-wide knobs: the knob travels 400 pixels, from x 214 to 614.
constexpr float kMinKnob = 214.0f, kMaxKnob = 614.0f, kRowY[2] = {240.0f, 300.0f};

// The complete table: fixed pictures for the panel, title, captions and buttons, then the same set
// for each of the two slider rows. Tests copy it and drop or reshape one entry to test a broken or
// cramped layout.
std::vector<Entry> OptionsEntries() {
  std::vector<Entry> e = {
      {"title", 100, 100, 600, 500},
      {"main_options/options_title", 100, 100, 600, 80},
      {"main_options/sounds_and_music", 120, 180, 400, 30},
      {"main_options/game_type", 120, 390, 400, 24},
      {"main_options/window_type", 120, 450, 400, 24},
      {"buttons/menu/menu_in", 640, 110, 40, 40},
      {"buttons/menu/menu_ac", 640, 110, 40, 40},
      {"buttons/menu/menu_sh", 640, 110, 2, 2},
      {"buttons/close/ok_in", 350, 540, 100, 50},
      {"buttons/close/ok_ac", 350, 540, 100, 50},
      {"buttons/close/close_caption", 350, 540, 100, 50},
      {"buttons/cheat/cheat_in", 350, 420, 100, 28},
      {"buttons/cheat/cheat_ac", 350, 420, 100, 28},
      {"main_options/window/window_nonselected", 150, 480, 200, 50},
      {"main_options/window/window_ac", 150, 480, 200, 50},
      {"main_options/window/window_in", 150, 480, 200, 50},
      {"main_options/window/window_sh", 150, 480, 204, 54},
      {"main_options/fullscreen/fullscreen_nonselected", 450, 480, 200, 50},
      {"main_options/fullscreen/fullscreen_ac", 450, 480, 200, 50},
      {"main_options/fullscreen/main_menu_in", 450, 480, 200, 50},
      {"main_options/fullscreen/main_menu_sh", 450, 480, 204, 54},
  };
  // Row 0 is music at kRowY[0] (240) and row 1 is sound at kRowY[1] (300). The tests press music
  // controls at kRowY[0], so this order must match.
  const char* rows[2] = {"music", "sound"};
  for (int i = 0; i < 2; ++i) {
    const std::string row = rows[i];
    const int y = static_cast<int>(kRowY[i]);
    const std::string g = "main_options/" + row + "/" + row;
    // Entry stores a bare const char*, so the built strings must outlive the returned vector.
    // Pointers into std::set elements stay valid across later inserts. A repeated call gets the
    // same element back for a name it already holds.
    static std::set<std::string> names;  // keeps the built names alive for the table
    auto name = [&](const std::string& n) { return names.insert(n).first->c_str(); };
    // Per row: the back spans x 190..640 and the bar x 200..630, both centred on the row. The
    // frame is 4 pixels wider on each side and hollow. The knob is 28 wide, starts at the bar's
    // left edge and is 44 tall.
    e.push_back({name(g + "_back"), 190, y - 22, 450, 44});
    e.push_back({name(g + "_bar"), 200, y - 10, 430, 20});
    e.push_back({name(g + "_frame"), 196, y - 14, 438, 28, true});
    e.push_back({name(g + "_begunok"), 200, y - 22, 28, 44});
    // The minus buttons sit at x 140..180 and the plus buttons at x 650..690, each 40 x 40 and
    // centred on the row. The in and ac pictures share one place.
    e.push_back({name("buttons/" + row + "_dec/b_in"), 140, y - 20, 40, 40});
    e.push_back({name("buttons/" + row + "_dec/b_ac"), 140, y - 20, 40, 40});
    e.push_back({name("buttons/" + row + "_inc/b_in"), 650, y - 20, 40, 40});
    e.push_back({name("buttons/" + row + "_inc/b_ac"), 650, y - 20, 40, 40});
  }
  return e;
}

// A screen mode that records its switches; a refusing one stays as it is.
struct FakeScreen : TDScreenMode {
  bool isFullscreen() const override { return fullscreen; }
  // Every request is counted, refused ones too; the refused-switch test expects the count to rise
  // to 2 while the mode stays.
  void switchScreenMode() override {
    ++switches;
    if (!refuse) fullscreen = !fullscreen;
  }
  bool fullscreen = false;
  bool refuse = false;
  int switches = 0;
};

class OptionsTest : public test::ScreenTest {
 protected:
  // The pictures are written after the base fixture and the render start. Both volumes start at
  // 1.0 so each test begins from a known value; tests that want others set them before Open.
  void SetUp() override {
    ScreenTest::SetUp();
    ASSERT_EQ(render.Init(), QS_OK);
    WriteOptions(OptionsEntries());
    TDPorts ports;
    ports.sounds = &sounds;
    map = std::make_unique<TDMap>(ports);
    map->profile().setMusicVolume(1.0f);
    map->profile().setSoundVolume(1.0f);
  }
  void TearDown() override {
    // The dialogs go, and with them their effects' hold on the animations, before the
    // resource manager does.
    manager.RemoveAllFrames(true, true);
    // The update after the removal lets it take effect while map and the base fixture still exist;
    // the ok test likewise sees the frames empty only after an update.
    manager.Update(0.0f);
    // The map goes before the base fixture's teardown.
    map.reset();
    ScreenTest::TearDown();
  }

  // Solid pictures of the entries' sizes (hollow ones with a 2-pixel rim) and the index.
  void WriteOptions(const std::vector<Entry>& entries) {
    // Each layer records the entry's place and its order in the table, for the folder index that
    // PutFolder writes.
    std::vector<test::ScreenLayer> layers;
    int index = 0;
    for (const Entry& e : entries) {
      layers.push_back({e.name, e.x, e.y, e.w, e.h, index++});
      // Each pixel starts as the same opaque colour (alpha byte FF).
      std::vector<std::uint32_t> pixels(static_cast<std::size_t>(e.w) * e.h, 0xFF8090A0u);
      // Hollow entries get their inside cleared to fully transparent, leaving a 2-pixel rim. For
      // the 438 x 28 frame that clears x 2..435 and y 2..25.
      if (e.hollow) {
        for (int y = 2; y < e.h - 2; ++y) {
          for (int x = 2; x < e.w - 2; ++x) pixels[static_cast<std::size_t>(y) * e.w + x] = 0;
        }
      }
      // The entry name may hold slashes, so pictures land in subfolders under td/options.
      Put(std::string("td/options/") + e.name + ".png",
          test::PngFile(pixels, static_cast<std::uint32_t>(e.w), static_cast<std::uint32_t>(e.h)));
    }
    // The index is rewritten on every call, so only the entries passed this time are listed.
    PutFolder("td/options", layers);
  }

  // The context carries no fonts. AMissingEntryShowsNothing opens through this overload rather
  // than through the board.
  OptionsDialog::Context Context() {
    OptionsDialog::Context context;
    context.map = map.get();
    context.screen = &screen;
    context.render = &render;
    return context;
  }
  // Opened and shown (no effect is assigned, so it shows at once).
  // Opened as the game opens it, from the board.
  OptionsDialog* Open() {
    OptionsDialog* dialog = showOptionsDialog(map.get(), board, &screen, &render, &manager);
    EXPECT_NE(dialog, nullptr);
    // The first update shows it; an effect it started joins the manager's tasks at the next.
    EXPECT_EQ(manager.Update(0.0f), QS_OK);
    EXPECT_EQ(manager.Update(0.0f), QS_OK);
    return dialog;
  }
  // Only pointers are compared and nothing is dereferenced. A test can therefore ask after the
  // dialog was removed.
  bool Shown(const OptionsDialog* dialog) const {
    for (const auto& entry : manager.GetFrames()) {
      if (entry.frame == dialog) return true;
    }
    return false;
  }

  // The move comes first so hover is set as with a real mouse. Down and up come at the same point
  // with button 1.
  void Click(float x, float y) {
    manager.OnMouseMove({x, y});
    manager.OnMouseDown({x, y}, 1);
    manager.OnMouseUp({x, y}, 1);
  }
  // The centre of a control: its layer sits on it.
  template <class Control>
  void Click(const Control* control) {
    ASSERT_NE(control, nullptr);
    Click(control->GetPosition().x, control->GetPosition().y);
  }
  // The knob's x in design pixels, comparable with kMinKnob and kMaxKnob.
  static float KnobX(const TamselSlider* slider) { return slider->GetPosition().x + slider->GetKnobX(); }
  // Reloading the profiles replaces the in-memory profile with the file's contents. The result
  // shows what was saved, not only what was set.
  float SavedMusic() {
    file::Profiles::Instance()->Load();  // what the file holds
    return map->profile().getMusicVolume();
  }

  test::RecordingRender render;
  widget::FrameManager manager;
  FakeScreen screen;
  std::unique_ptr<TDMap> map;
  // Audio stays in offline output for the fixture's whole life.
  SoundSystem::ScopedOutputMode offline{audio::OutputMode::Offline};
};

TEST_F(OptionsTest, OpensWithTheProfilesVolumesAndTheScreenMode) {
  map->profile().setMusicVolume(0.25f);
  map->profile().setSoundVolume(0.75f);
  screen.fullscreen = true;
  OptionsDialog* dialog = Open();
  ASSERT_TRUE(Shown(dialog));
  EXPECT_EQ(dialog->GetName(), "Options");
  EXPECT_FALSE(dialog->IsDisabled());
  EXPECT_FLOAT_EQ(SoundSystem::Instance()->GetMusicVolume(), 0.25f);
  EXPECT_FLOAT_EQ(SoundSystem::Instance()->GetSoundVolume(), 0.75f);
  EXPECT_FLOAT_EQ(dialog->GetMusicSlider()->GetValue(), 0.25f);
  // 0.25 of the 400-pixel travel: 214 + 100 = 314. Sound at 0.75 gives 214 + 300.
  EXPECT_FLOAT_EQ(KnobX(dialog->GetMusicSlider()), kMinKnob + 100.0f);
  EXPECT_FLOAT_EQ(KnobX(dialog->GetSoundSlider()), kMinKnob + 300.0f);
  // The filled bar ends under the knob.
  EXPECT_FLOAT_EQ(dialog->GetMusicSlider()->GetBar()->GetSourceRect().width, 114.0f);
  // The switches follow the fake screen, which this test sets to fullscreen.
  EXPECT_TRUE(dialog->GetFullscreenSwitch()->IsOn());
  EXPECT_FALSE(dialog->GetWindowSwitch()->IsOn());
  // Nothing was heard or saved while opening.
  EXPECT_TRUE(sounds.played.empty());
  EXPECT_FLOAT_EQ(SavedMusic(), 0.25f);
}

TEST_F(OptionsTest, StepButtonsClampAndSaveEveryPress) {
  OptionsDialog* dialog = Open();
  // Plus at 1.0 sends 1.0 again and saves it (the file held 0.5 meanwhile).
  map->profile().setMusicVolume(0.5f);
  // Plus is pressed while the volume is already at the top of its range.
  Click(dialog->GetMusicPlus());
  EXPECT_FLOAT_EQ(SoundSystem::Instance()->GetMusicVolume(), 1.0f);
  EXPECT_FLOAT_EQ(SavedMusic(), 1.0f);

  // Each press steps by 0.25 and the result is clamped at 0.
  const float expected[] = {0.75f, 0.5f, 0.25f, 0.0f, 0.0f};  // the fifth press stays at 0
  for (float volume : expected) {
    Click(dialog->GetSoundMinus());
    EXPECT_FLOAT_EQ(SoundSystem::Instance()->GetSoundVolume(), volume);
    EXPECT_FLOAT_EQ(map->profile().getSoundVolume(), volume);
    EXPECT_FLOAT_EQ(dialog->GetSoundSlider()->GetValue(), volume);
    // The knob follows the value: for example, 0.25 puts it at 214 + 100.
    EXPECT_FLOAT_EQ(KnobX(dialog->GetSoundSlider()), kMinKnob + 400.0f * volume);
  }
  Click(dialog->GetSoundPlus());
  EXPECT_FLOAT_EQ(SoundSystem::Instance()->GetSoundVolume(), 0.25f);
  // Every press plays the sound, clamped ones too: one plus, five minus and one plus make 7.
  EXPECT_EQ(Played("simple"), 7);
  EXPECT_FLOAT_EQ(SoundSystem::Instance()->GetMusicVolume(), 1.0f);  // the other row untouched
}

TEST_F(OptionsTest, ABarPressGlidesTheKnobAndSetsTheVolumeOnlyAtTheEnd) {
  map->profile().setMusicVolume(0.25f);
  OptionsDialog* dialog = Open();
  TamselSlider* slider = dialog->GetMusicSlider();
  const float start = KnobX(slider);
  ASSERT_FLOAT_EQ(start, kMinKnob + 100.0f);
  // The knob is at 314, so the press at 414 lies on the bar 100 pixels to its right.
  Click(start + 100.0f, kRowY[0]);  // on the bar, 100 px right of the knob: 0.5 s at 200 px/s
  ASSERT_TRUE(slider->IsAnimating());
  ASSERT_EQ(manager.Update(0.25f), QS_OK);
  EXPECT_NEAR(KnobX(slider), start + 50.0f, 1e-3f);  // eased: half way at half time
  EXPECT_FLOAT_EQ(SoundSystem::Instance()->GetMusicVolume(), 0.25f);
  EXPECT_FLOAT_EQ(SavedMusic(), 0.25f);
  ASSERT_EQ(manager.Update(0.25f), QS_OK);
  // After 0.5 s in all, the glide is over and only now are the volume and the file set.
  EXPECT_FALSE(slider->IsAnimating());
  EXPECT_FLOAT_EQ(KnobX(slider), start + 100.0f);
  EXPECT_FLOAT_EQ(SoundSystem::Instance()->GetMusicVolume(), 0.5f);
  EXPECT_FLOAT_EQ(SavedMusic(), 0.5f);

  // A press on the bar where the knob already stands (the bar's start, left of the knob at
  // the minimum) has nothing to glide: it ends at once.
  for (int i = 0; i < 2; ++i) Click(dialog->GetMusicMinus());
  ASSERT_FLOAT_EQ(KnobX(slider), kMinKnob);
  // Down and up are sent without an update between them, to check that no glide starts.
  manager.OnMouseDown({201.0f, kRowY[0]}, 1);
  EXPECT_FALSE(slider->IsAnimating());
  manager.OnMouseUp({201.0f, kRowY[0]}, 1);
  ASSERT_EQ(manager.Update(0.1f), QS_OK);
  EXPECT_FLOAT_EQ(KnobX(slider), kMinKnob);
  EXPECT_FLOAT_EQ(SoundSystem::Instance()->GetMusicVolume(), 0.0f);
}

TEST_F(OptionsTest, DraggingTheKnobKeepsItsGripAndStopsAtTheEnd) {
  map->profile().setMusicVolume(0.5f);
  OptionsDialog* dialog = Open();
  TamselSlider* slider = dialog->GetMusicSlider();
  const float knob = KnobX(slider);
  manager.OnMouseMove({knob + 5.0f, kRowY[0]});
  // The knob is gripped 5 pixels right of its x. The drag to knob + 105 then moves it by 100,
  // keeping that offset.
  manager.OnMouseDown({knob + 5.0f, kRowY[0]}, 1);  // 5 px right of the holder's x
  EXPECT_FALSE(slider->IsAnimating());
  manager.OnMouseDrag({knob + 105.0f, kRowY[0]});
  EXPECT_FLOAT_EQ(KnobX(slider), knob + 100.0f);
  EXPECT_FLOAT_EQ(SoundSystem::Instance()->GetMusicVolume(), 0.5f);  // not while dragging
  ASSERT_EQ(manager.Update(0.1f), QS_OK);
  EXPECT_FLOAT_EQ(slider->GetKnobHolder()->GetScale().x, 0.95f);  // pressed in
  // Once gripped, the drag follows x even far off the row. The knob stops at kMaxKnob.
  manager.OnMouseDrag({2000.0f, kRowY[0] + 80.0f});
  EXPECT_FLOAT_EQ(KnobX(slider), kMaxKnob);
  manager.OnMouseUp({2000.0f, kRowY[0] + 80.0f}, 1);
  EXPECT_FALSE(slider->IsDragging());
  // The volume is set on release from where the knob stopped: at the far end, 1.0.
  EXPECT_FLOAT_EQ(SoundSystem::Instance()->GetMusicVolume(), 1.0f);
  EXPECT_FLOAT_EQ(SavedMusic(), 1.0f);
  // And back past the start.
  manager.OnMouseDown({kMaxKnob + 2.0f, kRowY[0]}, 1);
  manager.OnMouseDrag({-500.0f, kRowY[0]});
  manager.OnMouseUp({-500.0f, kRowY[0]}, 1);
  EXPECT_FLOAT_EQ(KnobX(slider), kMinKnob);
  EXPECT_FLOAT_EQ(SoundSystem::Instance()->GetMusicVolume(), 0.0f);
  // After release the pressed-in scale eases back to 1.0 within 0.2 s.
  ASSERT_EQ(manager.Update(0.2f), QS_OK);
  EXPECT_FLOAT_EQ(slider->GetKnobHolder()->GetScale().x, 1.0f);
}

TEST_F(OptionsTest, SwitchesFollowTheWindowAndTheSelectedOneTakesNoClicks) {
  OptionsDialog* dialog = Open();  // windowed
  ASSERT_TRUE(dialog->GetWindowSwitch()->IsOn());
  // A press on the switch already on requests no switch and plays nothing.
  Click(dialog->GetWindowSwitch());
  EXPECT_EQ(screen.switches, 0);
  EXPECT_EQ(Played("simple"), 0);

  Click(dialog->GetFullscreenSwitch());
  EXPECT_EQ(screen.switches, 1);
  EXPECT_TRUE(dialog->GetFullscreenSwitch()->IsOn());
  EXPECT_FALSE(dialog->GetWindowSwitch()->IsOn());
  Click(dialog->GetFullscreenSwitch());  // now the selected one
  EXPECT_EQ(screen.switches, 1);

  // A refused switch leaves both as they were.
  screen.refuse = true;
  Click(dialog->GetWindowSwitch());
  EXPECT_EQ(screen.switches, 2);
  EXPECT_TRUE(dialog->GetFullscreenSwitch()->IsOn());
  EXPECT_FALSE(dialog->GetWindowSwitch()->IsOn());
  // The sound plays for each real request, including the refused one: the fullscreen press and the
  // refused window press make 2.
  EXPECT_EQ(Played("simple"), 2);

  // The selected picture fades in over 0.2 s, the other out.
  screen.refuse = false;
  ASSERT_EQ(manager.Update(1.0f), QS_OK);
  // A second is well past the 0.2 s fade, so the selected picture is fully on.
  EXPECT_EQ(dialog->GetFullscreenSwitch()->GetOnValue(), 1.0f);
  Click(dialog->GetWindowSwitch());
  ASSERT_EQ(manager.Update(0.1f), QS_OK);
  // After 0.1 s of the 0.2 s fade, each switch stands half way.
  EXPECT_NEAR(dialog->GetWindowSwitch()->GetOnValue(), 0.5f, 1e-5f);
  EXPECT_NEAR(dialog->GetFullscreenSwitch()->GetOnValue(), 0.5f, 1e-5f);
}

TEST_F(OptionsTest, CheatSetsTheDeveloperKeysAndOkCloses) {
  OptionsDialog* dialog = Open();
  ASSERT_FALSE(map->developerKeys);
  Click(dialog->GetCheatButton());
  EXPECT_TRUE(map->developerKeys);
  ASSERT_EQ(manager.Update(0.1f), QS_OK);
  ASSERT_TRUE(Shown(dialog));
  // Every button carries a z scale of 0 once updated and is still hit.
  EXPECT_EQ(dialog->GetOkButton()->GetScale().z, 0.0f);
  Click(dialog->GetOkButton());
  // Ok starts the close by disabling the dialog; the update after it removes the frame.
  EXPECT_TRUE(dialog->IsDisabled());
  ASSERT_EQ(manager.Update(0.0f), QS_OK);
  EXPECT_TRUE(manager.GetFrames().empty());
}

TEST_F(OptionsTest, ButtonsFadeOnHoverAndSquashWhenPressed) {
  OptionsDialog* dialog = Open();
  TamselButton* button = dialog->GetMenuButton();
  manager.OnMouseMove({button->GetPosition().x, button->GetPosition().y});
  ASSERT_EQ(manager.Update(0.1f), QS_OK);
  // Hover grows by 0.3 in 0.1 s. The hover picture (part 1) takes that alpha while the normal one
  // (part 0) stays fully shown.
  EXPECT_NEAR(button->GetHoverValue(), 0.3f, 1e-5f);
  EXPECT_NEAR(button->GetPart(1)->GetAlpha(), 0.3f, 1e-5f);
  EXPECT_FLOAT_EQ(button->GetPart(0)->GetAlpha(), 1.0f);
  EXPECT_FALSE(button->GetPart(0)->IsHitEnabled());  // the shown picture takes the hits
  EXPECT_TRUE(button->GetPart(1)->IsHitEnabled());
  // Another 0.25 s would bring hover to 1.05, so it ends at 1.0.
  ASSERT_EQ(manager.Update(0.25f), QS_OK);  // hover 1.0: the normal picture is gone
  EXPECT_NEAR(button->GetPart(0)->GetAlpha(), 0.0f, 1e-5f);
  manager.OnMouseDown({button->GetPosition().x, button->GetPosition().y}, 1);
  ASSERT_EQ(manager.Update(0.1f), QS_OK);  // press 0.5: s = 1 - 0.5 * 0.05
  EXPECT_NEAR(button->GetScale().x, 0.975f, 1e-5f);
  EXPECT_EQ(button->GetScale().z, 0.0f);
  // After a second 0.1 s the press reaches 1.0: s = 1 - 0.05 = 0.95.
  ASSERT_EQ(manager.Update(0.1f), QS_OK);
  EXPECT_NEAR(button->GetScale().y, 0.95f, 1e-5f);
}

// A mono 16-bit wave at 44100 Hz holding one value.
std::string ConstantWave(std::int16_t value, std::uint32_t frames) {
  // Both helpers write little-endian bytes, as the wave header needs.
  auto u32 = [](std::string& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFFu));
  };
  auto u16 = [](std::string& b, std::uint16_t v) {
    b.push_back(static_cast<char>(v & 0xFFu));
    b.push_back(static_cast<char>(v >> 8));
  };
  std::string b = "RIFF";
  // The RIFF size counts everything after this field: 36 header bytes plus 2 bytes per frame.
  u32(b, 36 + frames * 2);
  b += "WAVEfmt ";
  // The fmt chunk is 16 bytes: PCM format 1, one channel, 44100 frames per second, 88200 bytes per
  // second, 2-byte blocks, 16 bits.
  u32(b, 16);
  u16(b, 1);
  u16(b, 1);
  u32(b, 44100);
  u32(b, 44100 * 2);
  u16(b, 2);
  u16(b, 16);
  b += "data";
  u32(b, frames * 2);
  // The cast keeps the bit pattern, so negative values are written in two's complement.
  for (std::uint32_t i = 0; i < frames; ++i) u16(b, static_cast<std::uint16_t>(value));
  return b;
}

TEST_F(OptionsTest, TheMusicInTheMixFollowsTheSlider) {
  // One second at 16384, half of the 16-bit full scale, so full volume plays 0.5.
  Put("music/a.wav", ConstantWave(16384, 44100));
  SoundSystem& sound = *SoundSystem::Instance();
  sound.PlayMusic("music/a.wav");
  auto level = [&] {
    std::vector<float> out(2, -1.0f);
    // One frame is rendered and its first sample read.
    sound.GetAudio().Render(out.data(), 1);
    return out[0];
  };
  OptionsDialog* dialog = Open();
  // Opening sets the profile's music volume of 1.0, so the level is 0.5 x 1.0.
  EXPECT_FLOAT_EQ(level(), 0.5f);
  Click(dialog->GetMusicMinus());
  Click(dialog->GetMusicMinus());
  // Two minus presses take the volume to 0.5: 0.5 x 0.5 = 0.25.
  EXPECT_FLOAT_EQ(level(), 0.25f);
  TamselSlider* slider = dialog->GetMusicSlider();
  const float knob = KnobX(slider);
  manager.OnMouseDown({knob, kRowY[0]}, 1);
  manager.OnMouseDrag({knob + 100.0f, kRowY[0]});
  EXPECT_FLOAT_EQ(level(), 0.25f);  // not while dragging
  manager.OnMouseUp({knob + 100.0f, kRowY[0]}, 1);
  // The 100-pixel drag adds 100 / 400 = 0.25 to the volume, making 0.75, and 0.5 x 0.75 = 0.375.
  EXPECT_FLOAT_EQ(level(), 0.375f);
  EXPECT_FLOAT_EQ(SavedMusic(), 0.75f);
}

TEST_F(OptionsTest, NothingOpensWithoutALevelOrAFrameManager) {
  // A missing map or a missing frame manager returns null, and neither call leaves a frame behind.
  EXPECT_EQ(showOptionsDialog(nullptr, board, &screen, &render, &manager), nullptr);
  EXPECT_EQ(showOptionsDialog(map.get(), board, &screen, &render, nullptr), nullptr);
  ASSERT_EQ(manager.Update(0.0f), QS_OK);
  EXPECT_TRUE(manager.GetFrames().empty());
}

TEST_F(OptionsTest, AMissingEntryShowsNothing) {
  const char* missing[] = {"title",
                           "main_options/game_type",
                           "buttons/cheat/cheat_ac",
                           "buttons/close/close_caption",
                           "main_options/sound/sound_frame",
                           "main_options/music/music_back",
                           "buttons/sound_inc/b_in",
                           "main_options/window/window_in",
                           "main_options/fullscreen/main_menu_sh"};
  // Each case rewrites the folder from the full table minus only its own entry, so cases do not
  // add up.
  for (const char* name : missing) {
    SCOPED_TRACE(name);
    std::vector<Entry> entries;
    for (const Entry& e : OptionsEntries()) {
      if (std::string(e.name) != name) entries.push_back(e);
    }
    WriteOptions(entries);
    // Opening fails as a whole: no dialog is returned and no frame is added.
    EXPECT_EQ(showOptionsDialog(Context(), manager), nullptr);
    ASSERT_EQ(manager.Update(0.0f), QS_OK);
    EXPECT_TRUE(manager.GetFrames().empty());
    EXPECT_TRUE(Logged("cannot be built"));
  }
}

TEST_F(OptionsTest, AKnobWithoutRoomKeepsTheValue) {
  std::vector<Entry> entries = OptionsEntries();
  for (Entry& e : entries) {
    // A bar exactly as wide as the knob leaves it no travel, so the smallest and largest knob x
    // are equal.
    if (std::string(e.name) == "main_options/music/music_bar") e.w = 28;  // as wide as the knob
  }
  WriteOptions(entries);
  map->profile().setMusicVolume(0.5f);
  OptionsDialog* dialog = Open();
  TamselSlider* slider = dialog->GetMusicSlider();
  EXPECT_EQ(slider->GetMinKnobX(), slider->GetMaxKnobX());
  EXPECT_FLOAT_EQ(slider->GetValue(), 0.5f);
  const float knob = KnobX(slider);
  manager.OnMouseDown({knob, kRowY[0]}, 1);
  manager.OnMouseDrag({knob + 200.0f, kRowY[0]});
  manager.OnMouseUp({knob + 200.0f, kRowY[0]}, 1);
  // The drag and the update leave both the knob and the value where they were.
  ASSERT_EQ(manager.Update(0.5f), QS_OK);
  EXPECT_FLOAT_EQ(KnobX(slider), knob);
  EXPECT_FLOAT_EQ(slider->GetValue(), 0.5f);
  EXPECT_FLOAT_EQ(SoundSystem::Instance()->GetMusicVolume(), 0.5f);
  // The step buttons still set it.
  Click(dialog->GetMusicMinus());
  EXPECT_FLOAT_EQ(SoundSystem::Instance()->GetMusicVolume(), 0.25f);
}

TEST_F(OptionsTest, TheSparkleRunsWhileASliderIsHoveredAndOnlyWithItsEffect) {
  OptionsDialog* plain = Open();
  // No particle template has been loaded yet, so the slider has no sparkle.
  EXPECT_EQ(plain->GetMusicSlider()->GetSparkle(), nullptr);  // no particle file yet
  manager.RemoveAllFrames(true, true);

  // The effect files are copied from the content folder into the test's folder so the particle
  // system can load them from there.
  std::filesystem::copy(std::filesystem::path(TD_CONTENT_DIR) / "td/fx", dir / "td/fx",
                        std::filesystem::copy_options::recursive);
  render::ParticleSystem* particles = render::ParticleSystem::Instance();
  particles->SetBaseFolder("td/fx/");
  particles->Load("fx2.ptc", nullptr);
  // The sparkle needs its template, which fx2.ptc must supply.
  ASSERT_EQ(particles->GetTemplates().count(TamselSlider::kSparkle), 1u);
  OptionsDialog* dialog = Open();
  TamselSlider* slider = dialog->GetMusicSlider();
  render::ParticleEmitter* sparkle = slider->GetSparkle();
  ASSERT_NE(sparkle, nullptr);
  ASSERT_EQ(manager.Update(0.1f), QS_OK);
  EXPECT_NE(sparkle->GetState(), render::ParticleEmitter::StatePlaying);
  // The mouse is on the music bar, 40 pixels left of the knob.
  manager.OnMouseMove({KnobX(slider) - 40.0f, kRowY[0]});
  ASSERT_EQ(manager.Update(0.1f), QS_OK);
  EXPECT_EQ(sparkle->GetState(), render::ParticleEmitter::StatePlaying);
  // Compared with GetKnobX alone, so the sparkle's position is taken relative to the slider.
  EXPECT_EQ(sparkle->GetPosition().x, slider->GetKnobX());  // it follows the knob
  manager.OnMouseMove({10.0f, 10.0f});
  ASSERT_EQ(manager.Update(0.1f), QS_OK);
  // Once the mouse leaves, the emitter is finishing rather than stopped outright.
  EXPECT_EQ(sparkle->GetState(), render::ParticleEmitter::StateFinishing);
}

// The show and hide effect: no input while either runs; one that cannot be made is skipped.
class OptionsEffectTest : public OptionsTest {
 protected:
  void ReadEffects(const std::string& show) {
    // Each effect is one object whose x scale goes linearly between two values over its time.
    auto object = [](float duration, float from, float to) {
      test::AnimFileObject o = test::IdentityObject();
      o.channels[animation::ChannelScaleX] = test::LinearEnvelope({{0, from}, {duration, to}});
      return o;
    };
    auto str = [](const std::vector<std::uint8_t>& b) { return std::string(b.begin(), b.end()); };
    // The show effect scales x from 0.8 to 1.0 over 0.25 s; the hide effect goes from 1.0 to 0.8
    // over 0.2 s.
    Put("fx/show.anim", str(test::AnimFile(0, 0.25f, {object(0.25f, 0.8f, 1.0f)})));
    Put("fx/hide.anim", str(test::AnimFile(0, 0.2f, {object(0.2f, 1.0f, 0.8f)})));
    tinyxml2::XMLDocument xml;
    // The effect is named "dialog" and bound to the Options dialog. The show file comes from the
    // caller, so a test can name one that does not exist.
    ASSERT_EQ(xml.Parse(("<DialogEffects><Data><Anim name=\"dialog\" show_anim_data=\"" + show +
                         "\" hide_anim_data=\"fx/hide.anim\"/></Data><Dialogs><Options effects=\"dialog\"/>"
                         "</Dialogs></DialogEffects>")
                            .c_str()),
              tinyxml2::XML_SUCCESS);
    ASSERT_EQ(widget::DialogEffectsManager::Instance()->Read(xml.FirstChildElement()), QS_OK);
  }
  // Usable once shown; ok hides it (no input meanwhile) and it goes once hidden.
  void UseAndClose(OptionsDialog* dialog, bool animated) {
    EXPECT_FALSE(dialog->IsDisabled());
    Click(dialog->GetCheatButton());
    EXPECT_TRUE(map->developerKeys);
    // The flag is cleared so a cheat press during the hide can be detected.
    map->developerKeys = false;
    Click(dialog->GetOkButton());
    EXPECT_TRUE(dialog->IsDisabled());
    Click(dialog->GetCheatButton());
    EXPECT_FALSE(map->developerKeys);
    ASSERT_EQ(manager.Update(0.1f), QS_OK);
    // After 0.1 s of the 0.2 s hide, an animated dialog is still listed. Without an effect it is
    // already gone.
    EXPECT_EQ(Shown(dialog), animated);  // still hiding
    // The remaining 0.2 s ends the hide; the zero-length update after it removes the frame.
    ASSERT_EQ(manager.Update(0.2f), QS_OK);
    ASSERT_EQ(manager.Update(0.0f), QS_OK);
    EXPECT_TRUE(manager.GetFrames().empty());
  }
};

TEST_F(OptionsEffectTest, TakesNoInputWhileItsEffectRuns) {
  ReadEffects("fx/show.anim");
  OptionsDialog* dialog = Open();
  ASSERT_TRUE(Shown(dialog));
  EXPECT_TRUE(dialog->IsDisabled());
  Click(dialog->GetCheatButton());
  EXPECT_FALSE(map->developerKeys);
  // 0.3 s passes the 0.25 s show, so the scale has reached its end value of 1.0.
  ASSERT_EQ(manager.Update(0.3f), QS_OK);
  EXPECT_FLOAT_EQ(dialog->GetLayer()->GetScale().x, 1.0f);
  UseAndClose(dialog, true);
}

TEST_F(OptionsEffectTest, AnEffectThatCannotBeMadeIsSkipped) {
  // fx/none.anim is never written, so the show effect cannot be made.
  ReadEffects("fx/none.anim");
  OptionsDialog* dialog = Open();
  ASSERT_TRUE(Shown(dialog));
  UseAndClose(dialog, false);
  EXPECT_TRUE(Logged("shown without its effect"));
}

}  // namespace
