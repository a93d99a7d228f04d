// The particle system and its emitters over a recording library: the file's load, the folder
// walk, templates and instances, and the play-state machine as the calls it makes.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Core/Particles/ParticleEmitter.h"
#include "Core/Particles/ParticleSystem.h"
#include "tests/Core/File/LayeredImageFixture.h"
#include "tests/Core/Particles/RecordingLibrary.h"

namespace {

using render::ParticleEmitter;
using render::ParticleSystem;
using Calls = std::vector<std::string>;

// Each test gets a script that the recording library answers from and writes its calls into. The
// helpers load the singleton system over that library, and Fresh tears every singleton down so
// that a loop of cases can load again from nothing.
class ParticleSystemTest : public test::LayeredImageTest {
 protected:
  void SetUp() override {
    LayeredImageTest::SetUp();
    // The default tree holds one emitter, "spark", at the root, so a load yields exactly one
    // template unless a test replaces the tree.
    script.folders[""] = {{"spark", true}};
  }

  // The singleton on the recording library, the file "fx/effects.ptc" loaded.
  ParticleSystem& Loaded() {
    // Tests that write their own files set filesWritten first, so the default file is written only
    // when nothing else was.
    if (!filesWritten) Put("fx/effects.ptc", "particles");
    ParticleSystem& system = *ParticleSystem::Instance();
    system.SetBaseFolder("fx/");
    // The name is given without its extension and after the base folder; the first test expects
    // "fx/effects" to be tried before "fx/effects.ptc". No render is passed here.
    system.Load("effects", nullptr);
    return system;
  }
  // A new instance of "spark"; the calls made so far are forgotten.
  std::unique_ptr<ParticleEmitter> Spark() {
    std::unique_ptr<ParticleEmitter> emitter = Loaded().CreateEmitter("spark");
    // Clearing here drops the calls of the load and of the duplicate, so a test sees only what it
    // does with the instance.
    Forget();
    return emitter;
  }
  // Every singleton goes (the system with its file and templates); the log is kept.
  void Fresh() {
    base::SingletoneRegistry::DestroyAll();
    base::MainLog::Instance()->AddTextOutput(std::make_unique<base::LogDebugOutput>());
    // The script outlives each case, so Fresh puts back the interrupt and interval answers that
    // the state tests change.
    script.interrupt = false;
    script.inInterval = true;
  }
  void Forget() {
    script.calls.clear();
    script.handles.clear();
  }

  test::ParticleScript script;
  bool filesWritten = false;
  // The factory builds a recording library over this fixture's script. The script is declared
  // first, so it is constructed before the scope that installs the library and destroyed after it.
  ParticleSystem::ScopedLibrary scope{[this] { return std::make_unique<test::RecordingLibrary>(script); }};
};

TEST_F(ParticleSystemTest, LoadProbesTheNameThenPtcAndHandsTheBytesWithAZeroAfterThem) {
  struct Case {
    const char* label;
    std::vector<std::pair<std::string, std::string>> files;
    std::string expected;
  };
  const Case cases[] = {
      {"only with the extension", {{"fx/effects.ptc", "with extension"}}, "with extension"},
      {"both: the bare name first", {{"fx/effects", "bare"}, {"fx/effects.ptc", "with extension"}}, "bare"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case starts from an empty "fx" folder, so only its own files exist.
    std::filesystem::remove_all(dir / "fx");
    for (const auto& [path, bytes] : c.files) Put(path, bytes);
    // Set before Loaded so the default file is not added on top of the case's files.
    filesWritten = true;
    script.opened.clear();
    ParticleSystem& system = Loaded();
    EXPECT_EQ(script.opened, c.expected);
    // The recording library reads the byte at data[size], so this checks that the system hands
    // over the file's bytes with a zero right after them.
    EXPECT_TRUE(script.openedTerminated);
    EXPECT_EQ(system.GetTemplates().size(), 1u);
    // Destroying the system here lets the next case's Loaded get a new system that loads again.
    Fresh();
  }
}

TEST_F(ParticleSystemTest, AFileThatIsMissingOrNotOpenedLeavesNoTemplatesAndIsLogged) {
  struct Case {
    const char* label;
    bool write;
    int openResult;
    const char* logged;
  };
  const Case cases[] = {
      {"missing", false, 1, "particle file not found"},
      {"refused", true, 0, "not a particle file"},
      {"refused with a negative handle", true, -3, "not a particle file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove_all(dir / "fx");
    if (c.write) Put("fx/effects.ptc", "particles");
    filesWritten = true;
    // OpenFile returns openResult as the file number: 1 opens, while 0 and a negative value are
    // expected to be refused. In the missing case nothing is written to open.
    script.openResult = c.openResult;
    system.debugOutput.clear();
    ParticleSystem& particles = Loaded();
    EXPECT_TRUE(particles.GetTemplates().empty());
    // With no templates, any name gives no emitter.
    EXPECT_EQ(particles.CreateEmitter("spark"), nullptr);
    EXPECT_EQ(particles.GetAtlasCount(), 0u);
    EXPECT_TRUE(Logged(c.logged)) << system.debugOutput;
    Fresh();
  }
}

TEST_F(ParticleSystemTest, TheWalkEntersEveryFolderBetweenTwoFindsAndSetsEachTemplateUp) {
  // The root holds emitter a, folder sub and emitter d; sub holds b and folder deeper; deeper
  // holds c.
  script.folders[""] = {{"a", true}, {"sub", false}, {"d", true}};
  script.folders["sub"] = {{"b", true}, {"deeper", false}};
  script.folders["sub/deeper"] = {{"c", true}};
  ParticleSystem& system = Loaded();
  ASSERT_EQ(system.GetTemplates().size(), 4u);
  for (const char* name : {"a", "b", "c", "d"}) EXPECT_NE(system.CreateEmitter(name), nullptr) << name;
  // The root is entered with an empty name. Each emitter is loaded by its full path and at once
  // gets interpolation on and loop mode 0. Folders are entered by their own name, relative to the
  // current one, and each ".." leaves one. So after c, two ".." bring the walk back to the root
  // before d, and the last ".." leaves the root itself. The finds are not recorded.
  const Calls expected = {
      "SetCurrentFolder ",       "LoadEmitter a",           "SetInterpolationMode 1", "SetLoopMode 0",
      "SetCurrentFolder sub",    "LoadEmitter sub/b",       "SetInterpolationMode 1", "SetLoopMode 0",
      "SetCurrentFolder deeper", "LoadEmitter sub/deeper/c", "SetInterpolationMode 1", "SetLoopMode 0",
      "SetCurrentFolder ..",     "SetCurrentFolder ..",     "LoadEmitter d",          "SetInterpolationMode 1",
      "SetLoopMode 0",           "SetCurrentFolder ..",
  };
  // Only the first expected.size() calls are compared, so any calls after the walk do not matter
  // here.
  EXPECT_EQ(Calls(script.calls.begin(), script.calls.begin() + static_cast<long>(expected.size())), expected);
  // The system-wide modes match what every template was given.
  EXPECT_EQ(system.GetInterpolationMode(), 1);
  EXPECT_EQ(system.GetLoopMode(), 0);
}

TEST_F(ParticleSystemTest, FoldersNestedBeyondTheLimitAreLeftOutWithALogLine) {
  std::string path;
  // Builds a chain of 40 folders "f", "f/f", and so on, each holding an emitter e<depth> and the
  // next folder.
  for (int depth = 0; depth < 40; ++depth) {
    const std::string next = path.empty() ? "f" : path + "/f";
    script.folders[path] = {{"e" + std::to_string(depth), true}, {"f", false}};
    path = next;
  }
  // The deepest folder exists but is empty, so the library lets the walk enter it.
  script.folders[path] = {};
  ParticleSystem& system = Loaded();
  // The limit is only bounded, somewhere between 9 and 39 templates; no exact depth is pinned.
  EXPECT_GT(system.GetTemplates().size(), 8u);
  EXPECT_LT(system.GetTemplates().size(), 40u);
  EXPECT_TRUE(Logged("folders deeper than")) << system.GetTemplates().size();
  // Every folder entered is left again: the walk ends at the root.
  int depth = 0;
  // Entering the root is "SetCurrentFolder " with an empty name and is not counted, while leaving
  // it is, so a balanced walk ends at -1.
  for (const std::string& call : script.calls) {
    if (call == "SetCurrentFolder f") ++depth;
    if (call == "SetCurrentFolder ..") --depth;
  }
  EXPECT_EQ(depth, -1);  // the root's own ".."
}

TEST_F(ParticleSystemTest, ALaterEmitterOfTheSameNameReplacesTheTemplateFreesItAndIsLogged) {
  script.folders[""] = {{"spark", true}, {"more", false}};
  script.folders["more"] = {{"spark", true}};
  ParticleSystem& system = Loaded();
  ASSERT_EQ(system.GetTemplates().size(), 1u);
  // Handles start at 100: the root's spark gets 100 and the one in "more" gets 101. The later one
  // is expected to win and 100 to be freed.
  EXPECT_EQ(system.GetTemplates().at("spark")->GetHandle(), 101);
  EXPECT_EQ(script.freed, std::vector<int>{100});
  EXPECT_TRUE(Logged("\"spark\" replaces the earlier one"));
}

TEST_F(ParticleSystemTest, InstancesDuplicateTheTemplateStartStoppedAndFreeTheirEmitter) {
  ParticleSystem& system = Loaded();
  const int templateHandle = system.GetTemplates().at("spark")->GetHandle();
  // Forget after the load so only the instance calls are compared.
  Forget();
  std::unique_ptr<ParticleEmitter> first = system.CreateEmitter("spark");
  std::unique_ptr<ParticleEmitter> second = system.CreateEmitter("spark");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(script.calls, (Calls{"DuplicateEmitter", "DuplicateEmitter"}));
  // Each duplicate is made from the template's handle, not from the previous instance.
  EXPECT_EQ(script.handles, (std::vector<int>{templateHandle, templateHandle}));
  EXPECT_NE(first->GetHandle(), second->GetHandle());
  EXPECT_EQ(first->GetState(), ParticleEmitter::StateStopped);
  EXPECT_FALSE(first->IsRestartPending());
  // Names are matched exactly, including case.
  EXPECT_EQ(system.CreateEmitter("Spark"), nullptr) << "names are exact";
  EXPECT_EQ(system.CreateEmitter(""), nullptr);

  const int handle = first->GetHandle();
  first.reset();
  EXPECT_EQ(script.freed, std::vector<int>{handle});
  // Free takes the handle out of live, and freed records it.
  EXPECT_EQ(script.live.count(handle), 0u);
}

TEST_F(ParticleSystemTest, TheSystemGoingClosesTheFileAndFreesItsTemplatesWhileInstancesLiveOn) {
  std::unique_ptr<ParticleEmitter> spark = Spark();
  const int handle = spark->GetHandle();
  // Destroying all singletons takes down the system but not the instance, which the test owns.
  base::SingletoneRegistry::DestroyAll();
  // OpenFile returned the default openResult of 1, so CloseFile is expected to get that same file
  // number back.
  EXPECT_EQ(script.closedFile, 1);
  EXPECT_EQ(script.live, std::set<int>{handle}) << "templates freed, the instance's emitter kept";
  // The instance still drives its own library emitter after the system is gone; its reset then
  // frees the last live handle.
  spark->SetState(ParticleEmitter::StatePlaying);
  spark->Update(0.1);
  spark.reset();
  EXPECT_TRUE(script.live.empty());
}

TEST_F(ParticleSystemTest, AnInstanceWithoutALibraryEmitterDoesNothing) {
  // DuplicateEmitter now returns 0, yet CreateEmitter is expected to give an instance with handle
  // 0 on which every call is silent.
  script.duplicateFails = true;
  std::unique_ptr<ParticleEmitter> spark = Spark();
  ASSERT_NE(spark, nullptr);
  EXPECT_EQ(spark->GetHandle(), 0);
  spark->SetState(ParticleEmitter::StatePlaying);
  spark->Update(0.5);
  spark->Restart();
  spark->SetPosition({1, 2}, 1);
  spark->SetDirection(90);
  spark->SetLoopMode(1);
  spark->SetState(ParticleEmitter::StateStopped);
  EXPECT_EQ(spark->GetPosition().x, 0.0f);
  // gtest streams the message only on failure, that is when calls is not empty, so front() has an
  // element.
  EXPECT_TRUE(script.calls.empty()) << script.calls.front();
  spark.reset();
  // Nothing is freed for a zero handle.
  EXPECT_TRUE(script.freed.empty());
}

// --- the play-state machine ---

TEST_F(ParticleSystemTest, SetStateMovesBetweenStatesWithTheIntervalStepAndTheInterrupt) {
  // States 0, 1 and 2 are stopped, playing and finishing. Stopped to playing asks IsInterrupt,
  // clears a set interrupt, and goes to interval 1 unless a restart is pending. Finishing to
  // playing also asks InInterval and goes to interval 1 only outside it. Entering finishing sets
  // the interrupt: from playing after InInterval and a ToInterval1 that is needed only outside the
  // interval, from stopped after a ToInterval1 alone. Stopping calls Stop, except from finishing.
  // Any other value is only stored.
  struct Case {
    const char* label;
    int from;            // reached with SetState before the calls are looked at
    bool interrupted;    // the library's interrupt flag then
    bool inInterval;     // the library's answer then
    bool restartPending;
    int to;
    Calls expected;
  };
  const Case cases[] = {
      {"the same state", 1, false, true, false, 1, {}},
      {"stopped to playing", 0, false, true, false, 1, {"IsInterrupt", "ToInterval1"}},
      {"stopped to playing, interrupted", 0, true, true, false, 1, {"IsInterrupt", "SetInterrupt 0", "ToInterval1"}},
      {"stopped to playing, restart pending", 0, false, false, true, 1, {"IsInterrupt"}},
      {"finishing to playing in the interval", 2, true, true, false, 1,
       {"IsInterrupt", "SetInterrupt 0", "InInterval"}},
      {"finishing to playing after the interval", 2, true, false, false, 1,
       {"IsInterrupt", "SetInterrupt 0", "InInterval", "ToInterval1"}},
      {"playing to finishing", 1, false, true, false, 2, {"InInterval", "SetInterrupt 1"}},
      {"playing to finishing after the interval", 1, false, false, false, 2,
       {"InInterval", "ToInterval1", "SetInterrupt 1"}},
      {"stopped to finishing", 0, false, true, false, 2, {"ToInterval1", "SetInterrupt 1"}},
      {"finishing to stopped leaves the library running", 2, true, true, false, 0, {}},
      {"playing to stopped", 1, false, true, false, 0, {"Stop"}},
      {"another value is only stored", 1, false, true, false, 7, {}},
      {"from another value to stopped", 7, false, true, false, 0, {"Stop"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::unique_ptr<ParticleEmitter> spark = Spark();
    // A new instance starts stopped, so reaching 0 is a same-state call that makes no library
    // calls.
    spark->SetState(c.from);
    ASSERT_EQ(spark->GetState(), c.from);
    // The answers are set after from is reached, so they affect only the transition under test.
    script.interrupt = c.interrupted;
    script.inInterval = c.inInterval;
    spark->SetRestartPending(c.restartPending);
    Forget();
    spark->SetState(c.to);
    EXPECT_EQ(script.calls, c.expected);
    // Every call is expected on this instance's own handle.
    for (int handle : script.handles) EXPECT_EQ(handle, spark->GetHandle());
    EXPECT_EQ(spark->GetState(), c.to);
    Fresh();
  }
}

TEST_F(ParticleSystemTest, RestartGoesToTheIntervalWhenTheFileAsksAndPlays) {
  struct Case {
    const char* label;
    bool interval1;
    int from;
    Calls expected;
  };
  // Restart asks IsInterval1 and calls ToInterval1 when it is set, otherwise Restart. It then
  // moves to playing, and the rest of each list is that transition. In the first case ToInterval1
  // still follows IsInterrupt, so the pending flag is cleared before the state changes. From
  // playing nothing is added. Finishing clears the interrupt set when it was entered, and inside
  // the interval it skips ToInterval1.
  const Case cases[] = {
      {"from the warm-up, stopped", false, 0, {"IsInterval1", "Restart", "IsInterrupt", "ToInterval1"}},
      {"at the interval, stopped", true, 0, {"IsInterval1", "ToInterval1", "IsInterrupt", "ToInterval1"}},
      {"from the warm-up, playing", false, 1, {"IsInterval1", "Restart"}},
      {"at the interval, playing", true, 1, {"IsInterval1", "ToInterval1"}},
      {"finishing in the interval", false, 2, {"IsInterval1", "Restart", "IsInterrupt", "SetInterrupt 0", "InInterval"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::unique_ptr<ParticleEmitter> spark = Spark();
    // Reaching 2 goes through SetInterrupt 1, which sets the script's interrupt that the finishing
    // case later clears.
    spark->SetState(c.from);
    script.interval1 = c.interval1;
    script.inInterval = true;
    spark->SetRestartPending(true);
    Forget();
    spark->Restart();
    EXPECT_EQ(script.calls, c.expected);
    EXPECT_EQ(spark->GetState(), ParticleEmitter::StatePlaying);
    EXPECT_FALSE(spark->IsRestartPending());
    Fresh();
  }
}

TEST_F(ParticleSystemTest, UpdateAdvancesOnlyPlayingAndFinishingEmittersAndStopsThemAtTheEnd) {
  struct Case {
    const char* label;
    int state;
    bool interpolation;
    bool ends;
    Calls expected;
    int after;
  };
  // Update(0.25) becomes 250 ms when interpolation is on. With it off, the library's own step, 40
  // ms from GetUpdateTime, replaces the given time. A false result ends the effect: a playing
  // emitter is stopped with Stop, a finishing one is only set to stopped. Stopped and other states
  // call nothing.
  const Case cases[] = {
      {"stopped", 0, true, false, {}, 0},
      {"another value", 5, true, false, {}, 5},
      {"playing, by the time given", 1, true, false, {"IsInterpolationMode", "Update 250.000000"}, 1},
      {"playing, one library step", 1, false, false,
       {"IsInterpolationMode", "GetUpdateTime", "Update 40.000000"}, 1},
      {"finishing", 2, true, false, {"IsInterpolationMode", "Update 250.000000"}, 2},
      {"playing to its end", 1, true, true, {"IsInterpolationMode", "Update 250.000000", "Stop"}, 0},
      {"finishing to its end", 2, true, true, {"IsInterpolationMode", "Update 250.000000"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::unique_ptr<ParticleEmitter> spark = Spark();
    spark->SetState(c.state);
    script.interpolation = c.interpolation;
    // A false update result is the library's signal that the effect has ended.
    script.updateResult = !c.ends;
    Forget();
    spark->Update(0.25);
    EXPECT_EQ(script.calls, c.expected);
    EXPECT_EQ(spark->GetState(), c.after);
    Fresh();
  }
}

TEST_F(ParticleSystemTest, APendingRestartRunsBeforeTheUpdateOfAPlayingEmitterOnly) {
  std::unique_ptr<ParticleEmitter> spark = Spark();
  // A new instance is stopped, so this first Update neither restarts nor updates.
  spark->SetRestartPending(true);
  spark->Update(0.1);
  EXPECT_TRUE(script.calls.empty()) << "a stopped emitter keeps its restart for later";
  EXPECT_TRUE(spark->IsRestartPending());
  // Stopped to playing with a restart pending asks IsInterrupt but skips ToInterval1; Forget then
  // clears that call.
  spark->SetState(ParticleEmitter::StatePlaying);
  Forget();
  spark->Update(0.1);
  // The pending restart runs first, then the interpolated update, which is 100 ms for 0.1 s.
  EXPECT_EQ(script.calls, (Calls{"IsInterval1", "Restart", "IsInterpolationMode", "Update 100.000000"}));
  EXPECT_FALSE(spark->IsRestartPending());
}

TEST_F(ParticleSystemTest, LoopModePositionAndDirectionReachTheLibrary) {
  std::unique_ptr<ParticleEmitter> spark = Spark();
  // Modes 0, 1 and 2 pass through, while 5, -1 and 3 are expected to reach the library as 0.
  for (int mode : {0, 1, 2, 5, -1, 3}) spark->SetLoopMode(mode);
  EXPECT_EQ(script.calls, (Calls{"SetLoopMode 0", "SetLoopMode 1", "SetLoopMode 2", "SetLoopMode 0", "SetLoopMode 0",
                                 "SetLoopMode 0"}));
  Forget();
  // The mode goes to SetPositionMode before the point is set; std::to_string prints six decimals.
  spark->SetPosition({12.5f, -3.0f}, 1);
  spark->SetDirection(-90.0f);
  const math::Vector2 position = spark->GetPosition();
  EXPECT_EQ(script.calls, (Calls{"SetPositionMode 1", "SetPosition 12.500000 -3.000000", "SetDirection -90.000000",
                                 "GetPosition"}));
  // GetPosition answers from the library, which returns the point last set.
  EXPECT_EQ(position.x, 12.5f);
  EXPECT_EQ(position.y, -3.0f);
}

}  // namespace
