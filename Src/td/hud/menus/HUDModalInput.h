#pragma once
// The name input over the menus (layout "td/data/mm", upper window pass): a new player's name
// or the current player's new name, at most 16 characters the list font can draw.

#include <string>
#include <vector>

#include "Src/td/hud/HUDOverButtonWindow.h"

class HUD;

class HUDModalInput : public HUDOverButtonWindow {
 public:
  static constexpr std::size_t kMaxLength = 16;

  // A new profile (the controller's state 14) starts from the default name and the count of
  // stored profiles, a rename (15) from the current name.
  explicit HUDModalInput(HUD& hud);
  ~HUDModalInput() override;

  // The trimmed text is not empty and no stored profile has it (the current one included).
  bool isProfileNameFree() const;
  // A character profiles.xml keeps and the list font draws, while fewer than 16 are typed.
  void onChar(int character) override;
  // Backspace takes the last character back.
  void onKeyDown(int key) override;
  void draw(render::Graphics& graphics) override;
  // "ok" creates or renames the profile and closes the input (and the main menu under it);
  // a rename's "cancel" closes the input. The name is reported either way.
  std::string click(int x, int y) override;

  // Characters a profile name may hold: no controls, surrogates or non-characters.
  static bool isNameCharacter(char32_t c);
  // The name without leading and trailing blanks.
  static std::wstring trimName(const std::wstring& name);

  const std::wstring& text() const { return mText; }
  const TDFrameEntry* inputFrame() const { return mInput; }

 private:
  // The confirming button shows exactly when the name is free.
  void typed();

  HUD* mHud;
  const TDFrameEntry* mInput = nullptr;  // the layout's "input" frame; null when it lacks one
  std::wstring mText;
  std::vector<std::wstring> mNames;  // the store's names when the input opened
};
