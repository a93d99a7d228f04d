/*
 * Drives base::Task's per-frame cycle through a subclass that logs every start, update, finish and
 * deletion as "name:event" lines, then compares those logs with the expected order. Each test
 * builds a small parent/child tree and calls Update by hand, one call per frame. The expected logs
 * pin several rules. A child added to a parent waits in the pending list and joins in a later
 * Update. Children run before the parent's own OnUpdate. A failing result stops the rest of that
 * frame. Finished children are dropped, and they are deleted only when owned.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Core/Base/Task.h"

namespace {

using base::Task;

// Options handed in order to Task's constructor. The defaults give an unowned child that does not
// auto-finish and keeps its parent alive, and designated initializers such as {.autoFinish = true}
// change only the named field.
struct Flags {
  bool owned = false;
  bool autoFinish = false;
  bool keepsParentAlive = true;
};

// A task that records what happens to it as "name:event" lines.
class RecTask : public Task {
 public:
  // Always passes withLock as true. The log is held by reference, so the vector must outlive every
  // task, including ones deleted by an owning parent.
  RecTask(std::string name, std::vector<std::string>& log, Flags flags = {})
      : Task(flags.owned, flags.autoFinish, flags.keepsParentAlive, /*withLock=*/true),
        mName(std::move(name)),
        mLog(log) {}
  // Logging from the destructor lets tests count exactly how many times a parent deleted an owned
  // child.
  ~RecTask() override { mLog.push_back(mName + ":deleted"); }

  // Optional hooks for OnStart and OnUpdate; when a hook is empty its method returns QS_OK. Tests
  // set these hooks to add children from inside a running frame.
  std::function<QSResultEnum()> onStart;
  std::function<QSResultEnum()> onUpdate;
  // Exposes the protected SetFinished, so a test can finish a task from outside that task's own
  // update.
  void MarkFinished() { SetFinished(true); }

 protected:
  QSResultEnum OnStart() override {
    mLog.push_back(mName + ":start");
    return onStart ? onStart() : QS_OK;
  }
  QSResultEnum OnUpdate(float) override {
    mLog.push_back(mName + ":update");
    return onUpdate ? onUpdate() : QS_OK;
  }
  // Logs before delegating, so the log records the order in which finishes run across a tree.
  void Finish() override {
    mLog.push_back(mName + ":finish");
    Task::Finish();
  }

 private:
  std::string mName;
  std::vector<std::string>& mLog;
};

// The frame (1-based) in which `name` was first updated, 0 if never.
int FirstUpdateFrame(const std::vector<std::vector<std::string>>& frames, const std::string& name) {
  // Frames are stored from index 0 but reported from 1, so a match in frames[1] returns 2.
  for (std::size_t f = 0; f < frames.size(); ++f)
    for (const auto& line : frames[f])
      if (line == name + ":update") return static_cast<int>(f) + 1;
  return 0;
}

// Pins how many frames pass before a newly added child gets its first update, for three moments at
// which the child can be added.
TEST(TaskTest, FrameOfAnAddedChildsFirstUpdate) {
  enum class When { BeforeLoop, DuringSiblingUpdate, InParentOnUpdate };
  struct Case {
    When when;
    int expectedFrame;
  };
  // BeforeLoop: the child is pending before frame 1, joins during frame 1 and is first updated in
  // frame 2. DuringSiblingUpdate gives the same result. InParentOnUpdate adds the child after
  // frame 1's joining step has already run, so the child joins in frame 2 and is first updated in
  // frame 3.
  for (Case c : {Case{When::BeforeLoop, 2}, Case{When::DuringSiblingUpdate, 2}, Case{When::InParentOnUpdate, 3}}) {
    std::vector<std::string> log;
    RecTask parent("parent", log);
    RecTask sibling("sibling", log);
    RecTask added("added", log);
    // Only a child that has joined runs its onUpdate, so for the two mid-frame cases the sibling
    // joins in a warm-up frame first. Clearing the log drops that frame's entries.
    if (c.when != When::BeforeLoop) {
      parent.AddChild(&sibling);
      parent.Update(0.0f);  // the sibling joins
      log.clear();
    }
    int frame = 0;
    // Adds the child only when the captured counter says frame 1. The frame variable is captured
    // by reference, so the lambda reads the live loop value.
    auto addOnce = [&] {
      if (frame == 1) parent.AddChild(&added);
      return QS_OK;
    };
    if (c.when == When::BeforeLoop) parent.AddChild(&added);
    if (c.when == When::DuringSiblingUpdate) sibling.onUpdate = addOnce;
    if (c.when == When::InParentOnUpdate) parent.onUpdate = addOnce;

    std::vector<std::vector<std::string>> frames;
    // Four frames leave room past the latest expected frame, 3. A child that never updates makes
    // FirstUpdateFrame return 0.
    for (frame = 1; frame <= 4; ++frame) {
      log.clear();
      parent.Update(0.0f);
      frames.push_back(log);
    }
    EXPECT_EQ(FirstUpdateFrame(frames, "added"), c.expectedFrame) << static_cast<int>(c.when);
  }
}

TEST(TaskTest, AddedChildIsUpdatedAfterTheExistingOnes) {
  std::vector<std::string> log;
  RecTask parent("parent", log), a("a", log), b("b", log);
  parent.AddChild(&a);
  parent.Update(0.0f);
  // Runs in the second frame, while a is being updated. It adds b and then clears itself, so b is
  // added only once.
  a.onUpdate = [&] {
    parent.AddChild(&b);
    a.onUpdate = nullptr;
    return QS_OK;
  };
  parent.Update(0.0f);
  log.clear();
  parent.Update(0.0f);
  // b joined at the end of the frame in which it was added. In the next frame it starts and
  // updates after the existing child a, and both children run before the parent's own update.
  EXPECT_EQ(log, (std::vector<std::string>{"a:update", "b:start", "b:update", "parent:update"}));
}

TEST(TaskTest, AutoFinish) {
  struct Case {
    const char* label;
    std::vector<bool> childKeepsAlive;
    bool finished;
  };
  for (const Case& c : {Case{"no children", {}, true}, Case{"children without keep-alive", {false, false}, true},
                        Case{"one keep-alive child", {false, true}, false}}) {
    SCOPED_TRACE(c.label);
    std::vector<std::string> log;
    RecTask parent("parent", log, {.autoFinish = true});
    std::vector<std::unique_ptr<RecTask>> children;
    for (std::size_t i = 0; i < c.childKeepsAlive.size(); ++i) {
      children.push_back(std::make_unique<RecTask>("c" + std::to_string(i), log,
                                                   Flags{.keepsParentAlive = c.childKeepsAlive[i]}));
      parent.AddChild(children.back().get());
    }
    // Children join in the first update; the auto-finish check waits for an empty pending list.
    parent.Update(0.0f);
    // The first Update only moves the children out of the pending list. The auto-finish check
    // needs that list empty, so a second Update is required when there are children.
    if (!children.empty()) parent.Update(0.0f);
    // The parent finishes only when no child keeps it alive; for example, {false, true} leaves c1
    // holding it open.
    EXPECT_EQ(parent.IsFinished(), c.finished);
    EXPECT_EQ(parent.IsFinishRequested(), c.finished);
    if (c.finished && !children.empty()) {
      // Children first, then the parent.
      std::vector<std::string> finishes;
      for (const auto& line : log)
        if (line.ends_with(":finish")) finishes.push_back(line);
      // Finish runs on the children first, in the order they were added, and on the parent last.
      EXPECT_EQ(finishes, (std::vector<std::string>{"c0:finish", "c1:finish", "parent:finish"}));
    }
  }
}

TEST(TaskTest, FailingChildStopsLaterSiblingsMergeAndRemovalForThatFrame) {
  std::vector<std::string> log;
  RecTask parent("parent", log), a("a", log), b("b", log), c("c", log), pending("pending", log);
  for (RecTask* t : {&a, &b, &c}) parent.AddChild(t);
  parent.Update(0.0f);  // join
  parent.Update(0.0f);  // start
  // c is finished before the frame runs, so the frame's removal step would drop it if that step
  // were reached.
  c.MarkFinished();
  // Any result other than QS_OK from a child ends the frame at that child.
  b.onUpdate = [] { return static_cast<QSResultEnum>(7); };
  parent.AddChild(&pending);
  log.clear();
  EXPECT_EQ(parent.Update(0.0f), 7);  // the child's own code travels up unchanged
  // After b fails, neither c nor the parent's own OnUpdate runs.
  EXPECT_EQ(log, (std::vector<std::string>{"a:update", "b:update"}));
  EXPECT_EQ(parent.Children().size(), 3u);  // finished c not removed
  // The child added before the failing frame is still pending, because the frame ended before the
  // joining step.
  EXPECT_EQ(parent.PendingChildren().size(), 1u);
}

TEST(TaskTest, FailingOnStartIsReturnedAndNotRepeated) {
  std::vector<std::string> log;
  RecTask task("t", log);
  task.onStart = [] { return QS_FAIL; };
  // The first call returns the failure from OnStart and does not go on to update. The second call
  // does not start again; it only updates and returns QS_OK.
  EXPECT_EQ(task.Update(0.0f), QS_FAIL);
  EXPECT_EQ(task.Update(0.0f), QS_OK);
  EXPECT_EQ(log, (std::vector<std::string>{"t:start", "t:update"}));
}

// A finished child is removed on the next Update. Only a child built with owned set is deleted.
TEST(TaskTest, DroppedChildrenAreDeletedOnlyWhenOwned) {
  std::vector<std::string> log;
  RecTask parent("parent", log);
  // The owned child is heap-allocated and handed over to the parent. notOwned lives on the stack
  // and is only unlinked.
  auto* owned = new RecTask("owned", log, {.owned = true});
  RecTask notOwned("notOwned", log);
  parent.AddChild(owned);
  parent.AddChild(&notOwned);
  parent.Update(0.0f);
  owned->MarkFinished();
  notOwned.MarkFinished();
  log.clear();
  // This first Update drops both finished children. The expected log shows neither child's Finish
  // being called, and only the owned child deleted. The second Update runs the parent alone.
  parent.Update(0.0f);
  parent.Update(0.0f);
  EXPECT_TRUE(parent.HasNoChildren());
  // "notOwned:deleted" is logged only when the stack object leaves scope, after this check.
  EXPECT_EQ(log, (std::vector<std::string>{"owned:deleted", "parent:update", "parent:update"}));
}

TEST(TaskTest, FinishedChildWithChildrenStaysUntilItsLastChildIsGone) {
  std::vector<std::string> log;
  RecTask root("root", log), middle("middle", log), leaf("leaf", log);
  root.AddChild(&middle);
  middle.AddChild(&leaf);
  for (int i = 0; i < 3; ++i) root.Update(0.0f);  // middle joins, then leaf, then leaf starts
  middle.MarkFinished();
  log.clear();
  // middle is finished but still has leaf as a child, so it stays in the tree and is still
  // updated, after its child.
  root.Update(0.0f);
  EXPECT_EQ(root.Children().size(), 1u);
  EXPECT_EQ(log, (std::vector<std::string>{"leaf:update", "middle:update", "root:update"}));
  leaf.MarkFinished();
  root.Update(0.0f);  // middle drops leaf, then root drops middle in the same frame
  EXPECT_TRUE(middle.HasNoChildren());
  EXPECT_TRUE(root.HasNoChildren());
}

TEST(TaskTest, DeleteChildrenLeavesNoEntries) {
  std::vector<std::string> log;
  RecTask parent("parent", log);
  parent.AddChild(new RecTask("x", log, {.owned = true}));
  parent.AddChild(new RecTask("y", log, {.owned = true}));
  parent.Update(0.0f);
  parent.AddChild(new RecTask("z", log, {.owned = true}));  // still pending
  // Removes children that have joined as well as pending ones, deleting each owned child.
  parent.DeleteChildren();
  EXPECT_TRUE(parent.HasNoChildren());
  EXPECT_TRUE(parent.PendingChildren().empty());
  parent.Update(0.0f);  // nothing dangling is updated
  // Each child is deleted exactly once: neither the later Update nor the parent's destructor
  // deletes it again.
  for (const char* name : {"x:deleted", "y:deleted", "z:deleted"})
    EXPECT_EQ(std::count(log.begin(), log.end(), name), 1) << name;
}

}  // namespace
