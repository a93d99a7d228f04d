/*
 * Checks that a MappedFile opens only regular files and exposes their bytes, and that those bytes
 * follow whichever object holds the mapping through a move, a move assignment and Close.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "Platform/System/MappedFile.h"
#include "tests/support/TempDir.h"

namespace {

// Copies the mapped bytes into a string so that EXPECT_EQ can compare the content and print it as
// text.
std::string Text(const platform::MappedFile& file) {
  return std::string(reinterpret_cast<const char*>(file.Bytes().data()), file.Bytes().size());
}

TEST(MappedFileTest, MapsRegularFilesOnly) {
  test::TempDir dir;
  test::WriteFile(dir / "a", "document bytes");
  test::WriteFile(dir / "empty", "");
  platform::MappedFile file;
  ASSERT_TRUE(file.Open(dir / "a"));
  EXPECT_EQ(Text(file), "document bytes");
  EXPECT_TRUE(file.Open(dir / "empty"));
  EXPECT_TRUE(file.Bytes().empty());
  // A missing path, a directory, a device and an empty path must each fail, and each failed Open
  // must also leave no bytes from the earlier open.
  for (const std::string& path : {dir / "missing", dir.Path(), std::string("/dev/null"), std::string()}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(file.Open(path));
    EXPECT_TRUE(file.Bytes().empty());
  }
}

TEST(MappedFileTest, BytesStayWithTheObjectThatHoldsThem) {
  test::TempDir dir;
  test::WriteFile(dir / "a", "first");
  test::WriteFile(dir / "b", "second");
  platform::MappedFile file;
  ASSERT_TRUE(file.Open(dir / "a"));
  std::filesystem::remove(dir / "a");  // the mapping keeps the bytes
  EXPECT_EQ(Text(file), "first");

  platform::MappedFile moved(std::move(file));
  // After the move the source holds nothing rather than sharing the mapping.
  EXPECT_TRUE(file.Bytes().empty());
  EXPECT_EQ(Text(moved), "first");
  platform::MappedFile other;
  ASSERT_TRUE(other.Open(dir / "b"));
  moved = std::move(other);  // the first mapping goes
  EXPECT_EQ(Text(moved), "second");
  moved.Close();
  EXPECT_TRUE(moved.Bytes().empty());
}

}  // namespace
