/*
 * Exercises InstanceGuard::Acquire, which lets one holder at a time own a folder. A later Acquire
 * on the same folder reports OtherInstanceRaised and gets no guard, and it leaves a raise request
 * that the holder collects with TakeRaiseRequest. Releasing the guard frees the folder for the
 * next Acquire. The tests also cover a folder path longer than a socket path and a folder where
 * the lock file cannot be made.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Platform/Window/InstanceGuard.h"
#include "tests/support/TempDir.h"

namespace {

using platform::InstanceGuard;
using Outcome = InstanceGuard::Outcome;

TEST(InstanceGuardTest, ASecondStartAsksTheFirstToShowItselfAndStops) {
  test::TempDir dir;
  InstanceGuard::Result first = InstanceGuard::Acquire(dir.Path());
  ASSERT_EQ(first.outcome, Outcome::Acquired) << first.error;
  ASSERT_NE(first.guard, nullptr);
  EXPECT_TRUE(first.error.empty()) << first.error;
  // A fresh holder has no request pending.
  EXPECT_FALSE(first.guard->TakeRaiseRequest());

  // The same folder written with a trailing '/' is the same instance.
  for (const std::string& folder : {dir.Path(), dir.Path() + "/"}) {
    InstanceGuard::Result second = InstanceGuard::Acquire(folder);
    EXPECT_EQ(second.outcome, Outcome::OtherInstanceRaised) << second.error;
    EXPECT_EQ(second.guard, nullptr);
  }
  // Both requests are taken at once, and answered once.
  EXPECT_TRUE(first.guard->TakeRaiseRequest());
  EXPECT_FALSE(first.guard->TakeRaiseRequest());

  // Another folder is another instance.
  test::TempDir otherDir;
  EXPECT_EQ(InstanceGuard::Acquire(otherDir.Path()).outcome, Outcome::Acquired);

  // Once the first ends, the next start is the instance.
  first.guard.reset();
  InstanceGuard::Result next = InstanceGuard::Acquire(dir.Path());
  EXPECT_EQ(next.outcome, Outcome::Acquired) << next.error;
  // The lock file stays on disk after the first guard is released, so a leftover file on its own
  // does not keep a new start from becoming the instance.
  EXPECT_TRUE(std::filesystem::exists(dir / "instance.lock"));
}

TEST(InstanceGuardTest, AFolderPathLongerThanASocketPathWorks) {
  test::TempDir dir;
  std::string folder = dir.Path();
  while (folder.size() < 300) folder += "/a-rather-long-folder-name";
  // The path is grown past 300 characters, more than a Unix socket address can hold, so the guard
  // cannot use the folder path itself as the socket path.
  std::filesystem::create_directories(folder);
  InstanceGuard::Result first = InstanceGuard::Acquire(folder);
  ASSERT_EQ(first.outcome, Outcome::Acquired) << first.error;
  EXPECT_TRUE(first.error.empty()) << first.error;
  EXPECT_EQ(InstanceGuard::Acquire(folder).outcome, Outcome::OtherInstanceRaised);
  EXPECT_TRUE(first.guard->TakeRaiseRequest());
  // Even for such a long path, SocketName must still tell the long folder apart from its parent.
  EXPECT_NE(InstanceGuard::SocketName(folder), InstanceGuard::SocketName(dir.Path()));
}

TEST(InstanceGuardTest, AFolderThatCannotHoldTheLockFileFails) {
  test::TempDir dir;
  // Acquire does not create the folder, and the error it returns names the lock file it could not
  // make.
  InstanceGuard::Result missing = InstanceGuard::Acquire(dir / "missing");
  EXPECT_EQ(missing.outcome, Outcome::Failed);
  EXPECT_EQ(missing.guard, nullptr);
  EXPECT_NE(missing.error.find("instance.lock"), std::string::npos) << missing.error;
}

}  // namespace
