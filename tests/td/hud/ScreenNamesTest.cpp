// The table of names the code asks of the data (content/layer_names.csv) against the code
// itself: every screen runs over a copy of the sample content cut down to the table's names
// (each listed layout keeps only the layers the table names, "td/strings.csv" only its keys),
// so a name the code asks for that the table lacks shows as a missing layer in the log, a
// "???" text, or a sound tag or particle effect outside the table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include "Core/Base/LogOutput.h"
#include "Core/Base/MainLog.h"
#include "Src/td/data/LocalStrings.h"
#include "Src/td/hud/splash/TDSplashScreens.h"
#include "tests/td/support/TDLayerNameTable.h"
#include "tests/td/hud/ScreenFixture.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class Utf8Lines : public base::LogOutput {
 public:
  explicit Utf8Lines(std::vector<std::string>& lines) : mLines(lines) {}
  void Write(const std::wstring& text) override {
    std::string line = base::WideToUtf8(text);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    mLines.push_back(std::move(line));
  }

 private:
  std::vector<std::string>& mLines;
};

// What the table lets each layout keep, and every key, tag and effect it lists.
struct Allowed {
  std::map<std::string, std::set<std::string>> layers, groups, buttons, overButtons;
  std::set<std::string> strings, sounds, particles;

  bool keeps(const std::string& document, const std::string& entry) const {
    const auto has = [&](const auto& table, const std::string& name) {
      const auto found = table.find(document);
      return found != table.end() && found->second.contains(name);
    };
    if (has(layers, entry)) return true;
    if (const auto found = groups.find(document); found != groups.end()) {
      for (const std::string& group : found->second) {
        if (entry.rfind(group + "/", 0) == 0) return true;
      }
    }
    if (entry.rfind("button/", 0) != 0) return false;
    if (has(buttons, entry.substr(entry.rfind('/') + 1))) return true;
    // A style group of a listed name, and its style's pictures.
    const std::string rest = entry.substr(7);
    const std::size_t slash = rest.find('/');
    const std::wstring spec = base::ToWide(rest.substr(0, slash), base::EncodingUtf8);
    const HUDButtonOver::Spec parsed = HUDButtonOver::parseSpec(spec);
    if (slash != std::string::npos) return has(overButtons, base::WideToUtf8(parsed.name));
    return overButtons.contains(document) && (rest.ends_with("_normal") || rest.ends_with("_over"));
  }
};

// A copy of the content tree at `from` in `to`, files linked, the listed layouts' indexes cut
// down to what the table keeps and the strings to its keys (and the kept buttons' labels).
class CutWorld {
 public:
  CutWorld(const fs::path& from, const fs::path& to, const Allowed& allowed) : mFrom(from), mAllowed(allowed) {
    for (const auto& [document, names] : allowed.layers) mark(document);
    for (const auto& [document, names] : allowed.groups) mark(document);
    for (const auto& [document, names] : allowed.buttons) mark(document);
    for (const auto& [document, names] : allowed.overButtons) mark(document);
    mOpen.insert("td");
    copy(from, to, "");
  }

 private:
  void mark(const std::string& document) {
    mLayouts.insert(document);
    for (std::size_t at = document.find('/'); at != std::string::npos; at = document.find('/', at + 1))
      mOpen.insert(document.substr(0, at));
    mOpen.insert(document);
  }
  void copy(const fs::path& from, const fs::path& to, const std::string& rel) {
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(from)) {
      const std::string name = entry.path().filename().string();
      const std::string child = rel.empty() ? name : rel + "/" + name;
      if (entry.is_directory() && mOpen.contains(child)) {
        copy(entry.path(), to / name, child);
      } else if (child == "td/strings.csv") {
        writeStrings(entry.path(), to / name);
      } else if (name == "layers.xml" && mLayouts.contains(rel)) {
        writeLayers(entry.path(), to / name, rel);
      } else {
        fs::create_symlink(entry.path(), to / name);
      }
    }
  }
  void writeLayers(const fs::path& from, const fs::path& to, const std::string& document) {
    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.LoadFile(from.string().c_str()), tinyxml2::XML_SUCCESS) << from;
    tinyxml2::XMLElement* root = doc.RootElement();
    for (tinyxml2::XMLElement* layer = root->FirstChildElement(); layer;) {
      tinyxml2::XMLElement* next = layer->NextSiblingElement();
      const char* name = layer->Attribute("name");
      if (!name || !mAllowed.keeps(document, name)) {
        root->DeleteChild(layer);
      } else if (fs::path(name).has_parent_path()) {
        mKeptSpecs.insert(fs::path(name).parent_path().filename().string());
      }
      layer = next;
    }
    ASSERT_EQ(doc.SaveFile(to.string().c_str()), tinyxml2::XML_SUCCESS) << to;
  }
  void writeStrings(const fs::path& from, const fs::path& to) {
    std::string out = "\xEF\xBB\xBF";
    for (const auto& [key, text] : LocalStrings::parse(ReadFile(from))) {
      const std::string k = base::WideToUtf8(key);
      if (mAllowed.strings.contains(k) || mKeptSpecs.contains(k)) out += k + ";" + base::WideToUtf8(text) + "\r\n";
    }
    std::ofstream(to, std::ios::binary) << out;
  }

  fs::path mFrom;
  const Allowed& mAllowed;
  std::set<std::string> mOpen, mLayouts, mKeptSpecs;
};

class ScreenNamesTest : public test::SampleScreenTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(EnterWorld());
    std::vector<std::string> problems;
    const std::vector<test::NameRow> rows = test::ReadNameTable(ReadFile(TD_LAYER_NAMES), problems);
    ASSERT_TRUE(problems.empty());
    const test::NameValues values = test::ReadNameValues();
    base::SingletoneRegistry::DestroyAll();  // the values' reads leave nothing behind
    for (const test::NameRow& row : rows) {
      const auto names = test::ExpandName(row.name, values);
      ASSERT_TRUE(names.has_value()) << row.name;
      documents.insert(row.document);
      for (const std::string& name : *names) {
        if (row.kind == "layer") allowed.layers[row.document].insert(name);
        if (row.kind == "group") allowed.groups[row.document].insert(name);
        if (row.kind == "button") allowed.buttons[row.document].insert(name);
        if (row.kind == "overbutton") allowed.overButtons[row.document].insert(name);
        if (row.kind == "string") allowed.strings.insert(name);
        if (row.kind == "sound") allowed.sounds.insert(name);
        if (row.kind == "particle") allowed.particles.insert(name);
      }
    }
    // Within the content folder: files and singletons are read from here on.
    CutWorld(fs::path(TD_CONTENT_DIR), dir / "world", allowed);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(platform::ChangeDirectory(dir / "world"));
    file::UserDataFileContainer::CreateInstance()->SetRoot(base::ToWide(dir / "user/", base::EncodingUtf8));
    file::Profiles::Instance()->Load();
    base::MainLog::Instance()->AddTextOutput(std::make_unique<Utf8Lines>(log));
    hud = std::make_unique<HUD>(board);
    TDPorts ports;
    ports.hud = hud.get();
    ports.sounds = &sounds;
    ports.particles = &particles;
    map = std::make_unique<TDMap>(ports);
    hud->bind(*map);
  }

  // Faults: a listed layout's name logged missing, a text not in the cut strings, a sound or
  // an effect outside the table.
  std::vector<std::string> Faults() const {
    std::vector<std::string> out;
    for (const std::string& line : log) {
      for (const std::string& document : documents) {
        if (line.find(document + "(0):") != std::string::npos) out.push_back("log: " + line);
      }
    }
    for (const auto& [key, text] : LocalStrings::instance().table()) {
      if (text == LocalStrings::kMissing) out.push_back("string key outside the table: " + base::WideToUtf8(key));
    }
    for (const std::string& tag : sounds.played) {
      if (!allowed.sounds.contains(tag)) out.push_back("sound tag outside the table: " + tag);
    }
    for (const auto& record : particles.records) {
      if (!allowed.particles.contains(record->name)) out.push_back("effect outside the table: " + record->name);
    }
    return out;
  }

  test::RecordingParticles particles;
  Allowed allowed;
  std::set<std::string> documents;
  std::vector<std::string> log;
};

TEST_F(ScreenNamesTest, EveryScreenFindsWhatItAsksForInTheTableAlone) {
  TDSplashScreens splash(board, [] {});
  map->showMainMenu();
  Settle();
  map->showProfiles();
  Settle();
  map->state = TDMap::kNewProfileName;
  hud->showNameInput();
  Settle();
  map->showMessage("profiles_error", "profiles_maxcount", TDMap::kProfiles);
  Settle();
  map->showEpisodeSelect();
  Settle();
  map->showLevelSelect();
  Settle();
  map->showShop(0);
  Settle();
  for (int episode = 0; episode < 2; ++episode) {
    map->episodeIndex = episode;
    map->levelIndex = 0;
    ASSERT_EQ(map->loadLevel(), QS_OK);
    Settle();
    CloseUnlockMessages();
    map->speed = 2.0f;
    for (int frame = 0; frame < 600; ++frame) map->update(1.0f / 30.0f);
    map->pause();
    Settle();
    hud->popWindow();
    map->state = TDMap::kPlaying;
    episode == 0 ? map->win() : map->lose();
    Settle();
  }
  const std::vector<std::string> faults = Faults();
  std::string joined;
  for (const std::string& f : faults) joined += "\n  " + f;
  EXPECT_TRUE(faults.empty()) << joined;
  // The cut took effect: the table's keys are there, a key no code asks for is not.
  EXPECT_TRUE(LocalStrings::instance().table().contains(L"shop"));
  EXPECT_FALSE(LocalStrings::instance().table().contains(L"test"));
}

}  // namespace
