/*
 * Tests dialog show and hide effects that the DialogEffectsManager singleton reads from XML. A
 * definition names a show file and a hide file, and a dialog name is assigned a definition.
 * Showing a dialog of that name through a FrameManager starts the show animation on its root
 * layer, and later Update calls advance it; ending the dialog runs the hide before the frame
 * leaves. The fixture stores small files that scale x linearly, so each Update is checked against
 * an exact interpolated scale. Several tests call SingletoneRegistry::DestroyAll so each run
 * starts from no definitions and no loaded resources.
 */
#include "Framework/Widget/DialogAnimEffects.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/Animation/AnimData.h"
#include "Core/Resource/ResourceManager.h"
#include "Framework/Animation/LayerAnim.h"
#include "Framework/Layer/Layer.h"
#include "Framework/Widget/DialogEffectsData.h"
#include "Framework/Widget/DialogEffectsManager.h"
#include "Framework/Widget/FrameManager.h"
#include "tests/Core/File/LayeredImageFixture.h"
#include "tests/Framework/Widget/WidgetTestSupport.h"
#include "tests/support/AnimFiles.h"

namespace {

using widget::DialogAnimEffects;
using widget::DialogEffectsManager;
using widget::FrameManager;
using widgettest::Log;
using widgettest::TestDialog;

using test::Str;

// Scale x from `from` to `to` over [0, duration].
test::AnimFileObject ScaleObject(float duration, float from, float to) {
  // Starts from an identity object and replaces only the x scale channel with a two-key linear
  // envelope. ScaleObject(1, 0.5, 1) gives 0.5 at 0, 0.75 at 0.5 and 1 at 1.
  test::AnimFileObject object = test::IdentityObject();
  object.channels[animation::ChannelScaleX] = test::LinearEnvelope({{0, from}, {duration, to}});
  return object;
}

// One definition, pop, names both files from SetUp, and the Options dialog is assigned to it.
// Tests that need preloading splice the attribute into its Anim element.
constexpr const char* kEffects =
    "<DialogEffects><Data><Anim name=\"pop\" show_anim_data=\"fx/show.anim\" hide_anim_data=\"fx/hide.anim\"/>"
    "</Data><Dialogs><Options effects=\"pop\"/></Dialogs></DialogEffects>";

class DialogEffectsTest : public test::LayeredImageTest {
 protected:
  void SetUp() override {
    LayeredImageTest::SetUp();
    // Show: scale 0.5 -> 1 over 1 s; hide: 1 -> 0.5 over 0.5 s.
    Put("fx/show.anim", Str(test::AnimFile(0, 1, {ScaleObject(1, 0.5f, 1)})));
    Put("fx/hide.anim", Str(test::AnimFile(0, 0.5f, {ScaleObject(0.5f, 1, 0.5f)})));
  }

  // A parse failure is reported, but the manager is still called, and the manager's own result is
  // returned for the case to check.
  static QSResultEnum Read(const std::string& xml) {
    tinyxml2::XMLDocument document;
    EXPECT_EQ(document.Parse(xml.c_str()), tinyxml2::XML_SUCCESS);
    return DialogEffectsManager::Instance()->Read(document.FirstChildElement("DialogEffects"));
  }

  // A dialog named "Options" shown modal; the manager keeps a pointer, the test owns it.
  std::unique_ptr<TestDialog> Show(FrameManager& manager, Log& log) {
    auto dialog = std::make_unique<TestDialog>("d", &log, "Options");
    dialog->only = {"show", "shown", "hide"};
    EXPECT_EQ(manager.ShowModal(dialog.get(), false), QS_OK);
    EXPECT_EQ(manager.Update(0), QS_OK);  // the effect joins the manager's tasks
    return dialog;
  }
  // Null when the dialog has no effect or has one of another kind.
  static DialogAnimEffects* Effects(const TestDialog& dialog) {
    return dynamic_cast<DialogAnimEffects*>(dialog.GetEffects());
  }
  static float ScaleX(const TestDialog& dialog) { return dialog.GetLayer()->GetScale().x; }
};

TEST_F(DialogEffectsTest, ReadingDefinitionsAndAssignments) {
  struct Case {
    const char* what;
    std::string data, dialogs;
    QSResultEnum result;
  };
  // A complete definition named a; appending it twice builds the duplicate-name case.
  const std::string good = "<Anim name=\"a\" show_anim_data=\"fx/show.anim\" hide_anim_data=\"fx/hide.anim\"/>";
  const Case cases[] = {
      {"nothing", "", "", QS_OK},
      {"one of each", good, "<Options effects=\"a\"/>", QS_OK},
      {"unknown creator", "<Fade name=\"a\" show_anim_data=\"x\" hide_anim_data=\"y\"/>", "", QS_FAIL},
      {"no name", "<Anim show_anim_data=\"x\" hide_anim_data=\"y\"/>", "", QS_FAIL},
      {"no show file", "<Anim name=\"a\" hide_anim_data=\"y\"/>", "", QS_FAIL},
      {"no hide file", "<Anim name=\"a\" show_anim_data=\"x\"/>", "", QS_FAIL},
      {"name twice", good + good, "", QS_FAIL},
      {"dialog without effects", good, "<Options/>", QS_FAIL},
      {"dialog twice", good, "<Options effects=\"a\"/><Options effects=\"a\"/>", QS_FAIL},
      {"preloaded file missing", "<Anim name=\"a\" show_anim_data=\"fx/none\" hide_anim_data=\"fx/hide.anim\" preload=\"\"/>",
       "", QS_FAIL},
      // Files are not looked at before the first show.
      {"missing file, not preloaded", "<Anim name=\"a\" show_anim_data=\"fx/none\" hide_anim_data=\"y\"/>", "", QS_OK},
  };
  // Every singleton is reset after each case; otherwise a from one case would still be defined in
  // the next and be read as a duplicate.
  for (const Case& c : cases) {
    EXPECT_EQ(Read("<DialogEffects><Data>" + c.data + "</Data><Dialogs>" + c.dialogs + "</Dialogs></DialogEffects>"),
              c.result)
        << c.what;
    base::SingletoneRegistry::DestroyAll();
  }
  // Definitions read before a failure stay.
  EXPECT_EQ(Read("<DialogEffects><Data>" + good + "<Fade name=\"b\"/></Data></DialogEffects>"), QS_FAIL);
  EXPECT_NE(DialogEffectsManager::Instance()->FindData("a"), nullptr);
}

TEST_F(DialogEffectsTest, PreloadLoadsWhileReadingAndOtherwiseAtTheFirstShow) {
  for (const bool preload : {true, false}) {
    SCOPED_TRACE(preload);
    std::string xml = kEffects;
    // Replaces the two characters "/>" that close the Anim element with a preload attribute
    // followed by the same closing, leaving the rest of the document unchanged.
    if (preload) xml.replace(xml.find("/></Data>"), 2, " preload=\"\"/>");
    ASSERT_EQ(Read(xml), QS_OK);
    const auto* data =
        dynamic_cast<const widget::DialogAnimEffectsData*>(DialogEffectsManager::Instance()->FindData("pop"));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->IsPreload(), preload);
    EXPECT_EQ(data->GetShowName(), L"fx/show.anim");
    {
      resource::ResourcePtr show = resource::ResourceManager::Get<animation::AnimData>(L"fx/show.anim");
      EXPECT_EQ(show->IsLoaded(), preload);
    }
    FrameManager manager;
    Log log;
    auto dialog = Show(manager, log);
    ASSERT_NE(Effects(*dialog), nullptr);
    // Without preload both files are loaded by the first show, so the hide file is loaded here in
    // either pass.
    EXPECT_TRUE(resource::ResourceManager::Get<animation::AnimData>(L"fx/hide.anim")->IsLoaded());
    // The dialog is freed, the manager updated and every singleton destroyed, so the next pass
    // reads and loads from nothing.
    dialog.reset();
    manager.Update(0);
    base::SingletoneRegistry::DestroyAll();
  }
}

// The definitions hold their animations to the end: the resource manager, made first in a
// game, still goes after them and finds nothing left over.
TEST_F(DialogEffectsTest, PreloadedAnimationsAreReleasedBeforeTheResourceManagerGoes) {
  // Creating the resource manager before reading makes it the older singleton, as in a game.
  resource::ResourceManager::Instance();
  std::string xml = kEffects;
  xml.replace(xml.find("/></Data>"), 2, " preload=\"\"/>");
  ASSERT_EQ(Read(xml), QS_OK);
  base::SingletoneRegistry::DestroyAll();
  // A message naming the preloaded file would mean an animation outlived its definition; the
  // captured output is printed if the check fails.
  EXPECT_FALSE(Logged("show.anim")) << system.debugOutput;
}

TEST_F(DialogEffectsTest, ShowThenHideRunTheirAnimationsAndTellTheDialog) {
  ASSERT_EQ(Read(kEffects), QS_OK);
  FrameManager manager;
  Log log;
  auto dialog = Show(manager, log);
  DialogAnimEffects* effects = Effects(*dialog);
  ASSERT_NE(effects, nullptr);
  EXPECT_EQ(log, (Log{"d show"}));  // not shown yet
  EXPECT_EQ(effects->GetState(), DialogAnimEffects::Showing);
  EXPECT_FLOAT_EQ(ScaleX(*dialog), 0.5f);  // the start applied at once

  // Halfway through the one-second show the scale is 0.5 + (1 - 0.5) * 0.5 = 0.75, and the dialog
  // is not yet told it is shown.
  ASSERT_EQ(manager.Update(0.5f), QS_OK);
  EXPECT_FLOAT_EQ(ScaleX(*dialog), 0.75f);
  EXPECT_EQ(log, (Log{"d show"}));
  // Time 1.2 clamps to 1.0, so scale, time and state all sit exactly at the end. The layer
  // animation is dropped and the dialog is told it is shown.
  ASSERT_EQ(manager.Update(0.7f), QS_OK);  // past the end: exactly the end
  EXPECT_EQ(ScaleX(*dialog), 1.0f);
  EXPECT_EQ(effects->GetTime(), 1.0f);
  EXPECT_EQ(effects->GetState(), DialogAnimEffects::Shown);
  EXPECT_EQ(effects->GetLayerAnim(), nullptr);
  EXPECT_EQ(log, (Log{"d show", "d shown"}));

  ASSERT_EQ(dialog->EndDialog(0), QS_OK);
  EXPECT_EQ(effects->GetState(), DialogAnimEffects::Hiding);
  // Half of the 0.5-second hide gives 1 - 0.5 * 0.5 = 0.75; the next update passes the hide's end
  // and leaves exactly 0.5.
  ASSERT_EQ(manager.Update(0.25f), QS_OK);
  EXPECT_FLOAT_EQ(ScaleX(*dialog), 0.75f);
  ASSERT_EQ(manager.Update(1.0f), QS_OK);
  EXPECT_EQ(ScaleX(*dialog), 0.5f);
  // Closed: the effect let go of the dialog and leaves the task list.
  EXPECT_EQ(dialog->GetEffects(), nullptr);
  // The frame and the effect's task go in this update, not inside the one that ended the hide.
  ASSERT_EQ(manager.Update(0), QS_OK);
  EXPECT_TRUE(manager.GetFrames().empty());
  EXPECT_TRUE(manager.HasNoChildren());
  EXPECT_EQ(log, (Log{"d show", "d shown", "d hide"}));
}

TEST_F(DialogEffectsTest, EndingWhileShowingHidesRightAfterTheShowEnds) {
  ASSERT_EQ(Read(kEffects), QS_OK);
  FrameManager manager;
  Log log;
  auto dialog = Show(manager, log);
  DialogAnimEffects* effects = Effects(*dialog);
  ASSERT_EQ(manager.Update(0.5f), QS_OK);
  // At 0.5 s into the show, the end request is only recorded and the show keeps running.
  ASSERT_EQ(dialog->EndDialog(0), QS_OK);
  EXPECT_TRUE(effects->IsHideRequested());
  EXPECT_EQ(effects->GetState(), DialogAnimEffects::Showing);
  // This update reaches the show's end and calls OnShown, then starts the hide at once from its
  // first key, scale 1.
  ASSERT_EQ(manager.Update(0.5f), QS_OK);
  EXPECT_EQ(log, (Log{"d show", "d shown"}));  // OnShown first
  EXPECT_EQ(effects->GetState(), DialogAnimEffects::Hiding);
  EXPECT_FALSE(effects->IsHideRequested());
  EXPECT_EQ(ScaleX(*dialog), 1.0f);  // the hide's start
  // The 0.5-second hide ends here, and the next update removes the frame.
  ASSERT_EQ(manager.Update(0.5f), QS_OK);
  ASSERT_EQ(manager.Update(0), QS_OK);
  EXPECT_TRUE(manager.GetFrames().empty());
}

// The effect must never reach a dialog that is gone (run under AddressSanitizer).
TEST_F(DialogEffectsTest, DialogsGoingWhileTheirEffectRuns) {
  ASSERT_EQ(Read(kEffects), QS_OK);
  {  // removed and destroyed now, halfway through the show
    FrameManager manager;
    Log log;
    auto dialog = Show(manager, log);
    ASSERT_EQ(manager.Update(0.25f), QS_OK);
    // release hands the dialog to the manager, which removes it with destroy 0.25 s into the show.
    // The following updates pass the point where the show would have ended.
    ASSERT_EQ(manager.RemoveFrame(dialog.release(), true, false), QS_OK);
    EXPECT_EQ(manager.Update(0.25f), QS_OK);
    EXPECT_EQ(manager.Update(2.0f), QS_OK);
    EXPECT_TRUE(manager.HasNoChildren());
  }
  {  // deleted by its owner halfway through the hide
    FrameManager manager;
    Log log;
    auto dialog = Show(manager, log);
    ASSERT_EQ(manager.Update(1.0f), QS_OK);
    ASSERT_EQ(dialog->EndDialog(0), QS_OK);
    ASSERT_EQ(manager.Update(0.1f), QS_OK);
    // The frame is removed without destroy, then deleted by the test 0.1 s into the hide; the next
    // update runs past the hide's end.
    ASSERT_EQ(manager.RemoveFrame(dialog.get(), false, false), QS_OK);
    dialog.reset();
    EXPECT_EQ(manager.Update(1.0f), QS_OK);
    EXPECT_TRUE(manager.HasNoChildren());
  }
  {  // an end code that destroys the dialog when the hide closes it
    FrameManager manager;
    Log log;
    auto dialog = Show(manager, log);
    bool gone = false;
    dialog->destroyed = &gone;
    ASSERT_EQ(manager.Update(1.0f), QS_OK);
    // The unique_ptr lets go because the dialog is destroyed once the hide closes it. The hide
    // ends in the first update and the dialog is freed in the next.
    ASSERT_EQ(dialog->EndDialog(1), QS_OK);
    dialog.release();
    EXPECT_EQ(manager.Update(1.0f), QS_OK);
    EXPECT_EQ(manager.Update(0), QS_OK);
    EXPECT_TRUE(gone);
    EXPECT_TRUE(manager.HasNoChildren());
  }
  {  // the effect stopped directly drops its animation at once
    FrameManager manager;
    Log log;
    auto dialog = Show(manager, log);
    DialogAnimEffects* effects = Effects(*dialog);
    ASSERT_NE(effects->GetLayerAnim(), nullptr);
    ASSERT_EQ(dialog->SetEffects(nullptr), QS_OK);  // stops the running one
    EXPECT_EQ(effects->GetLayerAnim(), nullptr);
    EXPECT_EQ(effects->GetTarget(), nullptr);
    EXPECT_EQ(manager.Update(0.5f), QS_OK);
    EXPECT_EQ(ScaleX(*dialog), 0.5f);  // nothing animates it any more
  }
}

TEST_F(DialogEffectsTest, ADialogWhoseEffectCannotBeMadeShowsWithoutOne) {
  test::AnimFileObject one = ScaleObject(1, 0.5f, 1);
  // two.anim holds two objects and none.anim holds none; both are readable files the effect cannot
  // use.
  Put("fx/two.anim", Str(test::AnimFile(0, 1, {one, one})));
  Put("fx/none.anim", Str(test::AnimFile(0, 1, {})));
  struct Case {
    const char* what;
    std::string xml;
  };
  const Case cases[] = {
      {"undefined effect", "<DialogEffects><Dialogs><Options effects=\"nope\"/></Dialogs></DialogEffects>"},
      {"missing file",
       "<DialogEffects><Data><Anim name=\"p\" show_anim_data=\"fx/missing\" hide_anim_data=\"fx/hide.anim\"/></Data>"
       "<Dialogs><Options effects=\"p\"/></Dialogs></DialogEffects>"},
      {"two objects",
       "<DialogEffects><Data><Anim name=\"p\" show_anim_data=\"fx/show.anim\" hide_anim_data=\"fx/two.anim\"/></Data>"
       "<Dialogs><Options effects=\"p\"/></Dialogs></DialogEffects>"},
      {"no object",
       "<DialogEffects><Data><Anim name=\"p\" show_anim_data=\"fx/none.anim\" hide_anim_data=\"fx/hide.anim\"/></Data>"
       "<Dialogs><Options effects=\"p\"/></Dialogs></DialogEffects>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Reading succeeds in every case, since names and files are checked only when the dialog is
    // shown.
    ASSERT_EQ(Read(c.xml), QS_OK);
    {
      FrameManager manager;
      Log log;
      auto dialog = Show(manager, log);
      // Shown without an effect, the dialog is told show and shown in the same update, and the log
      // carries a warning.
      EXPECT_EQ(log, (Log{"d show", "d shown"}));
      EXPECT_EQ(dialog->GetEffects(), nullptr);
      EXPECT_TRUE(Logged("shown without its effect"));
      ASSERT_EQ(dialog->EndDialog(0), QS_OK);  // and it closes
      ASSERT_EQ(manager.Update(0), QS_OK);
      EXPECT_TRUE(manager.GetFrames().empty());
    }
    // Resets the singletons, then gives the log a debug output again and clears the captured text,
    // so the next case's Logged check sees only its own messages.
    base::SingletoneRegistry::DestroyAll();
    base::MainLog::Instance()->AddTextOutput(std::make_unique<base::LogDebugOutput>());
    system.debugOutput.clear();
  }
}

#ifdef TD_CONTENT_DIR
// The sample content's "dialog" effect, as "data/game.xml" assigns it to the options dialog.
class SampleDialogEffectTest : public ::testing::Test {
 protected:
  // Runs from the content directory so that data/game.xml and the files it names resolve; TearDown
  // destroys the singletons before returning to the previous directory.
  void SetUp() override {
    mPrevious = platform::GetCurrentDirectory();
    ASSERT_TRUE(platform::ChangeDirectory(TD_CONTENT_DIR));
  }
  void TearDown() override {
    base::SingletoneRegistry::DestroyAll();
    platform::ChangeDirectory(mPrevious);
  }
  test::FakeSystem system;
  std::string mPrevious;
};

TEST_F(SampleDialogEffectTest, TheOptionsDialogGrowsAboutTheFrameCentreAndEndsAtIdentity) {
  tinyxml2::XMLDocument document;
  ASSERT_EQ(document.LoadFile("data/game.xml"), tinyxml2::XML_SUCCESS);
  const tinyxml2::XMLElement* game = document.FirstChildElement("Game");
  ASSERT_NE(game, nullptr);
  // Only the DialogEffects element inside the file's Game element is read.
  ASSERT_EQ(DialogEffectsManager::Instance()->Read(game->FirstChildElement("DialogEffects")), QS_OK);

  FrameManager manager;
  Log log;
  auto dialog = std::make_unique<TestDialog>("d", &log, "Options");
  dialog->only = {"shown", "hide"};
  ASSERT_EQ(manager.ShowModal(dialog.get(), false), QS_OK);
  ASSERT_EQ(manager.Update(0), QS_OK);  // the effect joins the manager's tasks
  layer::Layer* root = dialog->GetLayer();
  // The frame's centre stays where it is while the dialog grows.
  const auto centreStays = [&] {
    // For (512, 384) to stay fixed, the position must be 512 * (1 - scale) in x and 384 * (1 -
    // scale) in y: (102.4, 76.8) at scale 0.8 and (51.2, 38.4) at 0.9.
    const math::Vector3& p = root->GetPosition();
    const math::Vector3& s = root->GetScale();
    EXPECT_NEAR(512.0f * s.x + p.x, 512.0f, 1e-3f);
    EXPECT_NEAR(384.0f * s.y + p.y, 384.0f, 1e-3f);
  };
  // The show starts at scale 0.8 and alpha 0; 0.125 s later the scale is 0.9 and the alpha 0.5.
  EXPECT_FLOAT_EQ(root->GetScale().x, 0.8f);
  EXPECT_FLOAT_EQ(root->GetScale().y, 0.8f);
  EXPECT_EQ(root->GetAlpha(), 0.0f);
  centreStays();
  ASSERT_EQ(manager.Update(0.125f), QS_OK);
  EXPECT_NEAR(root->GetScale().x, 0.9f, 1e-5f);
  EXPECT_NEAR(root->GetAlpha(), 0.5f, 1e-5f);
  centreStays();
  // Past the show's end every value is exact: scale 1 on all axes, position at the origin and
  // alpha 1.
  ASSERT_EQ(manager.Update(0.2f), QS_OK);
  EXPECT_EQ(log, (Log{"d shown"}));
  EXPECT_EQ(root->GetScale().x, 1.0f);
  EXPECT_EQ(root->GetScale().y, 1.0f);
  EXPECT_EQ(root->GetScale().z, 1.0f);
  EXPECT_EQ(root->GetPosition().x, 0.0f);
  EXPECT_EQ(root->GetPosition().y, 0.0f);
  EXPECT_EQ(root->GetAlpha(), 1.0f);

  ASSERT_EQ(dialog->EndDialog(0), QS_OK);
  // The hide goes back the same way: scale 0.9 after 0.1 s, then 0.8 with alpha 0 after 0.2 s, and
  // the frame leaves on the next update.
  ASSERT_EQ(manager.Update(0.1f), QS_OK);
  EXPECT_NEAR(root->GetScale().x, 0.9f, 1e-5f);
  centreStays();
  ASSERT_EQ(manager.Update(0.1f), QS_OK);
  EXPECT_FLOAT_EQ(root->GetScale().x, 0.8f);
  EXPECT_EQ(root->GetAlpha(), 0.0f);
  ASSERT_EQ(manager.Update(0), QS_OK);
  EXPECT_TRUE(manager.GetFrames().empty());
  EXPECT_EQ(log, (Log{"d shown", "d hide"}));
}
#endif

}  // namespace
