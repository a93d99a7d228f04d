#pragma once
// The in-game HUD over the running level ("td/ui": panels, the speed, pause, play and options
// buttons, the spell slots and the places of the lives, gold, gems and waves texts), the stack
// of windows over it with the dimming behind them, and the router of input to them.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Src/td/TDPorts.h"
#include "Src/td/hud/HUDSpellButton.h"
#include "Src/td/hud/HUDWindow.h"

class TDAnimationPlayer;
class TDMap;

class HUD : public HUDWindow, public TDHud {
 public:
  // Reads the layout "td/ui"; a missing layout is logged and leaves an empty HUD.
  explicit HUD(HUDBoard& board, const std::wstring& layout = L"td/ui");
  ~HUD() override;

  // Binds the controller once both exist (the controller asks this HUD for its buttons while
  // it is made) and makes the spell-cast animation. The HUD outlives the controller.
  void bind(TDMap& map);
  TDMap* map() const { return mMap; }

  // ---- the level's display ----
  void draw(render::Graphics& graphics) override;
  void drawWindows(render::Graphics& graphics, int layer) override;
  void update(float dt) override;
  void setButtonVisible(const std::string& name, bool visible) override;
  int blockUI() const override { return blockUi; }
  void setBlockUI(int block) override { blockUi = block; }
  void setBlockShop(int block) override { blockShop = block; }
  void detach() override;

  // ---- input ----
  void onMouseDown(int x, int y) override;
  void onMouseUp(int x, int y) override;
  void onMouseMove(int x, int y) override;
  void onMouseWheel(int delta) override;
  void onChar(int character) override;
  void onKeyDown(int key) override;
  std::string click(int x, int y) override;
  int hitTest(int x, int y) override;
  std::uint64_t topWindowSerial() const override;

  // ---- spell buttons ----
  void clearSpellButtons() override { mSpellButtons.clear(); }
  void addSpellButton(int spellId) override;
  int spellButtonCount() const override { return static_cast<int>(mSpellButtons.size()); }
  int spellIdAt(int slot) const override;
  float spellButtonX(int slot) const override;
  float spellButtonY(int slot) const override;
  void startCooldown(int slot) override;
  void resetSpellCooldowns() override;
  HUDSpellButton* spellButton(int slot) const;

  // ---- windows ----
  // Starts the dimming on an empty stack; the window joins at the end of the next update.
  void pushWindow(std::unique_ptr<HUDWindow> window);
  void setFadeState(int state) override { phase = state; }
  int fadeState() const { return phase; }
  void deleteActiveWindows() override;
  void popWindow() override;
  void pushIngameMenu() override;
  void pushResultWindow(bool won) override;
  void showMainMenu() override;
  void showEpisodeSelect() override;
  void showLevelSelect() override;
  void showShop(int returnButton) override;
  void showProfiles() override;
  void showNameInput() override;
  void showMessage(const std::string& captionKey, const std::string& messageKey) override;
  void showUnlockMessage(const std::vector<int>& ids) override;
  // The logos the game opens with (state 12); the main menu follows them.
  void showSplashScreens();
  // The question whether to drop the tutorial, as the board's modal dialog (nothing without a
  // controller: its tutorial answers the question).
  void showTutorialCancelDialog();

  // The open windows, bottom first (closed ones still waiting for the end of a walk left out).
  std::vector<HUDWindow*> activeWindows() const;
  std::vector<HUDWindow*> pendingWindows() const;
  HUDWindow* topWindow() const;
  const std::vector<std::unique_ptr<TDFrameEntry>>& spellSlots() const { return mSpellSlots; }
  TDAnimationPlayer* spellCast() const { return mSpellCast.get(); }

  int blockShop = 0;  // the tutorial's: the shop ignores its tabs and scrolling
  int blockUi = 0;    // the tutorial's: the controller refuses HUD buttons by it


 private:
  struct Slot {
    std::unique_ptr<HUDWindow> window;
    bool gone = false;   // removed while a walk was under way; deleted after it
    bool undim = false;  // joins with the dimming off (the unlock message)
    std::uint64_t serial = 0;  // the count of windows opened when it opened
  };
  // Walks over the windows put removals off until the outermost one ends.
  class Walk {
   public:
    explicit Walk(HUD& hud) : mHud(hud) { ++mHud.mWalks; }
    ~Walk() {
      if (--mHud.mWalks == 0) mHud.purge();
    }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

   private:
    HUD& mHud;
  };
  void purge();
  void startDimming();
  void open(std::unique_ptr<HUDWindow> window, bool dim, bool undim = false);
  int liveActiveCount() const;
  Slot* topSlot();
  void drawTexts(render::Graphics& graphics);

 public:
  // "Wave 3/6": the running wave (never above the count) and the count; empty without a
  // controller. The string is reused from frame to frame.
  const std::wstring& wavesText();

 private:

  TDMap* mMap = nullptr;
  std::vector<std::unique_ptr<TDFrameEntry>> mSpellSlots;
  std::unique_ptr<TDAnimationPlayer> mSpellCast;
  std::vector<Slot> mActive;
  std::vector<Slot> mPending;
  std::vector<std::unique_ptr<HUDSpellButton>> mSpellButtons;
  int mWalks = 0;
  std::uint64_t mOpened = 0;  // windows opened so far
  // The texts drawn every frame, formatted again only when what they show changes.
  std::optional<float> mShownLives, mShownLivesAtStart, mShownWave;
  std::optional<int> mShownGold, mShownGems, mShownWaveCount;
  std::wstring mManaText, mGoldText, mGemsText, mWavesLabel, mText;
};
