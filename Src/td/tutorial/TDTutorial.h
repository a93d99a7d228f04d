#pragma once
// The tutorial: a script of steps ("td/tutorial.xml") that follows the game's events, runs
// its commands on the level and shows an overlay of pictures and texts from the picture
// folder "td/data/tutorial" under the board's root layer. Progress lives in the player's
// profile. The singleton outlives boards and levels: the overlay's pictures and the skip
// button belong to the attached level and go with it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Core/Base/Singletone.h"
#include "Core/Resource/ResourcePtr.h"
#include "Src/td/TDPorts.h"
#include "Src/td/tutorial/TDTutorialStep.h"

namespace file {
class ImageContainer;
}
namespace layer {
class ImageLayer;
class Layer;
class TextLayer;
}  // namespace layer

class TDProfile;

// The overlay's skip button. The HUD side makes it from the skip container (its
// "button/b4_over" and "button/b4_normal" layers and the "tutorial_skip_label" text) and asks
// for the confirmation when it is clicked; the tutorial places its layer and feeds it input.
class TDTutorialSkipButton {
 public:
  virtual ~TDTutorialSkipButton() = default;
  virtual layer::Layer& layer() = 0;
  virtual void update(float dt) = 0;
  virtual void onMouseMove(int x, int y) = 0;
  virtual void onMouseDown(int x, int y) = 0;
};

class TDTutorial : public base::Singletone<TDTutorial>, public TDTutorialEvents {
 public:
  static constexpr const wchar_t* kScript = L"td/tutorial.xml";
  static constexpr const wchar_t* kPictureFolder = L"td/data/tutorial";
  static constexpr const wchar_t* kSkipFolder = L"td/data/tutorial/skip";
  static constexpr const wchar_t* kFont = L"td/data/fonts/main_32_1";

  // Makes the skip button from the opened skip container; null for none.
  using SkipButtonMaker = std::function<std::unique_ptr<TDTutorialSkipButton>(file::ImageContainer& skipFolder)>;

  static TDTutorial* instance() { return Instance(); }

  TDTutorial();
  ~TDTutorial() override;
  TDTutorial(const TDTutorial&) = delete;
  TDTutorial& operator=(const TDTutorial&) = delete;

  // The file manager and the profiles it reads through, the strings, and the resource
  // manager that the fonts and pictures go back to.
  std::vector<base::SingletoneBase*> GetDependencies() override;

  // TDTutorialEvents.
  // Offered to every step in file order, also after one matched; nothing while disabled.
  void onEvent(const std::string& event) override;
  void update(float dt) override;
  // Steps 0 and 1 start over unless step 1 is done, steps 3 and 4 unless step 4 is; the
  // enabled flag is read again from the profile (a level start).
  void resetUnfinishedSteps() override;
  void hide() override;
  // Shows the overlay again after hide; nothing when no step's overlay is up.
  void show() override;
  void clear() override;
  void onMouseDown(int x, int y) override;
  void onMouseMove(int x, int y) override;
  // Disabled for good (the profile says so); the level's tutorial settings are undone.
  void skip() override;
  // A lock is held by an active step whose commands set it, as long as the step belongs
  // where the player is: one tied to a level only while that level is played, any other
  // anywhere. Nothing is held while the tutorial is disabled.
  void releaseLocks(bool levelPlayed) override;
  void shopLeft() override;
  bool dropOverrideHolds() override;
  void attachLevel(TDMap& map) override;
  void detachLevel(TDMap& map) override;

  // The board's root layer, under which the overlay goes, and its first font for the texts
  // (empty: the font resource of that name). Null takes the overlay down; the board hands it
  // in before its root goes.
  void setBoard(layer::Layer* root, resource::ResourcePtr font = {});
  // Where the skip button comes from (the HUD); made with each attached level.
  void setSkipButtonMaker(SkipButtonMaker maker) { mSkipButtonMaker = std::move(maker); }
  // Another profile became current: the enabled flag follows it.
  void onProfileChanged();

  // Clears the overlay and builds the step's: its pictures at their rectangles, its text
  // places as centred texts, the skip button on top.
  void showStep(const TDTutorialStep& step);

  // The steps of a script in file order; a missing or malformed file gives none, a step
  // that lacks what it needs or repeats an id is left out (each logged).
  static std::vector<std::unique_ptr<TDTutorialStep>> readSteps(const std::wstring& path,
                                                                file::ImageContainer* folder, TDProfile& profile);

  bool enabled() const { return mEnabled; }
  bool shown() const { return mShown; }
  const std::vector<std::unique_ptr<TDTutorialStep>>& steps() const { return mSteps; }
  const std::vector<std::unique_ptr<layer::ImageLayer>>& imageLayers() const { return mImageLayers; }
  const std::vector<std::unique_ptr<layer::TextLayer>>& textLayers() const { return mTextLayers; }
  layer::Layer& pictureLayer() const { return *mPictureLayer; }
  layer::Layer& textLayer() const { return *mTextLayer; }
  TDTutorialSkipButton* skipButton() const { return mSkipButton.get(); }
  TDMap* level() const { return mMap; }

 private:
  // The enabled flag, read again when the current profile is another one.
  bool followProfile();
  // Whether the step is active in the profile and belongs where the player is.
  bool holdsHere(const TDTutorialStep& step, bool levelPlayed);
  void setOverlayVisible(bool visible);

  std::vector<std::unique_ptr<TDTutorialStep>> mSteps;
  bool mEnabled = false;
  bool mShown = false;
  bool mOverlayBuilt = false;  // a step's overlay is up (shown or hidden)
  const TDTutorialStep* mShownStep = nullptr;  // whose overlay is up
  std::unique_ptr<file::ImageContainer> mFolder;
  std::vector<std::unique_ptr<layer::ImageLayer>> mImageLayers;
  std::vector<std::unique_ptr<layer::TextLayer>> mTextLayers;
  std::unique_ptr<layer::Layer> mPictureLayer;
  std::unique_ptr<layer::Layer> mTextLayer;
  std::unique_ptr<TDTutorialSkipButton> mSkipButton;
  SkipButtonMaker mSkipButtonMaker;

  std::unique_ptr<TDProfile> mProfile;
  std::uint64_t mProfileRevision = 0;
  TDMap* mMap = nullptr;
  layer::Layer* mRoot = nullptr;
  resource::ResourcePtr mFont;
  std::wstring mEvent;  // the event being offered, kept to reuse its storage
};
