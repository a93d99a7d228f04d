/*
 * Checks the Linux system layer. It covers facts about the running process, user folders taken
 * from XDG_DATA_HOME and HOME, the URL in an internet shortcut file, and whether ShellOpen really
 * started the opener found on PATH. ScopedEnv sets or unsets one environment variable and puts the
 * earlier state back when its scope ends, so the cases do not leak settings. The ShellOpen test
 * builds an xdg-open script that writes its argument to a file. It then polls for that file, since
 * the opener runs detached from the test.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include "Platform/System/LinuxSystem.h"
#include "tests/support/TempDir.h"

namespace {

using namespace platform;

// Sets an environment variable for one scope.
class ScopedEnv {
 public:
  // The earlier value is saved before the change, and a null value unsets the variable.
  ScopedEnv(const char* name, const char* value) : mName(name) {
    if (const char* old = std::getenv(name)) mOld = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  // Restores the saved value, or unsets the variable if it was unset before.
  ~ScopedEnv() { mOld ? setenv(mName, mOld->c_str(), 1) : unsetenv(mName); }

 private:
  // Only the pointer is kept, so the name must outlive the object; every caller here passes a
  // literal.
  const char* mName;
  // Empty when the variable was unset at construction.
  std::optional<std::string> mOld;
};

TEST(LinuxSystemTest, ProcessFacts) {
  LinuxSystem system;
  std::vector<std::string> args = system.CommandLine();
  ASSERT_FALSE(args.empty());
  std::string exe = system.ExecutablePath();
  ASSERT_FALSE(exe.empty());
  EXPECT_EQ(exe.front(), '/');
  // The path must name the test binary itself.
  EXPECT_NE(exe.find("platform_tests"), std::string::npos);

  std::uint64_t a = system.CounterValue();
  std::uint64_t b = system.CounterValue();
  EXPECT_LE(a, b);
  // A frequency of 1'000'000'000 ticks per second means the counter counts nanoseconds.
  EXPECT_EQ(system.CounterFrequency(), 1'000'000'000u);
}

TEST(LinuxSystemTest, UserFolders) {
  LinuxSystem system;
  {
    ScopedEnv xdg("XDG_DATA_HOME", "/data/home/");
    ScopedEnv home("HOME", "/home/p");
    // The trailing slash of XDG_DATA_HOME is dropped, and Documents comes from HOME.
    EXPECT_EQ(system.UserFolder(UserFolderKind::AppData).path, "/data/home");
    EXPECT_EQ(system.UserFolder(UserFolderKind::Documents).path, "/home/p");
  }
  {
    // A relative XDG_DATA_HOME is ignored, and the result falls back to HOME plus "/.local/share"
    // with an Ok status.
    ScopedEnv xdg("XDG_DATA_HOME", "relative/is/ignored");
    ScopedEnv home("HOME", "/home/p");
    FolderResult appData = system.UserFolder(UserFolderKind::AppData);
    EXPECT_EQ(appData.status, FolderStatus::Ok);
    EXPECT_EQ(appData.path, "/home/p/.local/share");
  }
}

TEST(LinuxSystemTest, ShortcutUrl) {
  struct Case {
    std::string text, url;
  };
  // The cases cover CRLF lines and a URL= line in another section, which is ignored. They also
  // cover other keys before URL, a last line without a newline, a URL before any section and an
  // empty text, the last two giving "".
  const std::vector<Case> cases = {
      {"[InternetShortcut]\r\nURL=https://example.org/play\r\n", "https://example.org/play"},
      {"[Other]\nURL=wrong\n[InternetShortcut]\nIconIndex=0\nURL=right", "right"},
      {"URL=outside-section\n", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ShortcutUrl(c.text), c.url);
}

// The opener is looked up on PATH. A stand-in records what it was asked to open; true means
// it really started, so without one (or with one that cannot run) the answer is false.
TEST(LinuxSystemTest, ShellOpenReportsWhetherTheOpenerStarted) {
  test::TempDir dir;
  const std::string record = dir / "opened";
  // The script writes its first argument and a newline to the record file.
  const std::string script = "#!/bin/sh\necho \"$1\" > '" + record + "'\n";
  for (const char* folder : {"bin", "notexec", "empty"}) std::filesystem::create_directories(dir / folder);
  test::WriteFile(dir / "bin/xdg-open", script);
  // Only the copy in "bin" is executable.
  ASSERT_EQ(chmod((dir / "bin/xdg-open").c_str(), 0755), 0);
  test::WriteFile(dir / "notexec/xdg-open", script);
  ASSERT_EQ(chmod((dir / "notexec/xdg-open").c_str(), 0644), 0);
  test::WriteFile(dir / "play.url", "[InternetShortcut]\r\nURL=https://example.org/play\r\n");
  test::WriteFile(dir / "nothing.url", "[InternetShortcut]\n");

  struct Case {
    const char* label;
    std::string path, target;
    bool started;
    std::string opened;
  };
  const std::vector<Case> cases = {
      {"no opener on PATH", dir / "empty", "https://example.org/", false, ""},
      {"opener that cannot run", dir / "notexec", "https://example.org/", false, ""},
      {"opener", dir / "bin", "https://example.org/a b", true, "https://example.org/a b"},
      {"shortcut", dir / "bin", dir / "play.url", true, "https://example.org/play"},
      {"shortcut without a URL", dir / "bin", dir / "nothing.url", false, ""},
  };
  LinuxSystem system;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Removing an earlier record keeps a previous case's output from being read.
    std::filesystem::remove(record);
    bool started = false;
    {
      ScopedEnv path("PATH", c.path.c_str());
      started = system.ShellOpen(c.target);
    }
    EXPECT_EQ(started, c.started);
    if (!c.started) continue;
    // The opener runs detached: wait for its record.
    std::string opened;
    // Waits up to 1000 × 10 ms for a record ending in a newline, since a read may catch the file
    // half written.
    for (int i = 0; i < 1000 && (opened.empty() || opened.back() != '\n'); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (std::filesystem::exists(record)) opened = test::ReadFile(record);
    }
    EXPECT_EQ(opened, c.opened + "\n");
  }
}

}  // namespace
