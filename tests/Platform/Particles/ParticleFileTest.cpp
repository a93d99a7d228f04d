// Particle files: the folder walk, atlases, and malformed files refused with a log line.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/Platform/Particles/ParticleTestKit.h"

namespace {

using ptc_test::kAtlas;
using ptc_test::Lib;

// The tree is root {top, towers {build, deep {spark, empty}, upgrade}, last, ambient {fog,
// build}}. "build" sits in two different folders, so names only need to differ within one folder,
// and the file holds 11 entries in all.
const std::string kNested = std::string("<particles version='1' seed='1'>") + kAtlas +
                            "<emitter name='top'/>"
                            "<folder name='towers'>"
                            "  <emitter name='build'/>"
                            "  <folder name='deep'><emitter name='spark'/><folder name='empty'/></folder>"
                            "  <emitter name='upgrade'/>"
                            "</folder>"
                            "<emitter name='last'/>"
                            "<folder name='ambient'><emitter name='fog'/><emitter name='build'/></folder>"
                            "</particles>";

// The engine's walk: a sub-folder is entered between two calls on its parent's record, and
// left again with "..".
void Walk(ptc::Library& lib, int file, const std::string& folder, const std::string& path,
          std::vector<std::string>& out) {
  // FindFirst lists the current folder, so the folder is entered before listing. On failure
  // ASSERT_TRUE returns from Walk only, not from the test, and the streamed name shows which
  // folder was refused.
  ASSERT_TRUE(lib.SetCurrentFolder(file, folder.c_str())) << folder;
  ptc::FindRecord record;
  // The record keeps its own place, so the recursive Walk can run between FindNext calls on this
  // record and the loop resumes correctly afterwards.
  for (const char* name = lib.FindFirst(file, record, ptc::kFindFolders | ptc::kFindEmitters); name;
       name = lib.FindNext(file, record)) {
    // record.emitter is the only thing that tells an emitter entry from a folder entry.
    if (record.emitter) {
      const int e = lib.LoadEmitter(file, name);
      // A failed load is still listed but marked, so the comparison with the expected list shows
      // which emitter failed rather than just a shorter list.
      out.push_back(path + name + (e > 0 ? "" : " (not loaded)"));
    } else {
      out.push_back(path + name + "/");
      // The folder line is pushed before recursing, so the listing is pre-order: "towers/" comes
      // before "towers/build".
      Walk(lib, file, name, path + name + "/", out);
    }
  }
  // LoadEmitter reads from the current folder, not the record's. Without returning to the parent,
  // a later sibling such as "upgrade" after "deep" would fail to load.
  lib.SetCurrentFolder(file, "..");
}

TEST(ParticleFile, NestedFolderWalkListsEveryEntryInFileOrder) {
  Lib lib;
  const int file = lib.Open(kNested);
  ASSERT_GT(file, 0) << lib.Log();
  std::vector<std::string> seen;
  Walk(*lib.lib, file, "", "", seen);
  // Even the empty folder appears, as "towers/deep/empty/", with nothing under it.
  const std::vector<std::string> expected = {
      "top",           "towers/",           "towers/build", "towers/deep/", "towers/deep/spark",
      "towers/deep/empty/", "towers/upgrade", "last",         "ambient/",     "ambient/fog",
      "ambient/build"};
  EXPECT_EQ(seen, expected);
  // An empty log also shows that the same name "build" in two folders is not reported as a
  // duplicate.
  EXPECT_TRUE(lib.log.empty()) << lib.Log();
}

// The engine hands over a buffer one byte longer than the file, that byte 0.
TEST(ParticleFile, ATrailingZeroByteReadsTheSame) {
  Lib lib;
  // The padded buffer is kNested.size() + 1 bytes long, its last byte 0.
  const std::string padded = kNested + '\0';
  const int file = lib->OpenFile(padded.data(), padded.size());
  ASSERT_GT(file, 0) << lib.Log();
  std::vector<std::string> seen;
  Walk(*lib.lib, file, "", "", seen);
  // The count is the same 11 as the unpadded walk, so the trailing zero adds no entry and causes
  // no refusal.
  EXPECT_EQ(seen.size(), 11u);
}

TEST(ParticleFile, FindListsOnlyTheKindsAskedFor) {
  Lib lib;
  const int file = lib.Open(kNested);
  ASSERT_GT(file, 0);
  // The lambda lists the current folder, the root just after Open, with the given kinds mask. Each
  // name is followed by a comma.
  const auto list = [&](int kinds) {
    std::string names;
    ptc::FindRecord r;
    for (const char* n = lib->FindFirst(file, r, kinds); n; n = lib->FindNext(file, r)) names += std::string(n) + ",";
    return names;
  };
  // Only root-level entries are listed; nested emitters such as "spark" do not appear.
  EXPECT_EQ(list(ptc::kFindEmitters), "top,last,");
  EXPECT_EQ(list(ptc::kFindFolders), "towers,ambient,");
  // A mask of 0 selects nothing, so FindFirst returns null at once.
  EXPECT_EQ(list(0), "");
}

TEST(ParticleFile, CurrentFolderMovesAndEmittersLoadFromIt) {
  Lib lib;
  const int file = lib.Open(kNested);
  ASSERT_GT(file, 0);
  // ".." at the root stays at the root.
  EXPECT_TRUE(lib->SetCurrentFolder(file, ".."));
  EXPECT_GT(lib->LoadEmitter(file, "top"), 0);
  // An unknown folder leaves the current one.
  EXPECT_FALSE(lib->SetCurrentFolder(file, "nowhere"));
  EXPECT_GT(lib->LoadEmitter(file, "top"), 0);
  // A sub-folder's emitters are not loaded from its parent, nor the parent's from it.
  EXPECT_EQ(lib->LoadEmitter(file, "spark"), 0);
  ASSERT_TRUE(lib->SetCurrentFolder(file, "towers"));
  ASSERT_TRUE(lib->SetCurrentFolder(file, "deep"));
  EXPECT_GT(lib->LoadEmitter(file, "spark"), 0);
  EXPECT_EQ(lib->LoadEmitter(file, "top"), 0);
  // From deep, ".." goes up one level to towers, where "upgrade" is found.
  ASSERT_TRUE(lib->SetCurrentFolder(file, ".."));
  EXPECT_GT(lib->LoadEmitter(file, "upgrade"), 0);
  // The empty name goes straight to the root from any depth.
  ASSERT_TRUE(lib->SetCurrentFolder(file, ""));
  EXPECT_GT(lib->LoadEmitter(file, "last"), 0);
  // A record made before the folder moved keeps listing its own folder.
  ptc::FindRecord r;
  // This record is tied to the root, where the folders are "towers" then "ambient".
  ASSERT_STREQ(lib->FindFirst(file, r, ptc::kFindFolders), "towers");
  ASSERT_TRUE(lib->SetCurrentFolder(file, "towers"));
  // The current folder is now towers, yet the record still returns the root's next folder.
  EXPECT_STREQ(lib->FindNext(file, r), "ambient");
}

TEST(ParticleFile, AtlasesAreListedWithTheirFileNameFirst) {
  Lib lib;
  const int file = lib.Open(std::string("<particles version='1'>") + kAtlas +
                            "<atlas file='sub/b.png' width='64' height='32'><frame name='x' w='8' h='8'/></atlas>"
                            "</particles>");
  ASSERT_GT(file, 0) << lib.Log();
  // The two atlases are kAtlas's "a.png" and "sub/b.png"; indices follow file order, so index 1 is
  // the second one.
  ASSERT_EQ(lib->GetStaticAtlasCount(file), 2);
  EXPECT_TRUE(lib->HasTextures(file));
  ptc::AtlasRecord a;
  ASSERT_TRUE(lib->GetStaticAtlas(file, 1, a));
  EXPECT_STREQ(a.file, "sub/b.png");
  EXPECT_EQ(a.width, 64);
  EXPECT_EQ(a.height, 32);
  // Index 2 equals the count and is refused, as is the negative index on the next line.
  EXPECT_FALSE(lib->GetStaticAtlas(file, 2, a));
  EXPECT_FALSE(lib->GetStaticAtlas(file, -1, a));
  // A file opened from a memory buffer here reports an empty file name.
  EXPECT_STREQ(lib->GetFileName(file), "");
}

TEST(ParticleFile, ClosedAndStaleFilesAnswerNothing) {
  Lib lib;
  const int file = lib.Open(kNested);
  ASSERT_GT(file, 0);
  const int emitter = lib->LoadEmitter(file, "top");
  lib->CloseFile(file);
  const int other = lib.Open(kNested);  // may take the freed slot
  ASSERT_GT(other, 0);
  // A new handle differs from the closed one even if the slot is reused, so the stale handle is
  // not taken for the new file.
  EXPECT_NE(other, file);
  ptc::FindRecord r;
  // The stale handle, zero, a negative value and a far-off value must all be refused by every
  // call.
  for (int h : {file, 0, -3, 12345678}) {
    EXPECT_EQ(lib->FindFirst(h, r, 3), nullptr) << h;
    EXPECT_EQ(lib->LoadEmitter(h, "top"), 0) << h;
    EXPECT_FALSE(lib->SetCurrentFolder(h, "")) << h;
    EXPECT_EQ(lib->GetStaticAtlasCount(h), 0) << h;
  }
  // Emitters outlive their file.
  EXPECT_TRUE(lib->Update(emitter, 10));
}

// A record from a caller is not trusted either.
TEST(ParticleFile, ForgedFindRecordsEndTheListing) {
  Lib lib;
  const int file = lib.Open(kNested);
  ASSERT_GT(file, 0);
  // Each forged record carries values no listing of this file produced. FindNext must return null
  // instead of following them.
  for (ptc::FindRecord r : {ptc::FindRecord{99, 0, 0, 3}, ptc::FindRecord{-1, 0, 0, 3}, ptc::FindRecord{0, -5, 0, 3},
                            ptc::FindRecord{0, 1000, 0, 3}})
    EXPECT_EQ(lib->FindNext(file, r), nullptr);
}

// Deep nests `depth` empty folders, all named 'f'. Deep(17) is one level past the folder limit,
// and Deep(5000) is refused with a log line naming "particles".
std::string Deep(int depth) {
  std::string s = "<particles version='1'>";
  for (int i = 0; i < depth; ++i) s += "<folder name='f'>";
  for (int i = 0; i < depth; ++i) s += "</folder>";
  return s + "</particles>";
}

// Many repeats `element` `count` times inside one emitter "e". Many of 17 types is one past the
// 16-type limit.
std::string Many(const std::string& element, int count) {
  std::string s = std::string("<particles version='1'>") + kAtlas + "<emitter name='e'>";
  for (int i = 0; i < count; ++i) s += element;
  return s + "</emitter></particles>";
}

// `what` names the case in the trace; `logged` only has to occur somewhere in the log, not match a
// whole line.
struct Malformed {
  const char* what;
  std::string text;
  const char* logged;  // part of the log line
};

TEST(ParticleFile, MalformedFilesAreRefusedWithALogLine) {
  using ptc_test::OneEmitter;
  // Several cases sit exactly one past a limit: 17 alpha keys, 17 types and 17 nested folders.
  // This pins the edge, since 15 nested folders are accepted further down.
  const std::vector<Malformed> cases = {
      {"empty", "", "empty"},
      {"not XML", "particles, surely", "not an XML document"},
      {"cut short", "<particles version='1'><emitter name='e'>", "not an XML document"},
      {"other root", "<effects version='1'/>", "not <particles>"},
      {"no version", "<particles/>", "version"},
      {"later version", "<particles version='2'/>", "version"},
      {"bad seed", "<particles version='1' seed='-4'/>", "seed"},
      {"seed too large", "<particles version='1' seed='4294967296'/>", "seed"},
      {"unknown frame", std::string("<particles version='1'>") + kAtlas +
                            "<emitter name='e'><type frame='ghost'/></emitter></particles>",
       "unknown frame \"ghost\""},
      {"frame outside atlas", "<particles version='1'><atlas file='a.png' width='16' height='16'>"
                              "<frame name='f' x='8' y='0' w='16' h='16'/></atlas></particles>",
       "outside its atlas"},
      {"frame named twice", std::string("<particles version='1'>") + kAtlas + kAtlas + "</particles>",
       "named twice"},
      {"huge atlas", "<particles version='1'><atlas file='a.png' width='100000' height='16'/></particles>",
       "width out of range"},
      {"atlas without file", "<particles version='1'><atlas width='16' height='16'/></particles>", "no file"},
      {"huge rate", OneEmitter("", "rate='1e9'"), "rate out of range"},
      {"huge burst", OneEmitter("", "burst='5 1e8'"), "burst out of range"},
      {"huge cap", OneEmitter("", "cap='5000000'"), "cap out of range"},
      {"fractional cap", OneEmitter("", "cap='10.5'"), "whole number"},
      {"long life", OneEmitter("", "life='1e7'"), "life out of range"},
      {"no life", OneEmitter("", "life='0'"), "life out of range"},
      {"negative variation", OneEmitter("", "speed='5 -1'"), "speed out of range"},
      {"not a number", OneEmitter("", "speed='fast'"), "speed is not"},
      {"nan", OneEmitter("", "gravity='nan'"), "gravity is not"},
      {"infinite", OneEmitter("step='inf'", ""), "step is not"},
      {"three words", OneEmitter("", "life='1 2 3'"), "life is not"},
      {"zero step", OneEmitter("step='0'", ""), "step out of range"},
      {"zero interval", OneEmitter("interval='0'", ""), "interval out of range"},
      {"unknown shape", OneEmitter("shape='star'", ""), "shape is not"},
      {"keys out of order", OneEmitter("", "size='0.5:4 0.2:8'"), "out of order"},
      {"key outside life", OneEmitter("", "alpha='0:1 1.5:0'"), "not in [0, 1]"},
      {"bare values in keys", OneEmitter("", "size='4 8'"), "at:value"},
      {"too many keys", OneEmitter("", "alpha='0:1 0:1 0:1 0:1 0:1 0:1 0:1 0:1 0:1 0:1 0:1 0:1 0:1 0:1 0:1 0:1 0:1'"),
       "1 to 16 keys"},
      {"alpha above one", OneEmitter("", "alpha='2'"), "out of range"},
      {"bad colour", OneEmitter("", "colour='0:ff00'"), "rrggbb"},
      {"too many types", Many("<type frame='dot'/>", 17), "more than 16 types"},
      {"misspelt attribute", OneEmitter("", "colour='ff0000' color='00ff00'"), "unknown attribute color"},
      {"misspelt emitter attribute", OneEmitter("intervall='5'", ""), "unknown attribute intervall"},
      {"unknown element", std::string("<particles version='1'><sprite name='x'/></particles>"), "unknown element"},
      {"unnamed emitter", "<particles version='1'><emitter/></particles>", "no name"},
      {"long name", "<particles version='1'><emitter name='" + std::string(300, 'n') + "'/></particles>",
       "longer than 256"},
      {"deep folders", Deep(17), "nested deeper than 16"},
      {"very deep XML", Deep(5000), "particles"},
  };
  for (const Malformed& c : cases) {
    SCOPED_TRACE(c.what);
    Lib lib;
    // A buffer of exactly the text's bytes: the reader must not look past them.
    std::vector<char> bytes(c.text.begin(), c.text.end());
    // Both zero and negative results count as refusal.
    EXPECT_LE(lib->OpenFile(bytes.data(), bytes.size()), 0);
    // ASSERT stops the test at the first case that logged nothing, before searching an empty log.
    ASSERT_FALSE(lib.log.empty());
    EXPECT_NE(lib.Log().find(c.logged), std::string::npos) << lib.Log();
  }
}

TEST(ParticleFile, FifteenNestedFoldersAreWalkedToTheBottom) {
  std::string text = "<particles version='1'>";
  // Folders f0 to f14 give 15 levels, inside the limit, with one emitter at the bottom.
  for (int i = 0; i < 15; ++i) text += "<folder name='f" + std::to_string(i) + "'>";
  text += "<emitter name='bottom'/>";
  for (int i = 0; i < 15; ++i) text += "</folder>";
  text += "</particles>";
  Lib lib;
  const int file = lib.Open(text);
  ASSERT_GT(file, 0) << lib.Log();
  std::vector<std::string> seen;
  Walk(*lib.lib, file, "", "", seen);
  // The 15 folder lines plus "bottom" make 16 entries.
  ASSERT_EQ(seen.size(), 16u);
  // Pre-order puts the deepest emitter after every folder line, so it is the last entry.
  EXPECT_EQ(seen.back(), "f0/f1/f2/f3/f4/f5/f6/f7/f8/f9/f10/f11/f12/f13/f14/bottom");
}

TEST(ParticleFile, ASecondEmitterOfOneNameInOneFolderIsDroppedWithALogLine) {
  Lib lib;
  // Both emitters are named "a", with steps 5 and 9, so the loaded one shows which was kept.
  const int file = lib.Open("<particles version='1'><emitter name='a' step='5'/><emitter name='a' step='9'/></particles>");
  ASSERT_GT(file, 0) << lib.Log();
  ptc::FindRecord r;
  ASSERT_STREQ(lib->FindFirst(file, r, 3), "a");
  // Only one "a" is listed.
  EXPECT_EQ(lib->FindNext(file, r), nullptr);
  // An update time of 5.0 shows the first emitter in file order is kept and the later one is
  // dropped.
  EXPECT_DOUBLE_EQ(lib->GetUpdateTime(lib->LoadEmitter(file, "a")), 5.0);
  EXPECT_NE(lib.Log().find("named twice"), std::string::npos);
}

}  // namespace
