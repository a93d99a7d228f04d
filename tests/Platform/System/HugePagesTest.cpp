#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "Platform/System/HugePages.h"

namespace {

using platform::TunablesForHugePages;

constexpr const char* kMadvise = "always [madvise] never\n";

TEST(HugePagesTest, AsksOnlyWhereTheSettingIsMissingAndCanWork) {
  struct Case {
    const char* tunables;
    const char* thpMode;
    const char* libc;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {nullptr, kMadvise, "2.36", "glibc.malloc.hugetlb=1"},
      {"", kMadvise, "2.35", "glibc.malloc.hugetlb=1"},
      {"glibc.malloc.check=3", kMadvise, "2.36", "glibc.malloc.check=3:glibc.malloc.hugetlb=1"},
      {"glibc.malloc.hugetlbx=1", kMadvise, "2.36", "glibc.malloc.hugetlbx=1:glibc.malloc.hugetlb=1"},
      {"xglibc.malloc.hugetlb=1", kMadvise, "2.36", "xglibc.malloc.hugetlb=1:glibc.malloc.hugetlb=1"},
      // A value already there stands, the user's own or the one a relaunch set: no loop.
      {"glibc.malloc.hugetlb=1", kMadvise, "2.36", std::nullopt},
      {"glibc.malloc.hugetlb=0", kMadvise, "2.36", std::nullopt},
      {"glibc.malloc.check=3:glibc.malloc.hugetlb=2", kMadvise, "2.36", std::nullopt},
      // Huge pages given anyway, never, or by a kernel that has none to give.
      {nullptr, "[always] madvise never\n", "2.36", std::nullopt},
      {nullptr, "always madvise [never]\n", "2.36", std::nullopt},
      {nullptr, "", "2.36", std::nullopt},
      // A C library that does not know the setting, or a version that cannot be read.
      {nullptr, kMadvise, "2.34", std::nullopt},
      {nullptr, kMadvise, "1.99", std::nullopt},
      {nullptr, kMadvise, "3.0", "glibc.malloc.hugetlb=1"},
      {nullptr, kMadvise, "", std::nullopt},
      {nullptr, kMadvise, "2", std::nullopt},
      {nullptr, kMadvise, "two.36", std::nullopt},
      {nullptr, kMadvise, "99999999999.1", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tunables ? c.tunables : "(unset)") + " | " + c.thpMode + " | " + c.libc);
    EXPECT_EQ(TunablesForHugePages(c.tunables, c.thpMode, c.libc), c.expected);
  }
}

// The process started again puts the user's GLIBC_TUNABLES back and does not start once more.
TEST(HugePagesTest, TheProcessStartedAgainRestoresTheUsersTunables) {
  struct Case {
    const char* marker;
    const char* restored;  // null: unset
  };
  const Case cases[] = {{"-", nullptr}, {"+", ""}, {"+glibc.malloc.check=3", "glibc.malloc.check=3"}};
  const char* saved = std::getenv("GLIBC_TUNABLES");
  const std::optional<std::string> user = saved ? std::optional<std::string>(saved) : std::nullopt;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marker);
    setenv("GLIBC_TUNABLES", "glibc.malloc.hugetlb=1", 1);
    setenv("TD_GLIBC_TUNABLES_BEFORE", c.marker, 1);
    char name[] = "huge-pages-test";
    char* argv[] = {name, nullptr};
    platform::RelaunchForHugePages(argv);
    const char* now = std::getenv("GLIBC_TUNABLES");
    if (c.restored) {
      ASSERT_NE(now, nullptr);
      EXPECT_STREQ(now, c.restored);
    } else {
      EXPECT_EQ(now, nullptr);
    }
    EXPECT_EQ(std::getenv("TD_GLIBC_TUNABLES_BEFORE"), nullptr);
  }
  if (user) setenv("GLIBC_TUNABLES", user->c_str(), 1);
  else unsetenv("GLIBC_TUNABLES");
}

}  // namespace
