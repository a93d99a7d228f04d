/*
 * Tests the widget type records and the widget tree. They cover the order of attach, show, hide
 * and detach notices, how child layers are parented, how disable notices spread, and how removal
 * behaves on failure. They also cover depth-first updates, draw hooks and key routing. Most tests
 * use Tree: a board shown through a FrameManager and a branch p holding a leaf a. p is not yet
 * attached to the board, so each test attaches it and sees the notices that causes.
 */
#include "Framework/Widget/Widget.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Framework/Layer/Layer.h"
#include "Framework/Widget/Button.h"
#include "Framework/Widget/Frame.h"
#include "Framework/Widget/Slider.h"
#include "Framework/Widget/WidgetTypeInfo.h"
#include "tests/Framework/Widget/WidgetTestSupport.h"

namespace {

using widget::FrameManager;
using widget::Widget;
using widget::WidgetTypeInfo;
using widgettest::Board;
using widgettest::Log;
using widgettest::Probe;

// Each record is built from its parent and adds its 1-based index among the parent's children at
// the byte for its level. second is 2; its second child level2b is 2 + (2 << 8) = 0x202; level3
// adds 1 << 16 to give 0x10202, and level4 adds 1 << 24. level5 is at level 5 with no byte left,
// and its value is 0.
TEST(WidgetTypeInfoTest, EachLevelTakesOneByteOfTheValue) {
  WidgetTypeInfo root;
  WidgetTypeInfo first(root);
  WidgetTypeInfo second(root);
  WidgetTypeInfo level2(second);
  WidgetTypeInfo level2b(second);
  WidgetTypeInfo level3(level2b);
  WidgetTypeInfo level4(level3);
  WidgetTypeInfo level5(level4);
  struct Case {
    const WidgetTypeInfo* info;
    std::uint32_t value;
    std::uint32_t level;
  };
  const Case cases[] = {
      {&root, 0, 0},         {&first, 1, 1},          {&second, 2, 1},         {&level2, 0x102, 2},
      {&level2b, 0x202, 2},  {&level3, 0x10202, 3},   {&level4, 0x1010202, 4}, {&level5, 0, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.info->GetValue(), c.value) << c.level;
    EXPECT_EQ(c.info->GetLevel(), c.level);
  }
  // Only direct children count, so level2b's child does not raise second's count.
  EXPECT_EQ(root.GetChildCount(), 2);
  EXPECT_EQ(second.GetChildCount(), 2);
}

// Frame, Button and Slider each have their own level-1 record under the level-0 Widget record,
// with distinct values.
TEST(WidgetTypeInfoTest, ClassRecordsAreDistinctChildrenOfTheWidgetRecord) {
  const std::vector<const WidgetTypeInfo*> records = {&widget::Frame::TypeInfo(), &widget::Button::TypeInfo(),
                                                      &widget::Slider::TypeInfo()};
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i]->GetLevel(), 1u);
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(records[i]->GetValue(), records[j]->GetValue());
  }
  EXPECT_EQ(Widget::TypeInfo().GetLevel(), 0u);
  widget::Button button;
  Board board("b", nullptr, 0, 0, 1, 1);
  EXPECT_EQ(&button.GetTypeInfo(), &widget::Button::TypeInfo());
  EXPECT_EQ(&board.GetTypeInfo(), &widget::Frame::TypeInfo());  // boards keep the frame's record
}

// A shown board with a branch p holding a leaf a.
struct Tree {
  // The board is shown through the manager; only a is attached to p here, and p is left
  // unattached.
  Tree() {
    manager.AddFrame(&board, false, false, false);
    p.AttachChild(&a, nullptr);
    log.clear();
  }
  // Detaches p and any other children before the members are destroyed, since the destructor body
  // runs first.
  ~Tree() { board.RemoveAllChildren(false, false); }

  Log log;
  Board board{"board", &log, 0, 0, 100, 100};
  Probe p{"p", &log, 0, 0, 50, 50};
  Probe a{"a", &log, 0, 0, 10, 10};
  FrameManager manager;
};

TEST(WidgetTreeTest, AttachingAndRemovingReachTheWholeSubtreeInOrder) {
  Tree tree;
  ASSERT_EQ(tree.board.AttachChild(&tree.p, nullptr), QS_OK);
  // Attach notices reach the whole subtree, parent before child, before any show notice; the show
  // notices come because the board is shown.
  EXPECT_EQ(tree.log, (Log{"p attach", "a attach", "p show", "a show"}));
  EXPECT_EQ(tree.a.GetFrame(), &tree.board);
  EXPECT_EQ(tree.a.GetFrameManager(), &tree.manager);
  EXPECT_EQ(tree.p.GetLayer()->GetParent(), tree.board.GetLayer());
  EXPECT_EQ(tree.a.GetLayer()->GetParent(), tree.p.GetLayer());

  tree.log.clear();
  ASSERT_EQ(tree.board.RemoveChild(&tree.p), QS_OK);
  // Removal mirrors attachment: hide notices for the whole subtree, then detach notices.
  EXPECT_EQ(tree.log, (Log{"p hide", "a hide", "p detach", "a detach"}));
  EXPECT_EQ(tree.p.GetParent(), nullptr);
  EXPECT_EQ(tree.a.GetFrame(), nullptr);
  EXPECT_EQ(tree.p.GetLayer()->GetParent(), nullptr);
  EXPECT_TRUE(tree.board.GetChildren().empty());

  // Attached to a frame that is not shown: attach only.
  tree.manager.RemoveFrame(&tree.board, false, false);
  tree.log.clear();
  tree.board.AddChild(&tree.p);
  EXPECT_EQ(tree.log, (Log{"p attach", "a attach"}));
}

TEST(WidgetTreeTest, ChildrenAreAttachedUnderTheLayerGiven) {
  Tree tree;
  layer::Layer holder;
  tree.board.GetLayer()->AddChild(&holder);
  // The second argument chooses the layer parent; with nullptr the child goes under the parent
  // widget's own layer.
  tree.board.AttachChild(&tree.p, &holder);
  EXPECT_EQ(tree.p.GetLayer()->GetParent(), &holder);
  // Moving the widget to another parent takes it out of the first, with its notices.
  tree.log.clear();
  Probe q("q", &tree.log, 0, 0, 1, 1);
  tree.board.AttachChild(&q, nullptr);
  tree.log.clear();
  q.AttachChild(&tree.p, nullptr);
  // Moving p under another parent gives the full remove sequence followed by the full
  // attach-and-show sequence.
  EXPECT_EQ(tree.log, (Log{"p hide", "a hide", "p detach", "a detach", "p attach", "a attach", "p show", "a show"}));
  EXPECT_EQ(tree.p.GetParent(), &q);
  EXPECT_TRUE(holder.GetChildren().empty());
  EXPECT_EQ(tree.p.GetLayer()->GetParent(), q.GetLayer());
  // A widget cannot become its own descendant.
  EXPECT_EQ(tree.a.AttachChild(&q, nullptr), QS_FAIL);
  EXPECT_EQ(q.GetParent(), &tree.board);
  q.RemoveAllChildren(false, false);
  tree.board.RemoveChild(&q);
  tree.board.GetLayer()->RemoveChild(&holder);
}

TEST(WidgetTreeTest, DisableNoticesReachTheDescendantsWhoseFlagChanges) {
  // Unless noted, p is attached to the board before the step and the log taken after.
  struct Case {
    const char* name;
    std::function<void(Tree&)> act;
    Log log;
    bool pDisabled;
    bool aDisabled;
    // False for the cases that attach p themselves inside act.
    bool attachFirst = true;
  };
  const std::vector<Case> cases = {
      {"own flag: no notice to itself", [](Tree& t) { t.p.SetDisabled(true); }, {"a disable 1"}, true, true},
      {"through the frame", [](Tree& t) { t.board.SetDisabled(true); }, {"p disable 1", "a disable 1"}, true, true},
      {"enabled again",
       [](Tree& t) {
         t.board.SetDisabled(true);
         t.board.SetDisabled(false);
       },
       {"p disable 1", "a disable 1", "p disable 0", "a disable 0"}, false, false},
      {"a child's own flag keeps its subtree disabled",
       [](Tree& t) {
         t.p.SetDisabled(true);
         t.board.SetDisabled(true);
         t.board.SetDisabled(false);
       },
       {"a disable 1", "p disable 1", "p disable 1"}, true, true},
      {"attached under a disabled parent",
       [](Tree& t) {
         t.board.SetDisabled(true);
         t.board.AttachChild(&t.p, nullptr);
       },
       {"p attach", "a attach", "p show", "a show", "p disable 1", "a disable 1"}, true, true, false},
      {"removed from a disabled parent",
       [](Tree& t) {
         t.board.SetDisabled(true);
         t.board.AttachChild(&t.p, nullptr);
         t.board.RemoveChild(&t.p);
       },
       {"p attach", "a attach", "p show", "a show", "p disable 1", "a disable 1", "p disable 0", "a disable 0",
        "p hide", "a hide", "p detach", "a detach"},
       false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tree tree;
    // Attaching before clearing keeps the attach notices out of the compared log.
    if (c.attachFirst) tree.board.AttachChild(&tree.p, nullptr);
    tree.log.clear();
    c.act(tree);
    EXPECT_EQ(tree.log, c.log);
    EXPECT_EQ(tree.p.IsDisabled(), c.pDisabled);
    EXPECT_EQ(tree.a.IsDisabled(), c.aDisabled);
  }
}

// The failure from OnDetach is returned, yet p is removed and the frame is cleared for the whole
// subtree.
TEST(WidgetTreeTest, AFailingDetachStillClearsTheFramesAndRemovesTheChild) {
  Tree tree;
  tree.board.AttachChild(&tree.p, nullptr);
  tree.p.results["detach"] = QS_FAIL;
  EXPECT_EQ(tree.board.RemoveChild(&tree.p), QS_FAIL);
  EXPECT_EQ(tree.p.GetFrame(), nullptr);
  EXPECT_EQ(tree.a.GetFrame(), nullptr);
  EXPECT_EQ(tree.p.GetParent(), nullptr);
  EXPECT_TRUE(tree.board.GetChildren().empty());
}

// RemoveChild acts on direct children only; a grandchild is refused with no notice and keeps its
// frame and parent.
TEST(WidgetTreeTest, RemovingAWidgetThatIsNotAChildLeavesItAlone) {
  Tree tree;
  tree.board.AttachChild(&tree.p, nullptr);
  tree.log.clear();
  EXPECT_EQ(tree.board.RemoveChild(&tree.a), QS_FAIL);  // a grandchild
  EXPECT_TRUE(tree.log.empty());
  EXPECT_EQ(tree.a.GetFrame(), &tree.board);
  EXPECT_EQ(tree.a.GetParent(), &tree.p);
}

// Updates run pre-order: board, p, a, then b. A failure in a stops the walk, so b is not updated
// and Update returns QS_FAIL.
TEST(WidgetTreeTest, UpdatesRunDepthFirstAndStopAtTheFirstError) {
  Tree tree;
  tree.board.AttachChild(&tree.p, nullptr);
  Probe b("b", &tree.log, 0, 0, 1, 1);
  tree.board.AttachChild(&b, nullptr);
  tree.log.clear();
  EXPECT_EQ(tree.manager.Update(0.5f), QS_OK);
  EXPECT_EQ(tree.log, (Log{"board update", "p update", "a update", "b update"}));
  tree.log.clear();
  tree.a.results["update"] = QS_FAIL;
  EXPECT_EQ(tree.manager.Update(0.5f), QS_FAIL);
  EXPECT_EQ(tree.log, (Log{"board update", "p update", "a update"}));
  tree.board.RemoveChild(&b);
}

// SetListener's second argument chooses whether the layer's pre- and post-draw calls go to the
// listener. A null listener gives no calls even with the hook asked for.
TEST(WidgetTreeTest, DrawHooksFollowTheListener) {
  Log log;
  Probe p("p", &log, 0, 0, 1, 1);
  Probe other("other", &log, 0, 0, 1, 1);
  struct Case {
    const char* name;
    widget::WidgetListener* listener;
    bool hook;
    Log log;
  };
  const Case cases[] = {
      {"hooked", &p, true, {"p predraw", "p postdraw"}},
      {"another listener", &other, true, {"other predraw", "other postdraw"}},
      {"no hook", &p, false, {}},
      {"no listener", nullptr, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    // The same p runs every case; each case replaces the listener and hook set by the one before.
    p.SetListener(c.listener, c.hook);
    EXPECT_EQ(p.GetLayer()->DrawTree(nullptr), QS_OK);
    EXPECT_EQ(log, c.log);
  }
  // A layer the widget does not own loses the hooks with the widget.
  layer::Layer kept;
  {
    // The layer is declared outside the block, so it outlives the widget that hooked it.
    auto temporary = std::make_unique<Probe>("t", &log, 0, 0, 1, 1);
    temporary->SetLayer(&kept, false, true);
    EXPECT_NE(kept.GetPreDrawHook().Get(), nullptr);
  }
  EXPECT_EQ(kept.GetPreDrawHook().Get(), nullptr);
  EXPECT_EQ(kept.GetPostDrawHook().Get(), nullptr);
}

// Key calls on a frame go to its key target, here the board itself, and not to children such as p.
TEST(WidgetTreeTest, KeysGivenToAFrameReachItsKeyTargetOnly) {
  Tree tree;
  tree.board.AttachChild(&tree.p, nullptr);
  tree.log.clear();
  EXPECT_EQ(tree.board.GetKeyTarget(), &tree.board);
  EXPECT_EQ(tree.board.KeyDown(13), QS_OK);
  EXPECT_EQ(tree.board.Char(L'a'), QS_OK);
  EXPECT_EQ(tree.log, (Log{"board keydown 13", "board char 97"}));
  // A frame with no listener drops the key and still returns QS_OK.
  widget::Frame bare;  // no listener: dropped
  EXPECT_EQ(bare.KeyUp(13), QS_OK);
}

}  // namespace
