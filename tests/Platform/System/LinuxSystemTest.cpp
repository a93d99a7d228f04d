#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "Platform/System/LinuxSystem.h"

namespace {

using namespace platform;

// Sets an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : mName(name) {
    if (const char* old = std::getenv(name)) mOld = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedEnv() { mOld ? setenv(mName, mOld->c_str(), 1) : unsetenv(mName); }

 private:
  const char* mName;
  std::optional<std::string> mOld;
};

TEST(LinuxSystemTest, ProcessFacts) {
  LinuxSystem system;
  std::vector<std::string> args = system.CommandLine();
  ASSERT_FALSE(args.empty());
  std::string exe = system.ExecutablePath();
  ASSERT_FALSE(exe.empty());
  EXPECT_EQ(exe.front(), '/');
  EXPECT_NE(exe.find("platform_tests"), std::string::npos);

  std::uint64_t a = system.CounterValue();
  std::uint64_t b = system.CounterValue();
  EXPECT_LE(a, b);
  EXPECT_EQ(system.CounterFrequency(), 1'000'000'000u);
}

TEST(LinuxSystemTest, UserFolders) {
  LinuxSystem system;
  {
    ScopedEnv xdg("XDG_DATA_HOME", "/data/home/");
    ScopedEnv home("HOME", "/home/p");
    EXPECT_EQ(system.UserFolder(UserFolderKind::AppData).path, "/data/home");
    EXPECT_EQ(system.UserFolder(UserFolderKind::Documents).path, "/home/p");
  }
  {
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
  const std::vector<Case> cases = {
      {"[InternetShortcut]\r\nURL=https://example.org/play\r\n", "https://example.org/play"},
      {"[Other]\nURL=wrong\n[InternetShortcut]\nIconIndex=0\nURL=right", "right"},
      {"URL=outside-section\n", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ShortcutUrl(c.text), c.url);
}

}  // namespace
