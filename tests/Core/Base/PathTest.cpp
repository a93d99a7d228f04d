/*
 * Table-driven checks of the path helpers: splitting a path into name, title, extension and
 * directory, stripping and normalizing trailing separators of either slash kind, creating
 * directory chains on disk, and recognising a UTF-8 byte order mark.
 */
#include <gtest/gtest.h>

#include "Core/Base/Path.h"
#include "Platform/System/Directory.h"
#include "tests/support/TempDir.h"

namespace {

using namespace base;

// Each row holds a path followed by the expected result of each helper, in the order they are
// called below. Only the last dot of the file name counts, and a name starting with a dot is its
// own title and extension. A dot in a directory is ignored, and both slash kinds separate. A drive
// letter is dropped only when a slash follows it, so "X:a/" leaves an empty result.
TEST(PathTest, OperationTable) {
  struct Case {
    std::wstring path, name, title, extension, directory, withoutDrive;
  };
  const std::vector<Case> cases = {
      {L"dir/a.b.png", L"a.b.png", L"a.b", L".png", L"dir/", L"dir/"},
      {L"dir/.cfg", L".cfg", L".cfg", L".cfg", L"dir/", L"dir/"},
      {L"a.b/c", L"c", L"c", L"", L"a.b/", L"a.b/"},
      {L"a/b\\c.d", L"c.d", L"c", L".d", L"a/b\\", L"a/b\\"},
      {L"plain", L"plain", L"plain", L"", L"", L""},
      {L"X:/a/b.png", L"b.png", L"b", L".png", L"X:/a/", L"/a/"},
      {L"X:a/b.png", L"b.png", L"b", L".png", L"X:a/", L""},
      {L"a/b.png", L"b.png", L"b", L".png", L"a/", L"a/"},
      {L"dir/", L"", L"", L"", L"dir/", L"dir/"},
      {L"", L"", L"", L"", L"", L""},
  };
  for (const Case& c : cases) {
    // Copies each wide character into a char, which keeps the trace readable for these ASCII
    // paths.
    SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
    EXPECT_EQ(GetFileName(c.path), c.name);
    EXPECT_EQ(GetFileTitle(c.path), c.title);
    EXPECT_EQ(GetExtension(c.path), c.extension);
    EXPECT_EQ(GetDirectory(c.path), c.directory);
    EXPECT_EQ(GetDirectoryWithoutDrive(c.path), c.withoutDrive);
  }
}

// Stripping removes every trailing slash or backslash, leaving "" for a path made only of
// separators. Normalizing turns backslashes into forward slashes and ends a non-empty result with
// exactly one, as "a\\b\\\\" becoming "a/b/" shows; the root "/" normalizes to "".
TEST(PathTest, SeparatorTable) {
  struct Case {
    std::wstring path, stripped, normalized;
  };
  const std::vector<Case> cases = {
      {L"a\\b\\\\", L"a\\b", L"a/b/"},
      {L"/", L"", L""},
      {L"", L"", L""},
      {L"//\\", L"", L""},
      {L"a/b", L"a/b", L"a/b/"},
      {L"/home/x/", L"/home/x", L"/home/x/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StripTrailingSeparators(c.path), c.stripped);
    EXPECT_EQ(NormalizeDirectory(c.path), c.normalized);
  }
}

// Widens byte by byte, which is correct only for ASCII paths.
std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

TEST(PathTest, CreateDirectoryRecursive) {
  test::TempDir dir;
  // Absolute path: the walk stops at the first existing ancestor and never loops at "/".
  EXPECT_EQ(CreateDirectoryRecursive(Wide(dir / "a/b/c")), QS_OK);
  EXPECT_EQ(platform::GetPathType(dir / "a/b/c"), platform::PathType::Directory);
  EXPECT_EQ(CreateDirectoryRecursive(Wide(dir / "a/b/c")), QS_OK);  // already there
  // EnsureDirectory accepts backslash separators and a trailing separator.
  EXPECT_EQ(EnsureDirectory(Wide(dir / "x\\y\\")), QS_OK);
  EXPECT_EQ(platform::GetPathType(dir / "x/y"), platform::PathType::Directory);
  // The root counts as existing and succeeds, while the empty path fails.
  EXPECT_EQ(CreateDirectoryRecursive(L"/"), QS_OK);
  EXPECT_EQ(CreateDirectoryRecursive(L""), QS_FAIL);

  test::WriteFile(dir / "file", "x");
  EXPECT_EQ(CreateDirectoryRecursive(Wide(dir / "file/sub")), QS_FAIL);  // a file is in the way
}

TEST(PathTest, Utf8Bom) {
  // All three bytes of the mark must match; a string that matches only the first two is rejected.
  EXPECT_TRUE(HasUtf8Bom("\xEF\xBB\xBF"));
  EXPECT_FALSE(HasUtf8Bom("\xEF\xBB\x00"));
}

}  // namespace
