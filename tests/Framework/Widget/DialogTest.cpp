/*
 * Checks how a dialog shown modally through a FrameManager closes, and how a dialog effect
 * attaches to it, runs and is released. FakeEffects writes each show, hide and stop into the same
 * Log the dialog writes to. This lets the tests check how effect and dialog steps interleave, and
 * its destructor sets a flag so each test can see when an effect is deleted. The fixture destroys
 * every registered singleton after each test, so DialogEffectsManager state does not carry over.
 */
#include "Framework/Widget/Dialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Core/Base/SingletoneRegistry.h"
#include "Framework/Widget/DialogEffects.h"
#include "Framework/Widget/DialogEffectsManager.h"
#include "Framework/Widget/FrameManager.h"
#include "tests/Framework/Widget/WidgetTestSupport.h"

namespace {

using widget::FrameManager;
using widgettest::Log;
using widgettest::TestDialog;

class FakeEffects : public widget::DialogEffects {
 public:
  FakeEffects(Log* log, bool* gone) : mLog(log), mGone(gone) {}
  // Sets the caller's flag, so the bool must outlive the effect; the tests read it after the
  // manager has deleted the effect.
  ~FakeEffects() override { *mGone = true; }
  QSResultEnum Show() override {
    mLog->push_back("fx show");
    return QS_OK;
  }
  QSResultEnum Hide() override {
    mLog->push_back("fx hide");
    return QS_OK;
  }
  // Logs first, then runs the base Stop, so the base class's own stop handling still happens.
  void Stop() override {
    mLog->push_back("fx stop");
    widget::DialogEffects::Stop();
  }

 private:
  Log* mLog;
  bool* mGone;
};

class DialogTest : public ::testing::Test {
 protected:
  // Runs after every test so DialogEffectsManager, reached through Instance(), starts each test
  // fresh.
  void TearDown() override { base::SingletoneRegistry::DestroyAll(); }
};

TEST_F(DialogTest, WithoutAnEffectADialogShowsAndClosesAtOnce) {
  struct Case {
    int code;
    bool destroyed;
  };
  // In these cases codes 1 and 0x1ff expect the dialog to be destroyed when it closes, while 0 and
  // 0x100 expect it to stay alive and keep its end code.
  const Case cases[] = {{0, false}, {1, true}, {0x100, false}, {0x1ff, true}};
  for (const std::string name : {"", "Options"}) {  // a name without an assigned effect too
    for (const Case& c : cases) {
      SCOPED_TRACE(name + " " + std::to_string(c.code));
      Log log;
      FrameManager manager;
      auto dialog = std::make_unique<TestDialog>("d", &log, name);
      bool gone = false;
      dialog->destroyed = &gone;
      // Keeps the log to the events the expectations below name.
      dialog->only = {"show", "shown", "focus", "hide"};
      ASSERT_EQ(manager.ShowModal(dialog.get(), false), QS_OK);
      EXPECT_EQ(log, (Log{"d show", "d shown", "d focus"}));

      log.clear();
      EXPECT_EQ(dialog->EndDialog(c.code), QS_OK);
      EXPECT_EQ(manager.GetFrames().size(), 1u);  // closes at the next update
      TestDialog* raw = dialog.get();
      // Ownership goes to the manager before the update that destroys the dialog, so the
      // unique_ptr does not delete it a second time.
      if (c.destroyed) dialog.release();
      EXPECT_EQ(manager.Update(0), QS_OK);
      EXPECT_TRUE(manager.GetFrames().empty());
      EXPECT_EQ(gone, c.destroyed);
      if (!c.destroyed) {
        EXPECT_EQ(raw->GetEndCode(), static_cast<std::uint32_t>(c.code));
        EXPECT_EQ(log, (Log{"d hide"}));
        // Closing one that is not shown fails.
        EXPECT_EQ(raw->Close(), QS_FAIL);
      }
    }
  }
}

TEST_F(DialogTest, AnEffectRunsAsAChildTaskAndHidesBeforeTheClose) {
  Log log;
  FrameManager manager;
  auto* dialog = new TestDialog("d", &log);
  bool dialogGone = false;
  dialog->destroyed = &dialogGone;
  dialog->only = {"shown", "hide"};
  manager.ShowModal(dialog, false);
  log.clear();

  bool effectGone = false;
  auto* effects = new FakeEffects(&log, &effectGone);
  ASSERT_EQ(dialog->SetEffects(effects), QS_OK);
  EXPECT_EQ(dialog->GetEffects(), effects);
  EXPECT_EQ(effects->GetTarget(), dialog);
  // The effect waits as a pending child task and joins the running children only at the next
  // update.
  EXPECT_EQ(manager.PendingChildren().size(), 1u);
  EXPECT_EQ(log, (Log{"fx show"}));  // OnShown waits for the effect

  log.clear();
  EXPECT_EQ(dialog->EndDialog(1), QS_OK);
  EXPECT_EQ(log, (Log{"fx hide"}));
  ASSERT_EQ(manager.Update(0), QS_OK);
  EXPECT_EQ(manager.GetFrames().size(), 1u);  // the effect closes it when hidden
  EXPECT_EQ(manager.Children().size(), 1u);

  // The effect ends: the dialog closes and, destroyed, stops the effect.
  log.clear();
  // Stands in for the effect finishing its hide.
  dialog->Close();
  ASSERT_EQ(manager.Update(0), QS_OK);
  EXPECT_TRUE(dialogGone);
  EXPECT_EQ(log, (Log{"d hide", "fx stop"}));
  EXPECT_FALSE(effectGone);
  EXPECT_EQ(effects->GetTarget(), nullptr);
  // The stopped effect is deleted one update after the dialog, which is why effectGone is still
  // false above.
  ASSERT_EQ(manager.Update(0), QS_OK);  // the finished task leaves and is deleted
  EXPECT_TRUE(effectGone);
  EXPECT_TRUE(manager.Children().empty());
}

TEST_F(DialogTest, ReplacingOrLosingTheEffectLeavesNoStalePointer) {
  Log log;
  // Held in a unique_ptr so the test can destroy the manager while the dialog, a stack object,
  // stays alive.
  auto manager = std::make_unique<FrameManager>();
  TestDialog dialog("d", &log);
  dialog.only = {"shown"};
  manager->ShowModal(&dialog, false);
  bool firstGone = false;
  bool secondGone = false;
  auto* first = new FakeEffects(&log, &firstGone);
  dialog.SetEffects(first);
  manager->Update(0);
  log.clear();

  // A new effect stops the first; none at all shows the dialog at once.
  auto* second = new FakeEffects(&log, &secondGone);
  dialog.SetEffects(second);
  EXPECT_EQ(log, (Log{"fx stop", "fx show"}));
  manager->Update(0);
  EXPECT_TRUE(firstGone);
  log.clear();
  // With no effect, the dialog's shown step runs at once instead of waiting.
  dialog.SetEffects(nullptr);
  EXPECT_EQ(log, (Log{"fx stop", "d shown"}));
  EXPECT_EQ(dialog.GetEffects(), nullptr);

  // An effect deleted with the frame manager clears the dialog's pointer.
  bool thirdGone = false;
  auto* third = new FakeEffects(&log, &thirdGone);
  dialog.SetEffects(third);
  manager->Update(0);
  // Destroying the manager deletes the running effect and must clear both the dialog's effect
  // pointer and its manager pointer.
  manager.reset();
  EXPECT_TRUE(thirdGone);
  EXPECT_EQ(dialog.GetEffects(), nullptr);
  EXPECT_EQ(dialog.GetManager(), nullptr);

  // Not shown: the effect cannot run and is dropped.
  bool fourthGone = false;
  // The dialog has no manager now, so SetEffects fails and still deletes the effect it was given.
  EXPECT_EQ(dialog.SetEffects(new FakeEffects(&log, &fourthGone)), QS_FAIL);
  EXPECT_TRUE(fourthGone);
  EXPECT_EQ(dialog.GetEffects(), nullptr);
}

TEST_F(DialogTest, NoEffectIsDefinedYet) {
  TestDialog dialog("d", nullptr, "Options");
  Log log;
  bool gone = false;
  // A non-null start value proves that GetEffects writes nullptr rather than leaving the pointer
  // untouched.
  FakeEffects placeholder(&log, &gone);
  widget::DialogEffects* effects = &placeholder;
  EXPECT_EQ(widget::DialogEffectsManager::Instance()->GetEffects(&dialog, effects), QS_OK);
  EXPECT_EQ(effects, nullptr);
  EXPECT_EQ(widget::DialogEffectsManager::Instance()->Read(nullptr), QS_OK);
}

}  // namespace
