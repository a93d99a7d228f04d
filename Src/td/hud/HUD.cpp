/*
 * Builds the level's HUD from a layered picture folder and keeps a stack of windows over it.
 * Windows opened at any time wait in a pending list and join the active stack at the end of
 * update. A window removed while a Walk is under way is only marked gone; it is deleted when the
 * outermost Walk ends, so index loops over the stack stay valid. Pointer input goes to the topmost
 * live window, and wheel and keys go to every live window. The HUD's own buttons and spell buttons
 * answer hit tests only when no window is open.
 */
#include "Src/td/hud/HUD.h"

#include <algorithm>

#include "Core/Base/Encoding.h"
#include "Core/Base/ImageInfo.h"
#include "Core/Base/LogStatement.h"
#include "Core/Base/Path.h"
#include "Core/File/FileManager.h"
#include "Core/File/ImageContainer.h"
#include "Core/Math/RectF.h"
#include "Core/Render/Graphics.h"
#include "Core/Render/RenderState.h"
#include "Src/td/data/LocalStrings.h"
#include "Src/td/draw/sprites/TDAnimationPlayer.h"
#include "Src/td/draw/sprites/TDImageSource.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/level/TDScoreKeeper.h"
#include "Src/td/data/TDSpellTable.h"
#include "Src/td/data/TDUnlocks.h"
#include "Src/td/level/waves/TDWaves.h"
#include "Src/td/hud/splash/TDSplashScreens.h"
#include "Src/td/hud/results/HUDConfirmTutorialCancelDialog.h"
#include "Src/td/hud/results/HUDIngameMenu.h"
#include "Src/td/hud/results/HUDLevelResultWindow.h"
#include "Src/td/hud/results/HUDUnlockMessage.h"
#include "Src/td/hud/select/HUDEpisodeSelect.h"
#include "Src/td/hud/select/HUDLevelSelect.h"
#include "Src/td/hud/shop/HUDShopWindow.h"
#include "Src/td/hud/menus/HUDMainMenu.h"
#include "Src/td/hud/menus/HUDModalInput.h"
#include "Src/td/hud/menus/HUDModalMessage.h"
#include "Src/td/hud/menus/HUDProfiles.h"

namespace {

// The fade states: none, dimming in (half black after 0.05 s: the clock runs double), dimmed.
constexpr int kFadeNone = 0;
constexpr int kFadeIn = 1;
// Dimmed holds the black cover at half opacity until the fade state is set again or an undimming
// window joins.
constexpr int kFaded = 2;

}  // namespace

HUD::HUD(HUDBoard& board, const std::wstring& layout) : HUDWindow(board) {
  // The root layers become panels, each with its picture and rectangle; a layer without image info
  // is skipped.
  std::unique_ptr<file::ImageContainer> folder = file::FileManager::Instance()->OpenImageContainer(layout);
  if (!folder) {
    QS_LOG(L"%s(0): the HUD layout does not open; the HUD shows no panels or buttons\n") << layout;
    return;
  }
  std::vector<std::wstring> names;
  folder->FindFiles(L"", false, names, false);
  for (const std::wstring& layer : names) {
    if (const base::ImageInfo* info = folder->FindImage(layer))
      mFrames.push_back(std::make_unique<TDFrameEntry>(createImage(layer, folder.get()), L"", info->rect));
  }
  names.clear();
  // Layers under "button" become buttons named by their file title, which is the name
  // setButtonVisible matches.
  folder->FindFiles(L"button", false, names, false);
  for (const std::wstring& layer : names) {
    if (const base::ImageInfo* info = folder->FindImage(layer))
      mButtons.push_back(std::make_unique<TDButtonFrame>(createImage(layer, folder.get()), base::GetFileTitle(layer),
                                                         info->rect));
  }
  names.clear();
  // Spell slots keep only a rectangle and a title, with no picture; addSpellButton hands them out
  // in the order they are listed here.
  folder->FindFiles(L"spell/", false, names, false);
  for (const std::wstring& layer : names) {
    if (const base::ImageInfo* info = folder->FindImage(layer))
      mSpellSlots.push_back(std::make_unique<TDFrameEntry>(nullptr, base::GetFileTitle(layer), info->rect));
  }
  names.clear();
  // Text boxes are keyed by the full layer name, the same names drawTexts passes ("text/mana",
  // "text/coins", ...).
  folder->FindFiles(L"text", false, names, false);
  for (const std::wstring& layer : names) {
    if (const base::ImageInfo* info = folder->FindImage(layer))
      mTextRects[layer] = std::make_unique<TDFrameEntry>(nullptr, layer, info->rect);
  }
  if (mSpellSlots.empty()) QS_LOG(L"%s(0): the HUD layout has no spell slots\n") << layout;
}

HUD::~HUD() {
  // Windows first: they may hold the board's fonts, never the controller.
  mPending.clear();
  mActive.clear();
  mSpellButtons.clear();
}

void HUD::bind(TDMap& map) {
  mMap = &map;
  // The spell-cast animation exists only while a controller is bound; detach drops it.
  mSpellCast = std::make_unique<TDAnimationPlayer>(L"td/spell_cast");
}

void HUD::detach() {
  // What points into the controller (its spell records, sprite sets) goes with it.
  mSpellButtons.clear();
  mSpellCast.reset();
  mMap = nullptr;
}

// ---------------------------------------------------------------- windows

int HUD::liveActiveCount() const {
  return static_cast<int>(std::count_if(mActive.begin(), mActive.end(), [](const Slot& s) { return !s.gone; }));
}

HUD::Slot* HUD::topSlot() {
  // mActive runs bottom first, so the last live slot is the top one.
  for (auto it = mActive.rbegin(); it != mActive.rend(); ++it) {
    if (!it->gone) return &*it;
  }
  return nullptr;
}

// A result of 0 means no live window, since serials start at 1 because open pre-increments
// mOpened.
std::uint64_t HUD::topWindowSerial() const {
  for (auto it = mActive.rbegin(); it != mActive.rend(); ++it) {
    if (!it->gone) return it->serial;
  }
  return 0;
}

HUDWindow* HUD::topWindow() const {
  for (auto it = mActive.rbegin(); it != mActive.rend(); ++it) {
    if (!it->gone) return it->window.get();
  }
  return nullptr;
}

std::vector<HUDWindow*> HUD::activeWindows() const {
  std::vector<HUDWindow*> windows;
  for (const Slot& slot : mActive) {
    if (!slot.gone) windows.push_back(slot.window.get());
  }
  return windows;
}

std::vector<HUDWindow*> HUD::pendingWindows() const {
  std::vector<HUDWindow*> windows;
  for (const Slot& slot : mPending) windows.push_back(slot.window.get());
  return windows;
}

void HUD::startDimming() {
  // Only an empty stack restarts the fade, so a window over another keeps the current dimming.
  // Pending windows don't count, so two opens in one frame both restart the fade from 0.
  if (liveActiveCount() == 0) {
    phase = kFadeIn;
    clock = 0.0f;
  }
}

void HUD::open(std::unique_ptr<HUDWindow> window, bool dim, bool undim) {
  if (!window) return;
  if (dim) startDimming();
  // The first window ever opened gets serial 1.
  mPending.push_back({std::move(window), false, undim, ++mOpened});
}

void HUD::pushWindow(std::unique_ptr<HUDWindow> window) { open(std::move(window), true); }

void HUD::purge() {
  std::erase_if(mActive, [](const Slot& s) { return s.gone; });
}

void HUD::popWindow() {
  // Inside a walk the slot is only marked gone, and the Walk's destructor deletes it. Pending
  // windows are not touched.
  Slot* top = topSlot();
  if (!top) return;
  top->gone = true;
  top->window->onRemoved();
  if (mWalks == 0) purge();
}

void HUD::deleteActiveWindows() {
  // Every live window gets onRemoved; pending windows stay and still join at the next update.
  for (Slot& slot : mActive) {
    if (slot.gone) continue;
    slot.gone = true;
    slot.window->onRemoved();
  }
  if (mWalks == 0) purge();
}

void HUD::pushIngameMenu() { pushWindow(std::make_unique<HUDIngameMenu>(board())); }

void HUD::pushResultWindow(bool won) {
  if (mMap) pushWindow(std::make_unique<HUDLevelResultWindow>(board(), *mMap, won));
}

void HUD::showMainMenu() { open(std::make_unique<HUDMainMenu>(*this), true); }
void HUD::showEpisodeSelect() {
  if (mMap) open(std::make_unique<HUDEpisodeSelect>(board(), mMap->profile()), true);
}
void HUD::showLevelSelect() {
  if (mMap) open(std::make_unique<HUDLevelSelect>(board(), *mMap), true);
}
void HUD::showShop(int returnButton) {
  if (mMap) open(std::make_unique<HUDShopWindow>(board(), *this, *mMap, returnButton), true);
}
void HUD::showProfiles() { open(std::make_unique<HUDProfiles>(*this), true); }
void HUD::showNameInput() { open(std::make_unique<HUDModalInput>(*this), true); }
void HUD::showMessage(const std::string& captionKey, const std::string& messageKey) {
  LocalStrings& strings = LocalStrings::instance();
  // The controller records the message screen and the state to go back to before it opens.
  const int returnState = mMap && mMap->state == TDMap::kModalMessage ? mMap->savedReturnState : -1;
  open(std::make_unique<HUDModalMessage>(*this, strings.get(base::Utf8ToWide(captionKey)),
                                         strings.get(base::Utf8ToWide(messageKey)), returnState),
       true);
}
void HUD::showUnlockMessage(const std::vector<int>& ids) {
  auto window = std::make_unique<HUDUnlockMessage>(board(), ids);
  // Nothing to present: play goes on as after the message's last "ok".
  if (window->ids().empty()) {
    if (mMap) mMap->closeUnlockMessage();
    return;
  }
  // The window joins without starting the dimming, and its undim flag turns any dimming off when
  // it joins.
  open(std::move(window), false, true);
}

void HUD::showTutorialCancelDialog() {
  // The dialog goes to the board, outside the window stack, so neither the stack's dimming nor its
  // walks apply to it.
  if (mMap) board().modalDialog = std::make_unique<HUDConfirmTutorialCancelDialog>(*this, mMap->tutorial());
}

void HUD::showSplashScreens() {
  // Over no dimming: the logos fade from and to black themselves.
  open(std::make_unique<TDSplashScreens>(board(),
                                         [this] {
                                           if (mMap) {
                                             mMap->showMainMenu();
                                           } else {
                                             showMainMenu();
                                           }
                                         }),
       false);
  // The state is set after the window is queued; the window itself joins at the next update.
  if (mMap) mMap->state = TDMap::kSplash;
}

void HUD::drawWindows(render::Graphics& graphics, int layer) {
  // Windows are drawn bottom first, so later windows draw over earlier ones on the same layer.
  for (const Slot& slot : mActive) {
    if (!slot.gone && slot.window->drawLayer == layer) slot.window->draw(graphics);
  }
}

// ---------------------------------------------------------------- the frame

void HUD::update(float dt) {
  // clock always grows by dt, and during the fade-in it grows by dt again. With dt = 0.02 it
  // reaches 0.12 in three frames, and the phase becomes dimmed.
  clock += dt;
  for (const auto& button : mButtons) button->updateHover(dt);
  if (mSpellCast) mSpellCast->update(dt);
  if (phase == kFadeIn) {
    clock += dt;
    if (clock > 0.1f) phase = kFaded;
    if (clock > 1.0f) clock = 1.0f;
  }
  for (const auto& button : mSpellButtons) button->update(dt);
  {
    // Three passes run in order. Every live window updates first. Then each window that closed
    // gets onClosed. Then those windows are marked gone and get onRemoved. The Walk deletes them
    // when it ends, so the index loops never see the vector shrink.
    Walk walk(*this);
    // By index: windows opened meanwhile wait in the pending list.
    for (std::size_t i = 0; i < mActive.size(); ++i) {
      if (!mActive[i].gone) mActive[i].window->update(dt);
    }
    for (std::size_t i = 0; i < mActive.size(); ++i) {
      if (!mActive[i].gone && !mActive[i].window->open) mActive[i].window->onClosed();
    }
    for (std::size_t i = 0; i < mActive.size(); ++i) {
      if (mActive[i].gone || mActive[i].window->open) continue;
      mActive[i].gone = true;
      mActive[i].window->onRemoved();
    }
  }
  // Windows opened during this frame, inside the walk or before it, join here and get their first
  // update on the next frame. An undimming window sets the fade to none.
  if (!mPending.empty()) {
    for (Slot& slot : mPending) {
      if (slot.undim) {
        phase = kFadeNone;
        clock = 0.0f;
      }
      mActive.push_back(std::move(slot));
    }
    mPending.clear();
  }
}

void HUD::draw(render::Graphics& graphics) {
  const int state = mMap ? mMap->state : TDMap::kNoLevel;
  // On menu screens only the dimming is drawn; the panels, spell buttons and counters are skipped.
  // Windows are drawn through drawWindows, not here.
  const bool menuScreen = state == TDMap::kEpisodeSelect || state == TDMap::kLevelSelect ||
                          state == TDMap::kMainMenu || state == TDMap::kSplash;
  if (!menuScreen) {
    if (mMap && mMap->selectedSpell >= 0 && mSpellCast)
      mSpellCast->draw(graphics, board().lastPointerX, board().lastPointerY, 0.0f);
    for (const auto& button : mSpellButtons) button->draw(graphics);
    HUDWindow::draw(graphics);
    drawTexts(graphics);
  }
  if (phase == kFadeIn || phase == kFaded) {
    graphics.SetBlendMode(render::BlendAlpha);
    // While fading in, the cover darkens with the clock: a clock of 0.05 gives 0.5 × 0.5 = 0.25.
    // Once dimmed, it stays at 0.5.
    const float alpha = phase == kFadeIn ? std::min(clock / 0.1f, 1.0f) * 0.5f : 0.5f;
    graphics.SetColorRGBA(0.0f, 0.0f, 0.0f, alpha);
    // The cover is a 1024 by 768 rectangle from the origin. The colour then returns to opaque
    // white so later drawing is not tinted.
    graphics.FillRect({0.0f, 0.0f, 1024.0f, 768.0f});
    graphics.SetColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
  }
}

void HUD::drawTexts(render::Graphics& graphics) {
  if (!mMap) return;
  // The optionals start empty, so the first call formats all three texts; later calls reformat
  // only what changed. The mana text shows the lives over the lives at start.
  if (mShownLives != mMap->lives || mShownLivesAtStart != mMap->livesAtStart) {
    mShownLives = mMap->lives;
    mShownLivesAtStart = mMap->livesAtStart;
    mManaText = hudFloat(mMap->lives);
    mManaText += L'/';
    mManaText += hudFloat(mMap->livesAtStart);
  }
  if (mShownGold != mMap->scoreKeeper().gold) {
    mShownGold = mMap->scoreKeeper().gold;
    hudInt(*mShownGold, mGoldText);
  }
  if (mShownGems != mMap->scoreKeeper().gems) {
    mShownGems = mMap->scoreKeeper().gems;
    hudInt(*mShownGems, mGemsText);
  }
  drawText(graphics, L"text/mana", mManaText);
  drawText(graphics, L"text/coins", mGoldText);
  drawText(graphics, L"text/crystals", mGemsText);
  drawText(graphics, L"text/waves", wavesText());
}

const std::wstring& HUD::wavesText() {
  if (!mMap) {
    mShownWave.reset();
    mText.clear();
    return mText;
  }
  const int count = mMap->waves().countWaves();
  // The running wave is one past the completed waves, capped at the count. With 5 of 6 done it
  // shows 6/6, and with 6 of 6 done it also shows 6/6.
  const float shown = std::min(static_cast<float>(mMap->waves().completedWaves() + 1), static_cast<float>(count));
  const std::wstring& label = LocalStrings::instance().get(L"game_wave");
  // The label is compared too, so a different localized label rebuilds the string.
  if (mShownWave == shown && mShownWaveCount == count && mWavesLabel == label) return mText;
  mShownWave = shown;
  mShownWaveCount = count;
  mWavesLabel = label;
  mText = label;
  mText += L' ';
  mText += hudFloat(shown);
  mText += L'/';
  mText += hudInt(count);
  return mText;
}

void HUD::setButtonVisible(const std::string& name, bool visible) {
  const std::wstring wide = base::Utf8ToWide(name);
  for (const auto& button : mButtons) {
    // Every button with that name changes, not just the first one.
    if (button->name == wide) button->visible = visible ? 1 : 0;
  }
}

// ---------------------------------------------------------------- input

void HUD::onMouseMove(int x, int y) {
  pointerX = static_cast<float>(x);
  pointerY = static_cast<float>(y);
  // The HUD's own buttons track the pointer even under windows; only the top window hears the
  // move.
  for (const auto& button : mButtons) button->hitTest(x, y);
  {
    Walk walk(*this);
    if (Slot* top = topSlot()) top->window->onMouseMove(x, y);
  }
  for (const auto& button : mSpellButtons) button->onMouseMove(x, y);
}

void HUD::onMouseDown(int x, int y) {
  Walk walk(*this);
  // Only the top live window gets presses and releases.
  if (Slot* top = topSlot()) top->window->onMouseDown(x, y);
}

void HUD::onMouseUp(int x, int y) {
  Walk walk(*this);
  if (Slot* top = topSlot()) top->window->onMouseUp(x, y);
}

void HUD::onMouseWheel(int delta) {
  Walk walk(*this);
  // Every live window gets the wheel, bottom first. The indexes stay valid because windows opened
  // meanwhile wait in the pending list and removals wait for the walk to end.
  for (std::size_t i = 0; i < mActive.size(); ++i) {
    if (!mActive[i].gone) mActive[i].window->onMouseWheel(delta);
  }
}

void HUD::onChar(int character) {
  Walk walk(*this);
  for (std::size_t i = 0; i < mActive.size(); ++i) {
    if (!mActive[i].gone) mActive[i].window->onChar(character);
  }
}

void HUD::onKeyDown(int key) {
  Walk walk(*this);
  for (std::size_t i = 0; i < mActive.size(); ++i) {
    if (!mActive[i].gone) mActive[i].window->onKeyDown(key);
  }
}

int HUD::hitTest(int x, int y) {
  {
    Walk walk(*this);
    // Windows are tried top first; the first one reporting anything other than -1 decides.
    for (auto it = mActive.rbegin(); it != mActive.rend(); ++it) {
      if (it->gone) continue;
      const int hit = it->window->hitTest(x, y);
      if (hit != -1) return hit;
    }
  }
  // By here the walk has ended and purged the stack. Any live window blocks the HUD beneath it,
  // even where the window reports nothing.
  if (liveActiveCount() > 0) return kHitNone;
  if (HUDWindow::hitTest(x, y) != -1) return kHitOwnButton;
  for (const auto& button : mSpellButtons) {
    // A spell button active at the point gives its slot index; one that is hit but not active
    // gives kHitCooling.
    if (button->isActiveAt(x, y)) return button->slotIndex;
    if (button->hitTest(x, y)) return kHitCooling;
  }
  return kHitNone;
}

std::string HUD::click(int x, int y) {
  {
    Walk walk(*this);
    // While a window is open, the top window owns every click, even when it returns an empty
    // string.
    if (Slot* top = topSlot()) return top->window->click(x, y);
  }
  for (const auto& button : mSpellButtons) {
    // Without a window, the first spell button active at the point answers with its name in UTF-8;
    // otherwise the HUD's own buttons answer.
    if (button->isActiveAt(x, y)) return base::WideToUtf8(button->name);
  }
  return HUDWindow::click(x, y);
}

// ---------------------------------------------------------------- spell buttons

void HUD::addSpellButton(int spellId) {
  // Unknown or locked spells add nothing. The current button count is the next slot index, so with
  // three slots in the layout a fourth spell is logged and dropped.
  if (!mMap) return;
  const TDSpellRecord* record = mMap->spellTable().find(spellId);
  if (!record || !mMap->unlocks().isUnlocked(record->protoId, mMap->profile())) return;
  const std::size_t slot = mSpellButtons.size();
  if (slot >= mSpellSlots.size()) {
    QS_LOG(L"td/ui(0): no spell slot left for spell %d\n") << spellId;
    return;
  }
  mSpellButtons.push_back(
      std::make_unique<HUDSpellButton>(board(), *mMap, *record, *mSpellSlots[slot], static_cast<int>(slot)));
}

HUDSpellButton* HUD::spellButton(int slot) const {
  // Out-of-range slots give null, and the accessors below then fall back to -1 or 0.
  return slot >= 0 && slot < spellButtonCount() ? mSpellButtons[static_cast<std::size_t>(slot)].get() : nullptr;
}

int HUD::spellIdAt(int slot) const {
  const HUDSpellButton* button = spellButton(slot);
  return button ? button->spellId : -1;
}

float HUD::spellButtonX(int slot) const {
  const HUDSpellButton* button = spellButton(slot);
  return button ? button->centreX : 0.0f;
}

float HUD::spellButtonY(int slot) const {
  const HUDSpellButton* button = spellButton(slot);
  return button ? button->centreY : 0.0f;
}

void HUD::startCooldown(int slot) {
  // An out-of-range slot is ignored.
  if (HUDSpellButton* button = spellButton(slot)) button->startCooldown();
}

void HUD::resetSpellCooldowns() {
  for (const auto& button : mSpellButtons) button->resetCooldown();
}
