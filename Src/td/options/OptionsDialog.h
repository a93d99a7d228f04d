#pragma once
// The options dialog: music and sound volumes (sliders and plus/minus buttons), windowed or
// fullscreen display, the developer keys, and close. Built from the layered image
// "td/options"; its show and hide effect is the one assigned to "Options".

#include "Core/Resource/ResourcePtr.h"
#include "Framework/Widget/ButtonListener.h"
#include "Framework/Widget/SliderListener.h"
#include "Src/td/options/TamselDialog.h"

namespace render {
class Render;
}
namespace layer {
class TextLayer;
}
class TDMap;
class TDProfile;
class TDScreenMode;
class TamselButton;
class TamselSlider;
class TamselSwitchButton;

class OptionsDialog : public TamselDialog, public widget::ButtonListener, public widget::SliderListener {
 public:
  static constexpr float kVolumeStep = 0.25f;
  static constexpr const wchar_t* kFolder = L"td/options";

  // What the dialog works on; all of it outlives the dialog.
  struct Context {
    TDMap* map = nullptr;            // developer keys, the profile, the click sound
    TDScreenMode* screen = nullptr;  // null: windowed, never switched
    resource::ResourcePtr titleFont;  // "td/data/fonts/main_80"
    resource::ResourcePtr textFont;   // "td/data/fonts/main_32_2"
    render::Render* render = nullptr;  // null: the application's
  };

  explicit OptionsDialog(Context context);
  // Its controls go with it.
  ~OptionsDialog() override;

  // Builds everything from the layered image; the first error is returned, with the controls
  // made so far attached (they go with the dialog).
  QSResultEnum Init() override;
  // A localised text "options_" + name in `font`, centred on the entry's rectangle.
  QSResultEnum AddText(const std::wstring& entry, const std::wstring& name, const resource::ResourcePtr& font);

  QSResultEnum OnButtonClick(widget::Button* button) override;
  QSResultEnum OnSliderChange(widget::Slider* slider, float value) override;
  // Values during a drag or a glide are not applied: volumes change once the knob settles.
  QSResultEnum OnSliderDrag(widget::Slider*, float) override { return QS_OK; }

  TamselButton* GetMenuButton() const { return mMenu; }
  TamselButton* GetOkButton() const { return mOk; }
  TamselButton* GetCheatButton() const { return mCheat; }
  TamselButton* GetMusicMinus() const { return mMusicMinus; }
  TamselButton* GetMusicPlus() const { return mMusicPlus; }
  TamselButton* GetSoundMinus() const { return mSoundMinus; }
  TamselButton* GetSoundPlus() const { return mSoundPlus; }
  TamselSlider* GetMusicSlider() const { return mMusicSlider; }
  TamselSlider* GetSoundSlider() const { return mSoundSlider; }
  TamselSwitchButton* GetWindowSwitch() const { return mWindowSwitch; }
  TamselSwitchButton* GetFullscreenSwitch() const { return mFullscreenSwitch; }

 private:
  QSResultEnum MakeButton(TamselButton*& out, const std::wstring& normal, const std::wstring& hover);
  QSResultEnum MakeSlider(TamselSlider*& out, const std::wstring& group, const std::wstring& name);
  QSResultEnum MakeSwitch(TamselSwitchButton*& out, const std::wstring& notSelected, const std::wstring& hover,
                          const std::wstring& selected, const std::wstring& shadow);
  QSResultEnum AddWindowTexts();
  void ShowScreenMode();
  bool IsFullscreen() const;
  TDProfile* Profile() const;
  void StepVolume(bool music, float step);

  Context mContext;
  TamselButton* mMusicMinus = nullptr;
  TamselButton* mMusicPlus = nullptr;
  TamselButton* mSoundMinus = nullptr;
  TamselButton* mSoundPlus = nullptr;
  TamselButton* mMenu = nullptr;
  TamselButton* mOk = nullptr;
  TamselButton* mCheat = nullptr;
  TamselSlider* mSoundSlider = nullptr;
  TamselSlider* mMusicSlider = nullptr;
  TamselSwitchButton* mWindowSwitch = nullptr;
  TamselSwitchButton* mFullscreenSwitch = nullptr;
};
