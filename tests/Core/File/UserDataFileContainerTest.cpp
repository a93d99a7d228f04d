/*
 * Tests the user-data file container, a singleton that resolves every path against a root folder
 * given to SetRoot. SetUp sends the main log to the debug output, and the tests search that output
 * for expected lines. TearDown destroys every registered singleton, so each test starts with a
 * fresh container from CreateInstance and no root left over from another test. Folder and file
 * paths are built from the TempDir with operator/ and widened from UTF-8 before they reach the
 * container.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Core/Base/Encoding.h"
#include "Core/Base/LogDebugOutput.h"
#include "Core/Base/MainLog.h"
#include "Core/Base/SingletoneRegistry.h"
#include "Core/Base/Stream.h"
#include "Core/File/FileInfo.h"
#include "Core/File/UserDataFileContainer.h"
#include "tests/support/FakeSystem.h"
#include "tests/support/TempDir.h"

namespace {

using file::UserDataFileContainer;

class UserDataFileContainerTest : public ::testing::Test {
 protected:
  void SetUp() override { base::MainLog::Instance()->AddTextOutput(std::make_unique<base::LogDebugOutput>()); }
  void TearDown() override { base::SingletoneRegistry::DestroyAll(); }

  static std::wstring Wide(const std::string& path) { return base::ToWide(path, base::EncodingUtf8); }
  UserDataFileContainer& container() { return *UserDataFileContainer::CreateInstance(); }

  test::FakeSystem system;
  test::TempDir dir;
};

TEST_F(UserDataFileContainerTest, SetRootCreatesEveryMissingFolder) {
  // A backslash is taken as a separator too, and both missing levels are created in one call.
  EXPECT_EQ(container().SetRoot(Wide(dir / "Game\\TowerDefence")), QS_OK);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "Game/TowerDefence"));
  // Normalised, so that root + path always joins with one separator.
  EXPECT_EQ(container().GetRootPath(), Wide(dir / "Game/TowerDefence/"));
  EXPECT_EQ(UserDataFileContainer::CreateInstance(), &container());
  // A successful SetRoot writes no log line that mentions the user-data folder.
  EXPECT_EQ(system.debugOutput.find("user-data"), std::string::npos);
}

TEST_F(UserDataFileContainerTest, SetRootThatCannotBeCreatedIsLoggedNotFailed) {
  test::WriteFile(dir / "file", "x");
  // The would-be root lies under a regular file, so it cannot be created; SetRoot still reports
  // QS_OK and only logs, and later lookups simply find nothing.
  EXPECT_EQ(container().SetRoot(Wide(dir / "file/Game/")), QS_OK);
  EXPECT_NE(system.debugOutput.find("cannot create the user-data folder"), std::string::npos);
  EXPECT_FALSE(container().Exists(L"anything"));
}

TEST_F(UserDataFileContainerTest, PathsAreUnderTheRoot) {
  std::filesystem::create_directories(dir / "root/saves/deep");
  test::WriteFile(dir / "root/saves/slot.txt", "hello");
  test::WriteFile(dir / "root/saves/deep/old.txt", "old");
  container().SetRoot(Wide(dir / "root/"));

  EXPECT_TRUE(container().Exists(L"saves/slot.txt"));
  EXPECT_FALSE(container().Exists(L"saves"));  // a folder is no file
  EXPECT_TRUE(container().IsDirectory(L"saves"));

  int index = -1;
  // The extensions are tried in the order given; .png is missing, so .txt matches and its
  // position, 1, is written to index. The full path stays relative to the root.
  std::unique_ptr<file::FileInfo> info = container().Open(L"saves/slot", {L".png", L".txt"}, &index);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(info->GetFullPath(), L"saves/slot.txt");
  std::unique_ptr<base::Stream> stream = info->OpenStream();
  ASSERT_NE(stream, nullptr);
  std::string bytes(stream->GetSize(), '\0');
  // Read returns the number of bytes it read, here all five, because the buffer was sized from
  // GetSize.
  EXPECT_EQ(stream->Read(bytes.data(), static_cast<std::uint32_t>(bytes.size())), 5u);
  EXPECT_EQ(bytes, "hello");
  EXPECT_EQ(container().Open(L"saves/missing.txt"), nullptr);
  EXPECT_EQ(container().OpenStream(L"saves/missing.txt"), nullptr);

  std::vector<std::wstring> list;
  // With both flags true the search descends into deep and the names are relative to the searched
  // folder; with both false, next, only the top-level file comes back, as a full absolute path.
  EXPECT_EQ(container().FindFiles(L"saves", true, list, true), QS_OK);
  EXPECT_EQ(list, (std::vector<std::wstring>{L"deep/old.txt", L"slot.txt"}));
  list.clear();
  EXPECT_EQ(container().FindFiles(L"saves", false, list, false), QS_OK);
  EXPECT_EQ(list, (std::vector<std::wstring>{Wide(dir / "root/saves/slot.txt")}));
  list.clear();
  // An empty folder name searches the root itself, which holds the single folder saves.
  EXPECT_EQ(container().FindFolders(L"", list, true), QS_OK);
  EXPECT_EQ(list, (std::vector<std::wstring>{L"saves"}));
}

}  // namespace
