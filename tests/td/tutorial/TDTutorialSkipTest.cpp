// The tutorial's skip button on the sample content, pressed and released as the board passes
// them on: the press puts the question on the board, the release over the button leaves it
// open; "cancel" keeps the tutorial, "ok" drops it for good and the profile says so.
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "Core/File/Profiles.h"
#include "Core/Render/Font.h"
#include "Src/td/data/TDProfile.h"
#include "Src/td/hud/results/HUDConfirmTutorialCancelDialog.h"
#include "Src/td/tutorial/TDTutorial.h"
#include "tests/td/tutorial/TutorialLevelFixture.h"

namespace {

constexpr float kTutorialFrame = 1.0f / 60.0f;

class TutorialSkipTest : public test::TutorialLevelTest<test::SampleScreenTest> {
 protected:
  // The first level as the game starts it: the first step is shown with its skip button.
  void StartLevel() {
    TutorialLevelTest::StartLevel();
    TDTutorial& tutorial = *TDTutorial::instance();
    ASSERT_TRUE(tutorial.shown());
    ASSERT_NE(tutorial.skipButton(), nullptr);
  }
  // What the board does: a press reaches the level unless a question is up; a release goes to
  // the question when there is one; a closed question goes at the next frame.
  void Press(int x, int y) {
    map->onMouseMove(x, y);
    if (!board.modalDialog) map->onMouseDown(x, y);
  }
  void Release(int x, int y) {
    if (board.modalDialog) {
      board.modalDialog->onMouseDown(x, y);
    } else {
      map->onMouseUp(x, y);
    }
  }
  void BoardFrame() {
    if (board.modalDialog && !board.modalDialog->open) board.modalDialog.reset();
    map->update(kTutorialFrame);
  }
  // Presses and releases the skip button; the question it put up.
  HUDConfirmTutorialCancelDialog* AskToSkip() {
    const math::Vector3& at = TDTutorial::instance()->skipButton()->layer().GetPosition();
    Press(static_cast<int>(at.x), static_cast<int>(at.y));
    auto* question = dynamic_cast<HUDConfirmTutorialCancelDialog*>(board.modalDialog.get());
    // The release over the button lands on no button of the question.
    Release(static_cast<int>(at.x), static_cast<int>(at.y));
    if (question) {
      EXPECT_TRUE(question->open);
    }
    return question;
  }
  // The centre of the question's button at that position (0 cancels, 1 confirms).
  static std::pair<int, int> ButtonCentre(const HUDModalDialog& question, std::size_t index) {
    const HUDButtonOver& button = *question.overButtons.at(index);
    const math::Rect& r = button.normalFrame().rect;
    return {r.x + r.width / 2 + static_cast<int>(button.offsetX), r.y + r.height / 2};
  }
  static bool ProfileOffersTheTutorial() { return TDProfile(*file::Profiles::Instance()).isTutorialAvailable(); }
};

TEST_F(TutorialSkipTest, TheQuestionComesFromTheSkipButtonAndCancelKeepsTheTutorial) {
  StartLevel();
  TDTutorial& tutorial = *TDTutorial::instance();
  // A press beside the button asks nothing.
  Press(600, 20);
  Release(600, 20);
  EXPECT_EQ(board.modalDialog, nullptr);

  HUDConfirmTutorialCancelDialog* question = AskToSkip();
  ASSERT_NE(question, nullptr);
  const auto [x, y] = ButtonCentre(*question, 0);
  Release(x, y);
  EXPECT_FALSE(question->open);
  BoardFrame();
  EXPECT_EQ(board.modalDialog, nullptr);
  EXPECT_TRUE(tutorial.enabled());
  EXPECT_TRUE(tutorial.shown());
  EXPECT_FALSE(root.GetChildren().empty());
  EXPECT_TRUE(ProfileOffersTheTutorial());
  // It can be asked again.
  EXPECT_NE(AskToSkip(), nullptr);
}

TEST_F(TutorialSkipTest, ConfirmingDropsTheTutorialForGoodAndTheProfileSaysSo) {
  StartLevel();
  TDTutorial& tutorial = *TDTutorial::instance();
  ASSERT_NE(map->reservedSpot, -1);  // the first step holds a spot for the first tower
  HUDConfirmTutorialCancelDialog* question = AskToSkip();
  ASSERT_NE(question, nullptr);
  const auto [x, y] = ButtonCentre(*question, 1);
  Release(x, y);
  BoardFrame();
  EXPECT_EQ(board.modalDialog, nullptr);
  EXPECT_FALSE(tutorial.enabled());
  EXPECT_FALSE(tutorial.shown());
  EXPECT_TRUE(root.GetChildren().empty());
  EXPECT_EQ(map->reservedSpot, -1);
  EXPECT_EQ(hud->blockUI(), 0);
  EXPECT_FALSE(ProfileOffersTheTutorial());
  // The skip button takes no presses any more, and a new level start does not bring it back.
  const math::Vector3& at = tutorial.skipButton()->layer().GetPosition();
  Press(static_cast<int>(at.x), static_cast<int>(at.y));
  EXPECT_EQ(board.modalDialog, nullptr);
  map.reset();
  map = std::make_unique<TDMap>(TDPorts{hud.get(), &tutorial, &sounds, nullptr, nullptr});
  hud->bind(*map);
  ASSERT_EQ(map->loadLevel(), QS_OK);
  tutorial.onEvent("unlock_window_close");
  EXPECT_FALSE(tutorial.enabled());
  EXPECT_FALSE(tutorial.shown());
}

}  // namespace
