/*
 * Checks the platform folder calls against a fresh temporary folder: sorted listings that mark
 * folders and symbolic links, path types, renames that replace an existing target, removal, and
 * moving the current directory so that relative paths resolve inside it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "Platform/System/Directory.h"
#include "tests/support/TempDir.h"

namespace {

using namespace platform;

TEST(DirectoryTest, ListingIsSortedAndMarksFolders) {
  test::TempDir dir;
  ASSERT_TRUE(MakeDirectory(dir / "sub"));
  // Making a folder that already exists returns false.
  EXPECT_FALSE(MakeDirectory(dir / "sub"));  // exists
  test::WriteFile(dir / "b.txt", "b");
  test::WriteFile(dir / "A.txt", "a");
  test::WriteFile(dir / "sub/inner", "x");
  ASSERT_EQ(symlink((dir / "sub").c_str(), (dir / "link").c_str()), 0);

  std::vector<DirectoryEntry> entries;
  ASSERT_TRUE(ListDirectory(dir.Path(), entries));
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.name + (e.isDirectory ? "/" : "") + (e.isSymlink ? "@" : ""));
  // The order is case-sensitive, so "A.txt" comes before "b.txt". The link to a folder is marked
  // both as a folder and as a link, and "." and ".." are not listed.
  EXPECT_EQ(names, (std::vector<std::string>{"A.txt", "b.txt", "link/@", "sub/"}));
  EXPECT_FALSE(ListDirectory(dir / "missing", entries));
  // A failed listing leaves the vector empty even though it held four entries before.
  EXPECT_TRUE(entries.empty());
}

TEST(DirectoryTest, PathTypesAndChanges) {
  test::TempDir dir;
  test::WriteFile(dir / "f", "x");
  EXPECT_EQ(GetPathType(dir / "f"), PathType::File);
  EXPECT_EQ(GetPathType(dir.Path()), PathType::Directory);
  EXPECT_EQ(GetPathType(dir / "none"), PathType::Missing);
  // An empty path counts as missing.
  EXPECT_EQ(GetPathType(""), PathType::Missing);

  test::WriteFile(dir / "g", "new");
  EXPECT_TRUE(RenameFile(dir / "g", dir / "f"));  // replaces
  EXPECT_EQ(test::ReadFile(dir / "f"), "new");
  EXPECT_TRUE(RemoveFile(dir / "f"));
  // Removing the same file a second time fails.
  EXPECT_FALSE(RemoveFile(dir / "f"));

  const std::string before = GetCurrentDirectory();
  ASSERT_TRUE(ChangeDirectory(dir.Path()));
  EXPECT_EQ(GetCurrentDirectory(), dir.Path());
  // The relative name resolves against the directory just entered.
  ASSERT_TRUE(MakeDirectory("rel"));
  EXPECT_EQ(GetPathType(dir / "rel"), PathType::Directory);
  EXPECT_TRUE(RemoveDirectory("rel"));
  // The previous directory is restored so later tests see the working directory unchanged.
  ASSERT_TRUE(ChangeDirectory(before));
}

}  // namespace
