/*
 * Builds the options dialog from the layered image folder and reacts to its controls. Init creates
 * the picture, headings, buttons, sliders and display switches in order, each attached as a child
 * with a raw pointer kept in a member, then loads the volumes and the screen mode. Button clicks
 * go to OnButtonClick and settled slider values to OnSliderChange, which writes each volume to the
 * sound system and to the level's profile when there is one. The screen mode is always read back
 * from the screen object, never kept in the dialog.
 */
#include "Src/td/options/OptionsDialog.h"

#include <algorithm>
#include <memory>

#include "Core/Base/ImageInfo.h"
#include "Core/Base/LogStatement.h"
#include "Core/File/ImageContainer.h"
#include "Core/Render/Font.h"
#include "Core/Render/TextFormat.h"
#include "Core/Sound/SoundSystem.h"
#include "Framework/Layer/TextLayer.h"
#include "Src/td/data/LocalStrings.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/data/TDProfile.h"
#include "Src/td/options/TamselButton.h"
#include "Src/td/options/TamselSlider.h"
#include "Src/td/options/TamselSwitchButton.h"

namespace {

constexpr const wchar_t* kShadow = L"buttons/menu/menu_sh";

void CentreText(layer::TextLayer& text, float letterSpacing, int alignY) {
  // The layer's format is copied so that only line alignment and letter spacing change.
  render::TextFormat format = text.GetFormat();
  format.lineAlignment = render::kTextAlignCentre;
  format.letterSpacing = letterSpacing;
  text.SetFormat(format);
  text.SetAlign(2, alignY);
}

}  // namespace

OptionsDialog::OptionsDialog(Context context) : TamselDialog("Options"), mContext(std::move(context)) {
  SetRender(mContext.render);
}

OptionsDialog::~OptionsDialog() { RemoveAllChildren(true, true); }

// Without a level there is no profile; volumes then reach only the sound system.
TDProfile* OptionsDialog::Profile() const { return mContext.map ? &mContext.map->profile() : nullptr; }

// With no screen object the dialog reads as windowed.
bool OptionsDialog::IsFullscreen() const { return mContext.screen && mContext.screen->isFullscreen(); }

QSResultEnum OptionsDialog::AddText(const std::wstring& entry, const std::wstring& name,
                                    const resource::ResourcePtr& font) {
  // Before Init has opened the folder there is nothing to find, and every entry fails.
  const base::ImageInfo* info = mFolder ? mFolder->FindImage(entry) : nullptr;
  if (!info) {
    QS_LOG(L"options: no entry %s\n") << entry;
    return QS_FAIL;
  }
  layer::TextLayer* text = nullptr;
  const std::wstring& string = LocalStrings::instance().get(L"options_" + name);
  // The text layer is created on the dialog itself, so it goes with the dialog.
  if (const QSResultEnum result = CreateTextLayer(font, string, gui::HitIgnored, nullptr, &text); result != QS_OK) {
    return result;
  }
  CentreText(*text, 2.0f, 2);
  // Centred on the entry's rectangle with integer halving: x 100 and width 51 put the text at 125.
  text->SetPosition(static_cast<float>(info->rect.x + info->rect.width / 2),
                    static_cast<float>(info->rect.y + info->rect.height / 2));
  text->SnapToPixels();
  return QS_OK;
}

QSResultEnum OptionsDialog::MakeButton(TamselButton*& out, const std::wstring& normal, const std::wstring& hover) {
  auto button = std::make_unique<TamselButton>();
  button->SetRender(mContext.render);
  const QSResultEnum result = button->Init(mFolder, normal, hover, kShadow);
  button->SetButtonListener(this);
  // out is set even when Init failed, so the member is never left dangling over a control that
  // exists.
  out = button.get();
  AddChild(button.release());  // kept even when Init failed: it goes with the dialog
  return result;
}

QSResultEnum OptionsDialog::MakeSlider(TamselSlider*& out, const std::wstring& group, const std::wstring& name) {
  // group "sound" and name "sound" give "main_options/sound/sound" with "_bar", "_begunok",
  // "_frame" and "_back" appended.
  const std::wstring base = L"main_options/" + group + L"/" + name;
  auto slider = std::make_unique<TamselSlider>();
  slider->SetRender(mContext.render);
  QSResultEnum result = slider->Init(mFolder, base + L"_bar", base + L"_begunok", base + L"_frame");
  // The back image goes under the slider's other layers and is added only when Init succeeded.
  if (result == QS_OK) result = slider->CreateImageLayerAtBottom(base + L"_back", gui::HitTrap);
  slider->SetSliderListener(this);
  out = slider.get();
  AddChild(slider.release());
  return result;
}

QSResultEnum OptionsDialog::MakeSwitch(TamselSwitchButton*& out, const std::wstring& notSelected,
                                       const std::wstring& hover, const std::wstring& selected,
                                       const std::wstring& shadow) {
  auto button = std::make_unique<TamselSwitchButton>();
  button->SetRender(mContext.render);
  const QSResultEnum result = button->Init(mFolder, notSelected, hover, selected, shadow);
  button->SetButtonListener(this);
  out = button.get();
  AddChild(button.release());
  return result;
}

QSResultEnum OptionsDialog::AddWindowTexts() {
  LocalStrings& strings = LocalStrings::instance();
  layer::TextLayer* caption = nullptr;
  // The caption belongs to the window switch, so it is placed in that switch's coordinates around
  // its middle.
  if (const QSResultEnum result = mWindowSwitch->CreateTextLayer(mContext.textFont, strings.get(L"options_caption"),
                                                                  gui::HitIgnored, nullptr, &caption);
      result != QS_OK) {
    return result;
  }
  CentreText(*caption, 0.0f, 0);
  const render::Font* font = mContext.textFont.As<render::Font>();
  const float advance = font ? font->GetLineAdvance() : 0.0f;
  // The caption rises by half the line advance less 2: an advance of 34 puts it at -16; without a
  // font it sits at 0.
  const float captionY = -(advance - 2.0f) * 0.5f;
  caption->SetPosition(0.0f, captionY);
  caption->SnapToPixels();

  layer::TextLayer* add = nullptr;
  if (const QSResultEnum result = mWindowSwitch->CreateTextLayer(mContext.textFont, strings.get(L"options_window_add"),
                                                                  gui::HitIgnored, nullptr, &add);
      result != QS_OK) {
    return result;
  }
  CentreText(*add, 2.0f, 0);
  add->SetScale(0.6f, 0.6f);
  // Under the caption's base line: from the switch's middle down it would run into the caption.
  add->SetPosition(0.0f, captionY + (font ? font->GetBase() : 0.0f));
  add->SnapToPixels();
  return QS_OK;
}

QSResultEnum OptionsDialog::Init() {
  // 1-2: the folder and the picture under everything.
  if (const QSResultEnum result =
          OpenFolder(kFolder, this, static_cast<widget::WidgetHitTestListener*>(this), nullptr);
      result != QS_OK) {
    return result;
  }
  if (const QSResultEnum result = CreateImageLayer(L"title", gui::HitIgnored); result != QS_OK) return result;

  // 3: headings.
  struct Heading {
    const wchar_t* entry;
    const wchar_t* name;
    // Pointers to the Context's fonts, which live as long as the dialog.
    const resource::ResourcePtr* font;
  };
  const Heading headings[] = {
      {L"main_options/options_title", L"OptionsTitle", &mContext.titleFont},
      {L"main_options/sounds_and_music", L"OptionsSounds", &mContext.textFont},
      {L"main_options/game_type", L"OptionsGameType", &mContext.textFont},
      {L"main_options/window_type", L"OptionsWindowType", &mContext.textFont},
  };
  for (const Heading& h : headings) {
    // Each heading reads its string from "options_" plus its name, such as "options_OptionsTitle".
    if (const QSResultEnum result = AddText(h.entry, h.name, *h.font); result != QS_OK) return result;
  }

  // 4-5: menu, ok, cheat and the caption on ok.
  if (const QSResultEnum r = MakeButton(mMenu, L"buttons/menu/menu_in", L"buttons/menu/menu_ac"); r != QS_OK) {
    return r;
  }
  if (const QSResultEnum r = MakeButton(mOk, L"buttons/close/ok_in", L"buttons/close/ok_ac"); r != QS_OK) return r;
  if (const QSResultEnum r = MakeButton(mCheat, L"buttons/cheat/cheat_in", L"buttons/cheat/cheat_ac"); r != QS_OK) {
    return r;
  }
  // Added after the ok button, so the caption is drawn above it.
  if (const QSResultEnum r = AddText(L"buttons/close/close_caption", L"OptionsOk", mContext.titleFont); r != QS_OK) {
    return r;
  }

  // 6-7: the sliders and their steps.
  if (const QSResultEnum r = MakeSlider(mSoundSlider, L"sound", L"sound"); r != QS_OK) return r;
  if (const QSResultEnum r = MakeSlider(mMusicSlider, L"music", L"music"); r != QS_OK) return r;
  const struct {
    TamselButton** button;
    const wchar_t* group;
  } steps[] = {{&mMusicMinus, L"music_dec"}, {&mMusicPlus, L"music_inc"}, {&mSoundMinus, L"sound_dec"},
               {&mSoundPlus, L"sound_inc"}};
  for (const auto& s : steps) {
    const std::wstring base = std::wstring(L"buttons/") + s.group;
    // group "music_dec" gives "buttons/music_dec/b_in" and "buttons/music_dec/b_ac".
    if (const QSResultEnum r = MakeButton(*s.button, base + L"/b_in", base + L"/b_ac"); r != QS_OK) return r;
  }

  // 8-9: the display switches with their texts.
  if (const QSResultEnum r = MakeSwitch(mWindowSwitch, L"main_options/window/window_nonselected",
                                        L"main_options/window/window_ac", L"main_options/window/window_in",
                                        L"main_options/window/window_sh");
      r != QS_OK) {
    return r;
  }
  // Must follow the window switch: AddWindowTexts dereferences mWindowSwitch.
  if (const QSResultEnum r = AddWindowTexts(); r != QS_OK) return r;
  if (const QSResultEnum r = MakeSwitch(mFullscreenSwitch, L"main_options/fullscreen/fullscreen_nonselected",
                                        L"main_options/fullscreen/fullscreen_ac",
                                        L"main_options/fullscreen/main_menu_in",
                                        L"main_options/fullscreen/main_menu_sh");
      r != QS_OK) {
    return r;
  }
  layer::TextLayer* fs = nullptr;
  if (const QSResultEnum r = mFullscreenSwitch->CreateTextLayer(
          mContext.textFont, LocalStrings::instance().get(L"options_fs"), gui::HitIgnored, nullptr, &fs);
      r != QS_OK) {
    return r;
  }
  CentreText(*fs, 2.0f, 2);
  fs->SnapToPixels();

  // 10: the profile's volumes reach the sound system; the sliders show them.
  SoundSystem* sound = SoundSystem::Instance();
  if (TDProfile* profile = Profile()) {
    sound->SetMusicVolume(profile->getMusicVolume());
    sound->SetSoundVolume(profile->getSoundVolume());
  }
  mSoundSlider->SetValueSilently(sound->GetSoundVolume(), true);
  mMusicSlider->SetValueSilently(sound->GetMusicVolume(), true);

  // 11.
  ShowScreenMode();
  return QS_OK;
}

void OptionsDialog::ShowScreenMode() {
  const bool fullscreen = IsFullscreen();
  // Both are null-checked, since a failed Init can leave either unmade.
  if (mFullscreenSwitch) mFullscreenSwitch->SetState(fullscreen);
  if (mWindowSwitch) mWindowSwitch->SetState(!fullscreen);
}

void OptionsDialog::StepVolume(bool music, float step) {
  SoundSystem* sound = SoundSystem::Instance();
  const float now = music ? sound->GetMusicVolume() : sound->GetSoundVolume();
  // The step starts from the sound system's value and is clamped: 0.9 + 0.25 gives 1.0, 0.1 - 0.25
  // gives 0.
  const float next = std::clamp(now + step, 0.0f, 1.0f);
  if (TamselSlider* slider = music ? mMusicSlider : mSoundSlider) slider->SetValue(next, true);
}

QSResultEnum OptionsDialog::OnButtonClick(widget::Button* button) {
  // Every click plays the sound, also on a null button.
  if (mContext.map) mContext.map->sounds().play("simple");
  if (!button) return QS_OK;
  // Both close the dialog with the same result, 1.
  if (button == mMenu || button == mOk) return EndDialog(1);
  if (button == mFullscreenSwitch || button == mWindowSwitch) {
    if (mContext.screen) mContext.screen->switchScreenMode();
    // Read back: a refused switch leaves both as they were.
    ShowScreenMode();
    return QS_OK;
  }
  if (button == mCheat) {
    // The dialog stays open; only the flag on the level is set.
    if (mContext.map) mContext.map->developerKeys = true;
    return QS_OK;
  }
  if (button == mMusicMinus) StepVolume(true, -kVolumeStep);
  if (button == mMusicPlus) StepVolume(true, kVolumeStep);
  if (button == mSoundMinus) StepVolume(false, -kVolumeStep);
  if (button == mSoundPlus) StepVolume(false, kVolumeStep);
  return QS_OK;
}

QSResultEnum OptionsDialog::OnSliderChange(widget::Slider* slider, float value) {
  if (!slider) return QS_OK;
  SoundSystem* sound = SoundSystem::Instance();
  TDProfile* profile = Profile();
  if (slider == mMusicSlider) {
    sound->SetMusicVolume(value);
    // The profile is written alongside the sound system so both hold the same value.
    if (profile) profile->setMusicVolume(value);
  } else if (slider == mSoundSlider) {
    sound->SetSoundVolume(value);
    if (profile) profile->setSoundVolume(value);
  }
  return QS_OK;
}
