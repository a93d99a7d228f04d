/*
 * Tests the player-profile store as the program uses it: a singleton that loads "profiles.xml"
 * from the per-user folder, keeps the profiles as elements of one XML document, and writes them
 * back on Save or when the singleton registry destroys it. Each test opens the store over a fresh
 * temporary root, changes it, and reads the saved file back with its own parser through Saved(),
 * so the checks don't depend on the store's loader. Failure cases put directories or a socket
 * where files are expected.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "Core/Base/Encoding.h"
#include "Core/Base/LogDebugOutput.h"
#include "Core/Base/MainLog.h"
#include "Core/Base/SingletoneRegistry.h"
#include "Core/File/Profiles.h"
#include "Core/File/UserDataFileContainer.h"
#include "tests/support/FakeSystem.h"
#include "tests/support/TempDir.h"

namespace {

using file::kDefaultProfileName;
using file::Profiles;
using Names = std::vector<std::wstring>;

// The test below checks that this name is 26 characters long; its UTF-8 form
// "Player01234567890123456789" is what saved files are compared against.
const std::wstring kDefault(kDefaultProfileName);

// What a saved file holds, read back independently of the store.
struct SavedFile {
  std::string current;
  std::vector<std::string> names;
};

class ProfilesTest : public ::testing::Test {
 protected:
  void TearDown() override { base::SingletoneRegistry::DestroyAll(); }

  // The store over the per-user folder, loaded.
  Profiles& Open() {
    // The log output is added before the store is created, so the log is still there when the
    // store is destroyed. Logged() searches the text the fake system captured.
    base::MainLog::Instance()->AddTextOutput(std::make_unique<base::LogDebugOutput>());
    // The root is converted from UTF-8 to wide; the store's files then appear under mRoot, where
    // Path() looks for them.
    file::UserDataFileContainer::CreateInstance()->SetRoot(base::ToWide(mRoot, base::EncodingUtf8));
    Profiles::Instance()->Load();
    return *Profiles::Instance();
  }
  // As at the next start of the program: the old store saves when it is destroyed.
  Profiles& Reopen() {
    // DestroyAll saves the store as it tears it down, together with the container and the log, so
    // Open has to recreate all three.
    base::SingletoneRegistry::DestroyAll();
    return Open();
  }

  std::string Path(const std::string& name) const { return mRoot + name; }
  bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }
  void Put(const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(mRoot);
    test::WriteFile(Path(name), bytes);
  }
  SavedFile Saved() const {
    SavedFile saved;
    tinyxml2::XMLDocument document;
    const std::string text = test::ReadFile(Path("profiles.xml"));
    if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) return {"<not xml>", {}};
    const tinyxml2::XMLElement* root = document.FirstChildElement("Profiles");
    if (!root) return {"<no root>", {}};
    saved.current = root->Attribute("currentProfile") ? root->Attribute("currentProfile") : "<none>";
    for (auto* p = root->FirstChildElement("Profile"); p; p = p->NextSiblingElement("Profile"))
      saved.names.push_back(p->Attribute("name") ? p->Attribute("name") : "<none>");
    return saved;
  }
  bool Logged(const std::string& text) const { return system.debugOutput.find(text) != std::string::npos; }

  // Adds an element with a value to the current profile, as the game stores its content.
  static void AddContent(Profiles& profiles, const char* name, int value) {
    // The element is created by the store's own document before it is inserted into the current
    // profile. ContentOf returns -1 when the element or its attribute is absent.
    tinyxml2::XMLElement* element = profiles.GetDocument()->NewElement(name);
    element->SetAttribute("value", value);
    profiles.GetCurrentProfile()->InsertEndChild(element);
  }
  static int ContentOf(Profiles& profiles, const char* name) {
    const tinyxml2::XMLElement* element = profiles.GetCurrentProfile()->FirstChildElement(name);
    return element ? element->IntAttribute("value", -1) : -1;
  }

  test::FakeSystem system;
  test::TempDir dir;
  // mRoot ends with a slash so Path can append file names directly; dir is declared before it so
  // it is constructed first.
  const std::string mRoot = dir / "Game/TowerDefence/";
};

TEST_F(ProfilesTest, FirstStartHasTheDefaultProfileAndWritesItAtTheFirstSave) {
  // A temporary file left by a crashed save must neither be loaded nor block the first save, and
  // that save removes it.
  Put("profiles.xml.tmp", "left by a save that crashed");
  Profiles& profiles = Open();
  EXPECT_EQ(kDefault.size(), 26u);
  EXPECT_EQ(profiles.GetProfileNames(), Names{kDefault});
  EXPECT_EQ(profiles.GetCurrentProfileName(), kDefault);
  ASSERT_NE(profiles.GetCurrentProfile(), nullptr);
  // With no file, the default profile exists only in memory until Save.
  EXPECT_FALSE(Exists("profiles.xml"));

  EXPECT_EQ(profiles.Save(), QS_OK);
  const SavedFile saved = Saved();
  EXPECT_EQ(saved.current, "Player01234567890123456789");
  EXPECT_EQ(saved.names, std::vector<std::string>{"Player01234567890123456789"});
  EXPECT_FALSE(Exists("profiles.xml.tmp"));
  EXPECT_FALSE(Exists("profiles.xml.bad"));
  EXPECT_FALSE(Logged("profiles"));
}

TEST_F(ProfilesTest, SelectMakesCurrentAndAppendsOnlyNewNames) {
  Profiles& profiles = Open();
  profiles.SelectProfile(L"Anna");
  profiles.SelectProfile(L"anna");  // names are compared exactly
  // A new name is appended at the end and becomes current; selecting an existing name only makes
  // it current, so the list keeps the order in which names were first seen.
  EXPECT_EQ(profiles.GetProfileNames(), (Names{kDefault, L"Anna", L"anna"}));
  EXPECT_EQ(profiles.GetCurrentProfileName(), L"anna");

  profiles.SelectProfile(L"Anna");
  EXPECT_EQ(profiles.GetProfileNames(), (Names{kDefault, L"Anna", L"anna"}));
  EXPECT_EQ(profiles.GetCurrentProfileName(), L"Anna");
  EXPECT_STREQ(profiles.GetCurrentProfile()->Attribute("name"), "Anna");
  // Delete also compares names exactly, so "ANNA" matches nothing and all three names remain.
  EXPECT_EQ(profiles.DeleteProfile(L"ANNA"), QS_FAIL);
  EXPECT_EQ(profiles.GetProfileNames().size(), 3u);
  ASSERT_EQ(profiles.Save(), QS_OK);
  EXPECT_EQ(Saved().current, "Anna");
}

TEST_F(ProfilesTest, DeleteAlwaysLeavesACurrentProfile) {
  Profiles& profiles = Open();
  profiles.SelectProfile(L"A");
  profiles.SelectProfile(L"B");
  EXPECT_EQ(profiles.DeleteProfile(L"A"), QS_OK);  // not current: B stays
  EXPECT_EQ(profiles.GetCurrentProfileName(), L"B");
  EXPECT_EQ(profiles.DeleteProfile(L"missing"), QS_FAIL);

  EXPECT_EQ(profiles.DeleteProfile(L"B"), QS_OK);  // current of two: the remaining one
  EXPECT_EQ(profiles.GetProfileNames(), Names{kDefault});
  EXPECT_EQ(profiles.GetCurrentProfileName(), kDefault);

  AddContent(profiles, "Progress", 7);
  EXPECT_EQ(profiles.DeleteProfile(kDefault), QS_OK);  // the only one: a fresh default
  EXPECT_EQ(profiles.GetProfileNames(), Names{kDefault});
  EXPECT_EQ(profiles.GetCurrentProfileName(), kDefault);
  // The fresh default is a new element, so the content added before the delete is gone and
  // ContentOf reports -1.
  EXPECT_EQ(ContentOf(profiles, "Progress"), -1);
  ASSERT_EQ(profiles.Save(), QS_OK);
  EXPECT_EQ(Saved().current, "Player01234567890123456789");
}

TEST_F(ProfilesTest, RenameKeepsPositionAndContent) {
  Profiles& profiles = Open();
  profiles.SelectProfile(L"B");
  AddContent(profiles, "Progress", 3);
  // The element pointer is kept to show that renaming edits the existing element rather than
  // making a new one.
  tinyxml2::XMLElement* element = profiles.GetCurrentProfile();
  profiles.SelectProfile(L"C");
  profiles.SelectProfile(L"B");

  EXPECT_EQ(profiles.RenameCurrentProfile(L"Bea"), QS_OK);
  EXPECT_EQ(profiles.GetProfileNames(), (Names{kDefault, L"Bea", L"C"}));
  EXPECT_EQ(profiles.GetCurrentProfileName(), L"Bea");
  EXPECT_EQ(profiles.GetCurrentProfile(), element);
  EXPECT_EQ(ContentOf(profiles, "Progress"), 3);

  // The reopen saves through destruction, so the new name, its position and its content must
  // survive a full write and load.
  Profiles& reopened = Reopen();
  EXPECT_EQ(Saved().current, "Bea");
  EXPECT_EQ(reopened.GetProfileNames(), (Names{kDefault, L"Bea", L"C"}));
  EXPECT_EQ(reopened.GetCurrentProfileName(), L"Bea");
  EXPECT_EQ(ContentOf(reopened, "Progress"), 3);
}

TEST_F(ProfilesTest, RenameToATakenNameIsRefused) {
  Profiles& profiles = Open();
  profiles.SelectProfile(L"Anna");
  profiles.SelectProfile(L"Bob");
  ASSERT_EQ(profiles.Save(), QS_OK);

  EXPECT_EQ(profiles.RenameCurrentProfile(L"Anna"), QS_FAIL);
  EXPECT_EQ(profiles.RenameCurrentProfile(kDefault), QS_FAIL);
  EXPECT_EQ(profiles.RenameCurrentProfile(L"Bob"), QS_OK);  // its own name: nothing to do
  EXPECT_EQ(profiles.GetProfileNames(), (Names{kDefault, L"Anna", L"Bob"}));
  EXPECT_EQ(profiles.GetCurrentProfileName(), L"Bob");
  // The current name is also kept in the root's currentProfile attribute, which is what Save
  // writes.
  EXPECT_STREQ(profiles.GetDocument()->RootElement()->Attribute("currentProfile"), "Bob");

  EXPECT_EQ(profiles.RenameCurrentProfile(L"anna"), QS_OK);  // another case is another name
  EXPECT_EQ(profiles.GetProfileNames(), (Names{kDefault, L"Anna", L"anna"}));
}

TEST_F(ProfilesTest, SaveAndReloadKeepOrderNamesAndContent) {
  // The names cover a non-ASCII Latin letter, CJK characters, every XML special character and a
  // code point outside the Basic Multilingual Plane, so both escaping and UTF-8 conversion are
  // exercised. Profile i gets content Index = i, which identifies it after the reload.
  const Names names{kDefault, L"Zo\u00EB", L"\u540D\u524D", L"a&<b>\"'", L"\U0001F600"};
  Profiles& profiles = Open();
  for (std::size_t i = 1; i < names.size(); ++i) {
    profiles.SelectProfile(names[i]);
    AddContent(profiles, "Index", static_cast<int>(i));
  }
  profiles.SelectProfile(names[2]);
  ASSERT_EQ(profiles.Save(), QS_OK);
  EXPECT_FALSE(Exists("profiles.xml.tmp"));

  Profiles& reopened = Reopen();
  EXPECT_EQ(reopened.GetProfileNames(), names);
  EXPECT_EQ(reopened.GetCurrentProfileName(), names[2]);
  for (std::size_t i = 1; i < names.size(); ++i) {
    reopened.SelectProfile(names[i]);
    EXPECT_EQ(ContentOf(reopened, "Index"), static_cast<int>(i));
  }
  EXPECT_EQ(reopened.GetProfileNames(), names);
}

TEST_F(ProfilesTest, DestroyingTheStoreSavesIt) {
  Open().SelectProfile(L"Bob");
  base::SingletoneRegistry::DestroyAll();
  // There is no Save call here: destroying the singletons is enough to write the file.
  EXPECT_EQ(Saved().current, "Bob");
  EXPECT_EQ(Saved().names, (std::vector<std::string>{"Player01234567890123456789", "Bob"}));
  EXPECT_FALSE(Exists("profiles.xml.tmp"));
}

TEST_F(ProfilesTest, StoreBeforeLoadChangesNothing) {
  Put("profiles.xml", R"(<Profiles currentProfile="A"><Profile name="A"/><Profile name="B"/></Profiles>)");
  file::UserDataFileContainer::CreateInstance()->SetRoot(base::ToWide(mRoot, base::EncodingUtf8));
  Profiles& profiles = *Profiles::Instance();
  // Before Load the store is empty, and each operation that needs a document fails rather than
  // creating one.
  EXPECT_EQ(profiles.GetCurrentProfileName(), L"");
  EXPECT_EQ(profiles.GetProfileNames(), Names{});
  EXPECT_EQ(profiles.GetCurrentProfile(), nullptr);
  EXPECT_EQ(profiles.RenameCurrentProfile(L"X"), QS_FAIL);
  EXPECT_EQ(profiles.DeleteProfile(L"A"), QS_FAIL);
  EXPECT_EQ(profiles.Save(), QS_FAIL);  // never an empty document over the player's file
  EXPECT_EQ(Saved().names, (std::vector<std::string>{"A", "B"}));

  profiles.SelectProfile(L"B");  // loads first
  // B is already in the file, so it is selected rather than appended.
  EXPECT_EQ(profiles.GetProfileNames(), (Names{L"A", L"B"}));
  EXPECT_EQ(profiles.GetCurrentProfileName(), L"B");
}

// A failed save reports it, logs it, and leaves the previous file and no temporary behind.
TEST_F(ProfilesTest, FailedSaveKeepsThePreviousFile) {
  Profiles& profiles = Open();
  ASSERT_EQ(profiles.Save(), QS_OK);
  const std::string before = test::ReadFile(Path("profiles.xml"));
  profiles.SelectProfile(L"New");

  // A directory at the temporary path makes writing the temporary file fail before the real file
  // is touched.
  std::filesystem::create_directory(Path("profiles.xml.tmp"));  // cannot be written
  EXPECT_EQ(profiles.Save(), QS_FAIL);
  EXPECT_TRUE(Logged("cannot write the profiles"));
  EXPECT_EQ(test::ReadFile(Path("profiles.xml")), before);
  std::filesystem::remove(Path("profiles.xml.tmp"));

  std::filesystem::remove(Path("profiles.xml"));
  // With a directory at the target, the temporary file is written but can't be renamed over it,
  // and the store must then delete the temporary file.
  std::filesystem::create_directory(Path("profiles.xml"));  // cannot be replaced
  EXPECT_EQ(profiles.Save(), QS_FAIL);
  EXPECT_TRUE(Logged("cannot replace the profiles"));
  EXPECT_FALSE(Exists("profiles.xml.tmp"));

  std::filesystem::remove(Path("profiles.xml"));
  EXPECT_EQ(profiles.Save(), QS_OK);  // the store itself was never harmed
  EXPECT_EQ(Saved().current, "New");
}

// The log is made before the store (as at start-up) and still outlives it: a save that fails
// when the store is destroyed at exit is logged.
TEST_F(ProfilesTest, SaveThatFailsAtExitIsLogged) {
  Profiles& profiles = Open();
  profiles.SelectProfile(L"New");
  // Removing the whole root makes the save during destruction fail at the write step.
  std::filesystem::remove_all(mRoot);
  base::SingletoneRegistry::DestroyAll();
  EXPECT_TRUE(Logged("cannot write the profiles")) << system.debugOutput;
}

// A file that exists but cannot be opened at all (a socket) is moved aside like a damaged one.
TEST_F(ProfilesTest, UnopenableFileIsMovedAside) {
  std::filesystem::create_directories(mRoot);
  // A bound Unix socket leaves an entry at the path that exists but can't be opened as a file, and
  // the entry stays after the descriptor is closed.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = Path("profiles.xml");
  ASSERT_LT(path.size(), sizeof(address.sun_path));
  // The +1 copies the terminating NUL, which the size check above leaves room for in sun_path.
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  ::close(fd);
  ASSERT_TRUE(bound);

  Profiles& profiles = Open();
  EXPECT_EQ(profiles.GetProfileNames(), Names{kDefault});
  EXPECT_EQ(profiles.GetCurrentProfileName(), kDefault);
  EXPECT_TRUE(Logged("cannot be read"));
  // Moving aside is a rename, so the entry at ".bad" is still the socket.
  EXPECT_TRUE(std::filesystem::is_socket(Path("profiles.xml.bad")));
  EXPECT_FALSE(Exists("profiles.xml"));
  EXPECT_EQ(profiles.Save(), QS_OK);
  EXPECT_EQ(Saved().current, "Player01234567890123456789");
}

// What a damaged or hand-edited "profiles.xml" gives. Only a file that cannot be used at all
// is moved aside; otherwise its profiles are kept.
struct FileCase {
  const char* label;
  std::string bytes;
  // True when the file should be renamed to ".bad", replacing an older one, leaving the store with
  // only the default. names and current are what the store shows after loading in either case.
  bool movedAside;
  Names names;
  std::wstring current;
};

// Test names show the label, not the bytes.
void PrintTo(const FileCase& c, std::ostream* out) { *out << c.label; }

class ProfilesFileTest : public ProfilesTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(ProfilesFileTest, StoreWorksAndOnlyAnUnusableFileIsMovedAside) {
  const FileCase& c = GetParam();
  Put("profiles.xml", c.bytes);
  // An older ".bad" is written first, so the test can tell whether this start moved the file: the
  // older file is overwritten with the case's bytes only when the file was moved aside.
  Put("profiles.xml.bad", "from an earlier start");

  Profiles& profiles = Open();
  EXPECT_EQ(profiles.GetProfileNames(), c.names);
  EXPECT_EQ(profiles.GetCurrentProfileName(), c.current);
  ASSERT_NE(profiles.GetCurrentProfile(), nullptr);
  EXPECT_EQ(test::ReadFile(Path("profiles.xml.bad")), c.movedAside ? c.bytes : "from an earlier start");
  EXPECT_EQ(Exists("profiles.xml"), !c.movedAside);
  EXPECT_EQ(Logged("moved to"), c.movedAside);

  // The content must survive a reopen, so whatever the store kept from a damaged file has to be
  // saved back in a form it can load again.
  AddContent(profiles, "Progress", 5);
  Profiles& reopened = Reopen();
  EXPECT_EQ(reopened.GetProfileNames(), c.names);
  EXPECT_EQ(reopened.GetCurrentProfileName(), c.current);
  EXPECT_EQ(ContentOf(reopened, "Progress"), 5);
}

// Files that don't parse, are unclosed, or have another root element are moved aside. A "Profiles"
// root is kept even when it is incomplete: without currentProfile the first profile is current, an
// unknown current name is appended as a profile, a missing name becomes an empty name, invalid
// UTF-8 becomes U+FFFD, and other nodes are ignored. One garbage case is built with an explicit
// length so that its embedded NUL byte stays in the string.
INSTANTIATE_TEST_SUITE_P(
    Files, ProfilesFileTest,
    ::testing::Values(
        FileCase{"Empty", "", true, {kDefault}, kDefault},
        FileCase{"NotXml", "Anna's progress: level 3", true, {kDefault}, kDefault},
        FileCase{"Unclosed", R"(<Profiles currentProfile="A"><Profile name="A">)", true, {kDefault}, kDefault},
        FileCase{"WrongRoot", R"(<Players currentProfile="A"><Profile name="A"/></Players>)", true,
                 {kDefault}, kDefault},
        FileCase{"BinaryGarbage", std::string("\xEF\xBB\xBF\x00\x89PNG\r\n\x1A\n\xFF<\xFE&\x01", 16), true,
                 {kDefault}, kDefault},
        FileCase{"BinaryGarbageWithoutNul", "\x89PNG\r\n\x1A\n\xFF<\xFE&\x01\x7F<<", true, {kDefault}, kDefault},
        FileCase{"RootWithoutCurrentProfile",
                 R"(<Profiles><Profile name="A"><Old/></Profile><Profile name="B"/></Profiles>)", false,
                 {L"A", L"B"}, L"A"},
        FileCase{"RootWithoutAnything", "<Profiles/>", false, {kDefault}, kDefault},
        FileCase{"CurrentProfileNamesNoProfile", R"(<Profiles currentProfile="C"><Profile name="A"/></Profiles>)",
                 false, {L"A", L"C"}, L"C"},
        FileCase{"ProfileWithoutName", R"(<Profiles currentProfile="B"><Profile/><Profile name="B"/></Profiles>)",
                 false, {L"", L"B"}, L"B"},
        FileCase{"InvalidUtf8Name", "<Profiles currentProfile=\"\xFF\"><Profile name=\"\xFF\"/></Profiles>", false,
                 {L"\uFFFD"}, L"\uFFFD"},
        FileCase{"OtherNodesAround",
                 "<?xml version=\"1.0\"?><!-- saved --><Profiles currentProfile=\"B\"><Note/>"
                 "<Profile name=\"A\"/>text<Profile name=\"B\"/></Profiles>",
                 false, {L"A", L"B"}, L"B"},
        // The parser stops at the stray end tag and keeps the text before it, which a save
        // would write back as a document that no longer parses.
        FileCase{"StrayNodesAfterTheRoot",
                 "<Profiles currentProfile=\"A\"><Profile name=\"A\"/></Profiles>\n<level n=\"1\"/>\n \" </levels>",
                 false, {L"A"}, L"A"}),
    [](const ::testing::TestParamInfo<FileCase>& info) { return std::string(info.param.label); });

}  // namespace
