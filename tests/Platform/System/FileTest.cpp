/*
 * Checks the platform File wrapper on a temporary folder. One table drives every open disposition
 * against an existing or missing file and checks the bytes left after writing "new". Other tests
 * cover positioned reads that keep the stream position, refused seeks and writes, calls on closed,
 * moved-from or folder handles, and whole-file reads. Those reads include large, empty and
 * size-less files, where a failure leaves the output empty.
 */
#include <gtest/gtest.h>

#include "Platform/System/File.h"
#include "tests/support/TempDir.h"

namespace {

using platform::File;
using platform::FileAccess;
using platform::FileDisposition;
using platform::SeekOrigin;

TEST(FileTest, Dispositions) {
  test::TempDir dir;
  const std::string path = dir / "f.bin";
  struct Case {
    const char* label;
    bool exists;
    FileDisposition disposition;
    bool opens;
    // Each case expects the whole file content read back after Close.
    std::string contentAfter;  // after writing "new" when open
  };
  const std::vector<Case> cases = {
      {"create always, missing", false, FileDisposition::CreateAlways, true, "new"},
      {"create always truncates", true, FileDisposition::CreateAlways, true, "new"},
      {"create new, missing", false, FileDisposition::CreateNew, true, "new"},
      {"create new fails on an existing file", true, FileDisposition::CreateNew, false, "old content"},
      {"open existing overwrites in place", true, FileDisposition::OpenExisting, true, "new content"},
      {"open existing fails on a missing file", false, FileDisposition::OpenExisting, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case starts with no file, so the outcome depends only on `exists`.
    std::remove(path.c_str());
    if (c.exists) test::WriteFile(path, "old content");
    File file;
    EXPECT_EQ(file.Open(path, FileAccess::Write, c.disposition), c.opens);
    if (c.opens) {
      EXPECT_EQ(file.Write("new", 3), 3);
    }
    file.Close();
    EXPECT_EQ(test::ReadFile(path), c.contentAfter);
  }
}

TEST(FileTest, PositionedReadsLeaveThePositionAlone) {
  test::TempDir dir;
  test::WriteFile(dir / "f", "0123456789");
  File file;
  ASSERT_TRUE(file.Open(dir / "f", FileAccess::Read, FileDisposition::OpenExisting));
  EXPECT_EQ(file.Size(), 10);
  char buffer[4] = {};
  EXPECT_EQ(file.Seek(2, SeekOrigin::Begin), 2);
  // Reads 4 bytes at offset 6, giving "6789", without moving the position set by Seek.
  EXPECT_EQ(file.ReadAt(6, buffer, 4), 4);
  EXPECT_EQ(std::string(buffer, 4), "6789");
  // Offset 8 of a 10-byte file leaves only 2 bytes to read.
  EXPECT_EQ(file.ReadAt(8, buffer, 4), 2);  // short at the end
  // Read continues from position 2, so the earlier ReadAt calls did not move it.
  EXPECT_EQ(file.Read(buffer, 3), 3);
  EXPECT_EQ(std::string(buffer, 3), "234");
  // One byte before the end of a 10-byte file is position 9.
  EXPECT_EQ(file.Seek(-1, SeekOrigin::End), 9);
  // A move to 9 - 100 would be negative, so it is refused.
  EXPECT_EQ(file.Seek(-100, SeekOrigin::Current), -1);  // refused, position unchanged
  EXPECT_EQ(file.Position(), 9);
  EXPECT_EQ(file.Write("x", 1), -1);  // opened for reading only
}

TEST(FileTest, ClosedAndInvalidFiles) {
  test::TempDir dir;
  File file;
  char byte = 0;
  // Closing a file that was never opened reports false.
  EXPECT_FALSE(file.Close());
  EXPECT_EQ(file.Read(&byte, 1), -1);
  EXPECT_EQ(file.Size(), -1);
  EXPECT_FALSE(file.Open(dir.Path(), FileAccess::Read, FileDisposition::OpenExisting));  // a folder
  // CreateNew succeeds because "g" does not yet exist in the fresh folder.
  ASSERT_TRUE(file.Open(dir / "g", FileAccess::ReadWrite, FileDisposition::CreateNew));
  File moved = std::move(file);
  // After the move only the new object holds the open file.
  EXPECT_FALSE(file.IsOpen());
  EXPECT_TRUE(moved.IsOpen());
  EXPECT_TRUE(moved.Close());
}

TEST(FileTest, ReadWholeFile) {
  test::TempDir dir;
  std::string big(200000, '\0');
  // Multiplying the index by 7 and truncating to char gives a pattern that includes zero bytes, so
  // a read that stops at a zero or misplaces a chunk would not compare equal.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  test::WriteFile(dir / "big", big);
  test::WriteFile(dir / "empty", "");
  // Starting from "stale" checks that the result replaces the output rather than appending to it.
  std::string bytes = "stale";
  EXPECT_TRUE(platform::ReadWholeFile(dir / "big", bytes));  // more than one chunk
  EXPECT_EQ(bytes, big);
  EXPECT_TRUE(platform::ReadWholeFile(dir / "empty", bytes));
  EXPECT_EQ(bytes, "");
  EXPECT_TRUE(platform::ReadWholeFile("/proc/self/cmdline", bytes));  // reports size 0
  EXPECT_FALSE(bytes.empty());
  EXPECT_FALSE(platform::ReadWholeFile(dir / "missing", bytes));
  // A failed read clears the output, leaving no stale content.
  EXPECT_EQ(bytes, "");
  EXPECT_FALSE(platform::ReadWholeFile(dir.Path(), bytes));  // a folder
}

}  // namespace
