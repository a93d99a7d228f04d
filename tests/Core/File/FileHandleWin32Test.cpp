/*
 * Checks file::FileHandleWin32 against real files in a temporary folder. A table of access and
 * disposition codes drives Open; each case then writes "new", seeks back to the start, reads the
 * whole file and compares what is left on disk. Further tests cover Seek, which returns the
 * resulting position and keeps the old one on an invalid target, reads at an absolute offset that
 * leave the position alone, and the handle's state after Close. Paths are written in UTF-8 and
 * widened with base::ToWide.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>

#include "Core/Base/Encoding.h"
#include "Core/File/FileHandleWin32.h"
#include "tests/support/TempDir.h"

namespace {

using file::FileHandleWin32;

std::wstring WidePath(const std::string& path) { return base::ToWide(path, base::EncodingUtf8); }

// Returns nullopt for a missing file so it can be told apart from an empty one. For example,
// "read, create always" expects "" while a failed open-existing expects no file.
std::optional<std::string> Content(const std::string& path) {
  if (!std::filesystem::exists(path)) return std::nullopt;
  return test::ReadFile(path);
}

TEST(FileHandleWin32Test, AccessAndDispositionTable) {
  test::TempDir dir;
  const std::string path = dir / "f.bin";
  struct Case {
    const char* label;
    bool exists;
    int access, disposition;
    QSResultEnum open;
    QSResultEnum write, read;             // of "new", then of the whole file from the start
    std::optional<std::string> content;  // afterwards; nullopt: no file
  };
  // Going by the labels, access 0, 1 and 2 are read, write and read-write, and disposition 0, 1
  // and 2 are create always, create new and open existing. Codes out of range fail without
  // touching the file, and if the file is missing none is created.
  const std::vector<Case> cases = {
      {"read, open existing", true, 0, 2, QS_OK, QS_FAIL, QS_OK, "old content"},
      {"read, open existing, missing", false, 0, 2, QS_FAIL, QS_FAIL, QS_FAIL, std::nullopt},
      {"read, create always makes an empty file", false, 0, 0, QS_OK, QS_FAIL, QS_OK, ""},
      {"write, create always truncates", true, 1, 0, QS_OK, QS_OK, QS_FAIL, "new"},
      {"write, create new, missing", false, 1, 1, QS_OK, QS_OK, QS_FAIL, "new"},
      {"write, create new, existing", true, 1, 1, QS_FAIL, QS_FAIL, QS_FAIL, "old content"},
      {"read-write, open existing overwrites in place", true, 2, 2, QS_OK, QS_OK, QS_OK, "new content"},
      {"read-write, create new", false, 2, 1, QS_OK, QS_OK, QS_OK, "new"},
      {"access out of range", true, 3, 2, QS_FAIL, QS_FAIL, QS_FAIL, "old content"},
      {"negative access", true, -1, 2, QS_FAIL, QS_FAIL, QS_FAIL, "old content"},
      {"disposition out of range", false, 2, 3, QS_FAIL, QS_FAIL, QS_FAIL, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Every case shares one path, so whatever the previous case left there is removed first.
    std::remove(path.c_str());
    if (c.exists) test::WriteFile(path, "old content");
    FileHandleWin32 handle;
    EXPECT_EQ(handle.Open(WidePath(path), c.access, c.disposition), c.open);
    EXPECT_EQ(handle.IsValid(), c.open == QS_OK);
    EXPECT_EQ(handle.GetPath(), WidePath(path));  // kept even when the open fails
    // Presetting the count to 99 makes the check prove that a failed Write sets the count to 0
    // rather than leaving it unchanged.
    std::uint32_t count = 99;
    EXPECT_EQ(handle.Write("new", 3, &count), c.write);
    EXPECT_EQ(count, c.write == QS_OK ? 3u : 0u);
    // Seeks to offset 0 from the start so the read covers the whole file. Handles opened for
    // writing only then fail the read.
    handle.Seek(0, 0);
    char buffer[32] = {};
    count = 99;
    EXPECT_EQ(handle.Read(buffer, sizeof buffer, &count), c.read);
    // On success the buffer holds exactly the final content; 32 bytes is enough for the longest
    // one, "new content" at 11 bytes.
    EXPECT_EQ(std::string(buffer, count), c.read == QS_OK ? *c.content : "");
    // Close is checked only after a successful open; a later test shows that closing a closed
    // handle fails.
    if (c.open == QS_OK) {
      EXPECT_EQ(handle.Close(), QS_OK);
    }
    EXPECT_EQ(Content(path), c.content);
  }
}

// Seek returns the new position. Worked through: 4 from the start; -5 from the current position
// would be -1, so it stays at 4; -2 from the end of 10 bytes gives 8; origin 7 counts from the
// end, giving 9; a target of 2^32+5 keeps 9.
TEST(FileHandleWin32Test, FailedSeeksLeaveThePosition) {
  test::TempDir dir;
  test::WriteFile(dir / "f", "0123456789");
  FileHandleWin32 handle;
  ASSERT_EQ(handle.Open(WidePath(dir / "f"), file::kAccessRead, file::kOpenExisting), QS_OK);
  EXPECT_EQ(handle.GetSize(), 10u);
  EXPECT_EQ(handle.Seek(4, 0), 4u);
  EXPECT_EQ(handle.Seek(-5, 1), 4u);  // before the start
  EXPECT_EQ(handle.Seek(-2, 2), 8u);
  EXPECT_EQ(handle.Seek(-1, 7), 9u);  // an unknown origin counts from the end
  EXPECT_EQ(handle.Seek((std::int64_t{1} << 32) + 5, 0), 9u);  // beyond 32 bits
  char byte = 0;
  EXPECT_EQ(handle.Read(&byte, 1), QS_OK);
  EXPECT_EQ(byte, '9');
  std::uint32_t count = 99;
  EXPECT_EQ(handle.Read(&byte, 1, &count), QS_OK);  // at the end: success, nothing read
  EXPECT_EQ(count, 0u);
  char pair[2] = {};
  // ReadAt reads 2 bytes at offset 3. Afterwards the position is still 10, reached by the two
  // single-byte reads above.
  EXPECT_EQ(handle.ReadAt(3, pair, 2, &count), QS_OK);
  EXPECT_EQ(std::string(pair, 2), "34");
  EXPECT_EQ(handle.Seek(0, 1), 10u);  // the positioned read left the position alone
}

// After Close the path is cleared. Every operation then fails, or returns 0 for Seek and GetSize.
TEST(FileHandleWin32Test, CloseClearsThePathAndReportsAClosedHandle) {
  test::TempDir dir;
  const std::wstring path = WidePath(dir / "caf\xc3\xa9.txt");
  FileHandleWin32 handle;
  ASSERT_EQ(handle.Open(path, file::kAccessWrite, file::kCreateNew), QS_OK);
  EXPECT_EQ(handle.Write("x", 1), QS_OK);
  EXPECT_EQ(handle.Close(), QS_OK);
  EXPECT_EQ(test::ReadFile(dir / "caf\xc3\xa9.txt"), "x");  // the wide path is UTF-8 on disk
  EXPECT_TRUE(handle.GetPath().empty());
  EXPECT_FALSE(handle.IsValid());
  // Closing an already closed handle fails.
  EXPECT_EQ(handle.Close(), QS_FAIL);
  char byte = 0;
  EXPECT_EQ(handle.Read(&byte, 1), QS_FAIL);
  EXPECT_EQ(handle.Write(&byte, 1), QS_FAIL);
  EXPECT_EQ(handle.Seek(3, 0), 0u);
  EXPECT_EQ(handle.GetSize(), 0u);
}

}  // namespace
