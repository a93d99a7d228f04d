/*
 * Exercises the file manager, the pack writer and the text-file helpers, each test getting a fresh
 * current folder and file manager. WritePack packs a folder into "data.dat". Mount then answers
 * lookups under "td/" from that pack, whose entries hide every loose file below the prefix. Tests
 * cover the pack's exact bytes, the UTF-16 order of its entries, and lookups and listings that
 * must match between pack and disk. They also cover handed-out streams that outlive a rewrite, the
 * format's 4 GiB limits, damaged packs that must not crash, and handling of a byte-order mark.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>

#include "Core/Base/LogDebugOutput.h"
#include "Core/Base/MemoryStream.h"
#include "Core/Base/MainLog.h"
#include "Core/Base/Path.h"
#include "Core/Base/SingletoneRegistry.h"
#include "Core/Base/Stream.h"
#include "Core/Base/TextFile.h"
#include "Core/File/Archiver.h"
#include "Core/File/FileInfo.h"
#include "Core/File/FileManager.h"
#include "Core/File/ImageContainer.h"
#include "Core/File/PackWriter.h"
#include "Platform/System/Directory.h"
#include "tests/support/FakeSystem.h"
#include "tests/support/TempDir.h"
#include "tests/Core/File/LayeredImageFixture.h"

namespace {

using file::FileManager;

// A fresh folder as the current directory and a fresh file manager for each test.
class FileSystemTest : public test::LayeredImageTest {
 protected:
  // Returns marker strings so that a missing file and a file without a stream are told apart from
  // any real content.
  std::string Read(const std::wstring& path) {
    auto info = files().Open(path);
    if (!info) return "<missing>";
    auto stream = info->OpenStream();
    return stream ? ReadAll(*stream) : "<no stream>";
  }
  void MountTd() { files().Mount(L"td/", L"data.dat"); }
  // "data.dat" holding exactly these entries, whatever their names.
  void WritePackOf(const std::map<std::wstring, std::string>& contents) {
    // Builds the index first with zero offsets, because the data offsets depend on the index's own
    // byte size.
    file::ArchiveIndex index;
    for (const auto& [name, bytes] : contents) {
      index.GetEntries()[name] = file::ArchiveEntry{static_cast<std::uint32_t>(bytes.size()), 0, 0, 0};
    }
    auto offset = static_cast<std::uint32_t>(index.GetByteSize());
    // Assigns offsets in the index's iteration order. The data below is written in that same
    // order, so each offset lines up with its bytes.
    for (auto& [name, entry] : index.GetEntries()) {
      entry.offset = offset;
      offset += entry.size;
    }
    base::MemoryStream out;
    // ASSERT inside a void helper returns only from the helper; the calling test goes on.
    ASSERT_EQ(index.Write(out), QS_OK);
    for (const auto& [name, entry] : index.GetEntries()) {
      const std::string& bytes = contents.at(name);
      out.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    }
    std::string all(out.GetSize(), '\0');
    out.Seek(0, base::SeekBegin);
    out.Read(all.data(), out.GetSize());
    test::WriteFile(dir / "data.dat", all);
  }
};

// Four bytes with the low byte first, as in the pack's header and index fields.
std::string U32(std::uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}
// Follows each character with a zero byte, which gives UTF-16 code units, low byte first, only for
// ASCII input.
std::string Utf16(const std::string& ascii) {
  std::string out;
  for (char c : ascii) out += {c, '\0'};
  return out;
}

TEST_F(FileSystemTest, PackGoldenBytes) {
  Put("td/a.png", "PNG!");
  Put("td/sub/B.xml", "<x/>xx");
  ASSERT_EQ(file::WritePack(L"td/", L"data.dat"), QS_OK);
  // Layout: the tag with its length before it, then the entry count. Each entry holds the name
  // length in units, the UTF-16 name, the size, the offset, a zero byte and a zero U32, and the
  // data follows. The header is 4+6+4 = 14 bytes, a.png's entry is 27 and sub/B.xml's is 35, so
  // the data starts at 76, and 76+4 = 80.
  const std::string expected = U32(6) + "qspack" + U32(2) +                                     //
                               U32(5) + Utf16("a.png") + U32(4) + U32(76) + '\0' + U32(0) +     //
                               U32(9) + Utf16("sub/B.xml") + U32(6) + U32(80) + '\0' + U32(0) +  //
                               "PNG!" + "<x/>xx";
  EXPECT_EQ(test::ReadFile(dir / "data.dat"), expected);
  // After a successful write no temporary file is left beside the pack.
  EXPECT_FALSE(std::filesystem::exists(dir / "data.dat.tmp"));
}

TEST_F(FileSystemTest, PackEntriesAreSortedByUtf16Units) {
  for (const char* name : {"b", "B", "a/z", "a0", "\xEE\x80\x80", "\xF0\x9F\x98\x80", "_"}) Put(std::string("td/") + name, name);
  ASSERT_EQ(file::WritePack(L"td/", L"data.dat"), QS_OK);
  MountTd();
  std::wstring rest;
  // Any path under the mount finds the pack; rest receives what follows the prefix.
  file::Archiver* pack = files().FindArchive(L"td/x", rest);
  ASSERT_NE(pack, nullptr);
  std::vector<std::wstring> names;
  for (const auto& [name, entry] : pack->GetIndex().GetEntries()) names.push_back(name);
  // '/' before digits, upper case before lower case, a surrogate pair before U+E000.
  EXPECT_EQ(names, (std::vector<std::wstring>{L"B", L"_", L"a/z", L"a0", L"b", L"\U0001F600", L"\uE000"}));
  // The name beyond the Basic Multilingual Plane round-trips: reading it returns its own UTF-8
  // bytes, which were stored as its content.
  EXPECT_EQ(Read(L"td/\U0001F600"), "\xF0\x9F\x98\x80");
}

TEST_F(FileSystemTest, MountedPackAnswersBeforeLooseFiles) {
  Put("td/x.xml", "packed");
  Put("td/sub/deep/y.txt", "y");
  ASSERT_EQ(file::WritePack(L"td/", L"data.dat"), QS_OK);
  // The loose files change after packing, so every read from here on shows whether the pack or the
  // disk answered.
  Put("td/x.xml", "loose");
  Put("td/only_loose.txt", "loose");
  // Same name but a different case, so it falls outside the "td/" mount and is read from disk.
  Put("TD/x.xml", "other case");
  MountTd();

  EXPECT_EQ(Read(L"td/x.xml"), "packed");
  EXPECT_EQ(Read(L"td/only_loose.txt"), "<missing>");  // the pack hides every loose file
  EXPECT_FALSE(files().Exists(L"td/only_loose.txt"));
  EXPECT_EQ(Read(L"TD/x.xml"), "other case");  // not under the mount
  // Loose files under the mount are hidden, so whether a path is a folder is answered from the
  // pack's entry paths.
  EXPECT_TRUE(files().IsDirectory(L"td/sub/deep"));
  EXPECT_FALSE(files().IsDirectory(L"td/x.xml"));

  std::filesystem::remove(dir / "data.dat");
  // Clears every singleton, the file manager included, so the next mount finds no pack and falls
  // back to loose files.
  base::SingletoneRegistry::DestroyAll();
  MountTd();
  EXPECT_EQ(Read(L"td/x.xml"), "loose");  // without the pack, the loose file
}

TEST_F(FileSystemTest, ExtensionListsInPackAndOnDisk) {
  Put("a/b.jpg", "jpg");
  Put("td/img/c.jpg", "packed jpg");
  ASSERT_EQ(file::WritePack(L"td/", L"data.dat"), QS_OK);
  MountTd();
  for (const std::wstring& path : {std::wstring(L"a/b"), std::wstring(L"td/img/c")}) {
    int index = -1;
    // Tries each extension in turn, and index receives the position of the one that matched: 1 for
    // ".jpg".
    auto info = files().Open(path, {L".png", L".jpg"}, &index);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(info->GetName(), base::GetFileName(path));
    // For a pack entry the full path is relative to the mount, "img/c.jpg"; for a loose file it is
    // the path on disk.
    EXPECT_EQ(info->GetFullPath(), (path == L"a/b" ? L"a/b.jpg" : L"img/c.jpg"));
    EXPECT_EQ(info->IsInArchive(), path != L"a/b");
  }
  EXPECT_EQ(files().Open(L"a/b", {L".png"}), nullptr);
  EXPECT_NE(files().Open(L"a/b.jpg", {L".png", L""}), nullptr);  // "" is the path as given
  Put("a/dir.png/inner", "x");
  EXPECT_EQ(files().Open(L"a/dir", {L".png"}), nullptr);  // a folder is no file
}

TEST_F(FileSystemTest, ListingsAreTheSameFromPackAndLooseFiles) {
  for (const char* f : {"td/a.txt", "td/sub/b.txt", "td/sub/c/d.txt", "td/z.txt", "td/e/f.txt"}) Put(f, "x");
  // Names that sort around '/' ('-' and '.' come before it), and names whose UTF-16 order
  // differs from their UTF-8 bytes' (U+1F600 is a surrogate pair, below U+FF01).
  const char* const kFullwidth = "\xEF\xBC\x81";  // U+FF01
  const char* const kEmoji = "\xF0\x9F\x98\x80";  // U+1F600
  for (const char* f : {"td/sub/ui/b.png", "td/sub/ui-x.txt", "td/sub/ui.xml"}) Put(f, "x");
  for (const char* name : {kFullwidth, kEmoji}) {
    Put(std::string("td/sub/") + name + ".txt", "x");
    Put(std::string("td/") + name + "/g.txt", "x");
  }
  struct Listing {
    std::vector<std::wstring> recursiveRelative, flatAbsolute, folders;
  };
  // Uses a backslash, no separator at the end, and a slash at the end to show that all three path
  // forms are accepted alike.
  auto list = [&] {
    Listing l;
    files().FindFiles(L"td\\sub", true, l.recursiveRelative, true);
    files().FindFiles(L"td", false, l.flatAbsolute, false);
    files().FindFolders(L"td/", l.folders, true);
    return l;
  };
  const Listing loose = list();
  // Sorted by UTF-16 units. '-' (0x2D) and '.' (0x2E) come before '/' (0x2F), so "ui-x.txt" and
  // "ui.xml" precede "ui/b.png". The emoji's leading surrogate, 0xD83D, comes before U+FF01.
  EXPECT_EQ(loose.recursiveRelative, (std::vector<std::wstring>{L"b.txt", L"c/d.txt", L"ui-x.txt", L"ui.xml",
                                                                 L"ui/b.png", L"\U0001F600.txt", L"\uFF01.txt"}));
  EXPECT_EQ(loose.flatAbsolute, (std::vector<std::wstring>{L"td/a.txt", L"td/z.txt"}));
  EXPECT_EQ(loose.folders, (std::vector<std::wstring>{L"e", L"sub", L"\U0001F600", L"\uFF01"}));

  ASSERT_EQ(file::WritePack(L"td/", L"data.dat"), QS_OK);
  // With the loose folder deleted, the second listing can only come from the pack.
  std::filesystem::remove_all(dir / "td");
  MountTd();
  const Listing packed = list();
  EXPECT_EQ(packed.recursiveRelative, loose.recursiveRelative);
  EXPECT_EQ(packed.flatAbsolute, loose.flatAbsolute);
  EXPECT_EQ(packed.folders, loose.folders);

  std::vector<std::wstring> none;
  // Listing a missing folder is not an error; it just yields nothing.
  EXPECT_EQ(files().FindFiles(L"missing", true, none, true), QS_OK);
  EXPECT_TRUE(none.empty());
}

TEST_F(FileSystemTest, EmptyFolderMakesAnEmptyPack) {
  std::filesystem::create_directories(dir / "td");
  ASSERT_EQ(file::WritePack(L"td/", L"data.dat"), QS_OK);
  // An empty folder gives the 14-byte header with an entry count of 0.
  EXPECT_EQ(test::ReadFile(dir / "data.dat"), U32(6) + "qspack" + U32(0));
}

TEST_F(FileSystemTest, RewritingAMountedPackClosesTheOldOne) {
  Put("td/x.txt", "first");
  ASSERT_EQ(file::WritePack(L"td/", L"data.dat"), QS_OK);
  MountTd();
  EXPECT_EQ(Read(L"td/x.txt"), "first");
  Put("td/x.txt", "second, longer");
  ASSERT_EQ(file::WritePack(L"td/", L"data.dat"), QS_OK);  // lists the loose files, not the pack
  // The read after the rewrite sees the new content, so the new pack has replaced the one that was
  // open.
  EXPECT_EQ(Read(L"td/x.txt"), "second, longer");
}

// What was handed out from a pack stays readable after the pack is written again: it reads
// the pack it was opened from, while new lookups read the new one.
TEST_F(FileSystemTest, HandedOutStreamsAndFilesOutliveARewriteOfTheirPack) {
  Put("td/x.txt", "first");
  Put("td/ui/layers.xml", "<Layers><Layer name=\"a\"/></Layers>");
  Put("td/ui/a.png", "png bytes");
  ASSERT_EQ(file::WritePack(L"td/", L"data.dat"), QS_OK);
  MountTd();
  std::unique_ptr<file::FileInfo> info = files().Open(L"td/x.txt");
  ASSERT_NE(info, nullptr);
  std::unique_ptr<base::Stream> stream = info->OpenStream();
  ASSERT_NE(stream, nullptr);
  std::unique_ptr<file::ImageContainer> image = files().OpenImageContainer(L"td/ui");
  ASSERT_NE(image, nullptr);

  Put("td/x.txt", "second, longer");
  // With ui removed from disk, the rewritten pack has no entries for it, so a new lookup finds no
  // image container.
  std::filesystem::remove_all(dir / "td/ui");
  ASSERT_EQ(file::WritePack(L"td/", L"data.dat"), QS_OK);
  // The old stream still returns the first pack's 5 bytes, not the longer new content.
  EXPECT_EQ(ReadAll(*stream), "first");
  EXPECT_EQ(Read(L"td/x.txt"), "second, longer");
  EXPECT_EQ(files().OpenImageContainer(L"td/ui"), nullptr);

  // Even the file manager may go first.
  base::SingletoneRegistry::DestroyAll();
  stream->Seek(0, base::SeekBegin);
  EXPECT_EQ(ReadAll(*stream), "first");
  EXPECT_EQ(ReadAll(*info->OpenStream()), "first");
  EXPECT_EQ(image->GetRootPath(), L"td/ui/");
  std::unique_ptr<file::FileInfo> layer = image->Open(L"a", {L".png"});
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(ReadAll(*layer->OpenStream()), "png bytes");
}

// A pack's entries are never mounted: neither an entry named like the pack file nor a path
// that repeats the mount prefix makes the pack open itself again, however deep.
TEST_F(FileSystemTest, MountsApplyToLooseFilesOnly) {
  std::wstring deep;
  // Each of the 7000 repetitions of "td/" repeats the mount prefix. The time limit at the end
  // fails any lookup whose cost grows steeply with that depth.
  for (int i = 0; i < 7000; ++i) deep += L"td/";
  deep += L"x";
  for (bool withOwnName : {true, false}) {
    SCOPED_TRACE(withOwnName ? "entry named data.dat" : "no such entry");
    base::SingletoneRegistry::DestroyAll();
    std::map<std::wstring, std::string> entries = {{L"td/x", "one level"}, {deep, "deep"}};
    if (withOwnName) entries[L"data.dat"] = "not a pack";
    WritePackOf(entries);
    MountTd();

    const auto start = std::chrono::steady_clock::now();
    // Only the entry named "data.dat" makes this path exist; the pack file on disk is never seen
    // through the mount.
    EXPECT_EQ(files().Exists(L"td/data.dat"), withOwnName);
    if (withOwnName) {
      EXPECT_EQ(Read(L"td/data.dat"), "not a pack");
    }
    // "td/td/x" is the pack entry "td/x" and is not mounted a second time.
    EXPECT_EQ(Read(L"td/td/x"), "one level");
    EXPECT_TRUE(files().Exists(L"td/" + deep));
    EXPECT_EQ(Read(L"td/" + deep), "deep");
    EXPECT_TRUE(files().IsDirectory(L"td/td/td/td"));
    std::vector<std::wstring> listed;
    files().FindFiles(L"td/td/td/td/td/", false, listed, true);
    EXPECT_TRUE(listed.empty());
    // Under the mount, "td/td/" is the pack folder "td/". It holds the file x and one folder,
    // "td".
    files().FindFolders(L"td/td/", listed, true);
    EXPECT_EQ(listed, std::vector<std::wstring>{L"td"});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  }
}

TEST_F(FileSystemTest, FailedWriteKeepsTheOldPack) {
  Put("td/x.txt", "x");
  ASSERT_EQ(file::WritePack(L"td/", L"data.dat"), QS_OK);
  const std::string before = test::ReadFile(dir / "data.dat");
  EXPECT_EQ(file::WritePack(L"td/", L"missing/data.dat"), QS_FAIL);  // cannot be created

  // Past the format's 4 GiB limit, by one file or by the total (sparse files cost no disk).
  std::filesystem::resize_file(dir / "td/x.txt", std::uintmax_t{1} << 32);
  EXPECT_EQ(file::WritePack(L"td/", L"data.dat"), QS_FAIL);
  EXPECT_NE(system.debugOutput.find("too large for a pack"), std::string::npos);
  // 0xFFFFFFF0 fits alone, but the 14-byte header and the 27-byte entry push the total past 2^32.
  std::filesystem::resize_file(dir / "td/x.txt", 0xFFFFFFF0u);
  EXPECT_EQ(file::WritePack(L"td/", L"data.dat"), QS_FAIL);
  EXPECT_NE(system.debugOutput.find("would pass 4 GiB"), std::string::npos);
  // Both failed writes leave the earlier pack untouched and leave no temporary file behind.
  EXPECT_EQ(test::ReadFile(dir / "data.dat"), before);
  EXPECT_FALSE(std::filesystem::exists(dir / "data.dat.tmp"));
}

TEST_F(FileSystemTest, DamagedPacksNeverCrash) {
  Put("td/a.txt", "aaaa");
  Put("td/b/c.txt", "cc");
  ASSERT_EQ(file::WritePack(L"td/", L"data.dat"), QS_OK);
  const std::string good = test::ReadFile(dir / "data.dat");
  MountTd();

  struct Case {
    const char* label;
    std::string bytes;
    std::size_t entries;
  };
  std::string hugeName = good;
  // Offset 14 is the first entry's name length, just after the 4-byte tag length, the 6-byte tag
  // and the 4-byte count.
  hugeName.replace(14, 4, U32(0xFFFFFFFF));
  std::string offsetPastEnd = good;
  // 14+4+10+4 = 32 is a.txt's offset field, after its name length, its 10-byte name and its size.
  // Setting it to the file size puts its data outside the pack, so that entry alone is dropped.
  offsetPastEnd.replace(14 + 4 + 10 + 4, 4, U32(static_cast<std::uint32_t>(good.size())));
  std::string hugeCount = good;
  // Offset 10 is the entry count. Reading still stops at the two real entries.
  hugeCount.replace(10, 4, U32(0xFFFFFFFF));
  std::vector<Case> cases = {
      {"empty file", "", 0},
      {"bad tag", U32(6) + "qspacK" + good.substr(10), 0},
      {"tag of another length", U32(5) + "qspac" + good.substr(9), 0},
      {"tag length 0xFFFFFFFF", U32(0xFFFFFFFF) + good.substr(4), 0},
      {"name length 0xFFFFFFFF", hugeName, 0},
      {"offset past the end", offsetPastEnd, 1},
      {"entry count 0xFFFFFFFF", hugeCount, 2},
  };
  // Truncated at every length: never more entries than the whole pack has.
  for (std::size_t cut = 0; cut < good.size(); ++cut) cases.push_back({"truncated", good.substr(0, cut), 99});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    test::WriteFile(dir / "data.dat", c.bytes);
    // Releasing the archive makes the next lookup reopen it from the new bytes.
    files().ReleaseArchive(L"data.dat");
    std::wstring rest;
    file::Archiver* pack = files().FindArchive(L"td/a.txt", rest);
    ASSERT_NE(pack, nullptr);
    const std::size_t entries = pack->GetIndex().GetEntries().size();
    if (c.entries == 99) {
      EXPECT_LE(entries, 2u);
    } else {
      EXPECT_EQ(entries, c.entries);
    }
    for (const wchar_t* path : {L"td/a.txt", L"td/b/c.txt"}) {
      const std::string bytes = Read(path);
      // Any read either fails or returns one of the two real contents; never anything else.
      EXPECT_TRUE(bytes == "<missing>" || bytes == "aaaa" || bytes == "cc") << bytes;
    }
  }
  EXPECT_NE(system.debugOutput.find("outside the pack"), std::string::npos);
}

TEST_F(FileSystemTest, TextFiles) {
  struct Case {
    const char* label;
    std::string bytes;
    std::string text, raw;
    bool bom;
  };
  const std::vector<Case> cases = {
      {"plain", "a;b\r\n", "a;b\r\n", "a;b\r\n", false},
      {"bom dropped", "\xEF\xBB\xBFxml", "xml", "\xEF\xBB\xBFxml", true},
      {"bom only", "\xEF\xBB\xBF", "", "\xEF\xBB\xBF", true},
      {"two bytes", "ab", "ab", "ab", false},
      {"stops at NUL", std::string("ab\0cd", 5), "ab", "ab", false},
      {"empty", "", "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Put("t.txt", c.bytes);
    // Presetting bom to the opposite of the expected value makes the check prove that ReadTextFile
    // sets it.
    bool bom = !c.bom;
    // ReadTextFile drops a leading byte-order mark and reports it, while ReadFileToString keeps
    // it. Both stop at a NUL.
    EXPECT_EQ(base::ReadTextFile(L"t.txt", &bom), c.text);
    EXPECT_EQ(bom, c.bom);
    EXPECT_EQ(base::ReadFileToString(L"t.txt"), c.raw);
  }
  bool bom = true;
  // A missing file gives an empty string and clears the flag.
  EXPECT_EQ(base::ReadTextFile(L"missing.txt", &bom), "");
  EXPECT_FALSE(bom);
  // Past 4 GiB the 32-bit size wraps to 3: the file is refused, not read as its first bytes
  // (a sparse file costs no disk).
  Put("huge.txt", "abc");
  std::filesystem::resize_file(dir / "huge.txt", (std::uintmax_t{1} << 32) + 3);
  EXPECT_EQ(base::ReadFileToString(L"huge.txt"), "");
  EXPECT_TRUE(Logged("huge.txt(0): does not read whole"));

  Put("td/s.csv", "\xEF\xBB\xBFid;x");
  ASSERT_EQ(file::WritePack(L"td/", L"data.dat"), QS_OK);
  MountTd();
  // A file read through the mount also has its byte-order mark dropped.
  EXPECT_EQ(base::ReadTextFile(L"td/s.csv"), "id;x");
}

}  // namespace
