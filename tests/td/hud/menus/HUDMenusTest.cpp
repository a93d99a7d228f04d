// The main menu, the players' list, the name input, the message and the deletion question over
// the sample content, driven through the level controller's press and release as the game does.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Core/File/Profiles.h"
#include "Src/td/data/LocalStrings.h"
#include "Src/td/draw/TDParticleEffect.h"
#include "Src/td/level/TDScoreKeeper.h"
#include "Src/td/hud/menus/HUDConfirmProfileDeletionDialog.h"
#include "Src/td/hud/menus/HUDMainMenu.h"
#include "Src/td/hud/menus/HUDModalInput.h"
#include "Src/td/hud/menus/HUDModalMessage.h"
#include "Src/td/hud/menus/HUDProfiles.h"
#include "tests/td/hud/ScreenFixture.h"

namespace {

// Each test gets a level controller bound to a HUD, with its sound and particle ports pointed at
// recorders, so menus are driven through the controller's mouse calls as in the game and checked
// by state, store, file, sound and effect.
class MenusTest : public test::SampleScreenTest {
 protected:
  // Order matters here: the world must be entered first, the render initialised at 1024 x 768 and
  // the fonts loaded before any window exists, the HUD built before the ports point to it, and
  // bind run last, once the controller built from those ports exists.
  void SetUp() override {
    ASSERT_TRUE(EnterWorld());
    // The name input asks the list font which characters it can draw.
    ASSERT_EQ(render.Init(1024, 768), QS_OK);
    board.loadFonts(&render);
    ASSERT_NE(board.font(HUDBoard::kMain32_2), nullptr);
    hud = std::make_unique<HUD>(board);
    TDPorts ports;
    ports.hud = hud.get();
    ports.sounds = &sounds;
    ports.particles = &particles;
    map = std::make_unique<TDMap>(ports);
    hud->bind(*map);
  }
  void TearDown() override {
    // The question dialog has to go before the base teardown runs.
    board.modalDialog.reset();  // it holds the board's fonts
    SampleScreenTest::TearDown();
  }

  // Null when the top window is not an over-button window; ClickButton asserts on that before
  // looking up a button.
  HUDOverButtonWindow* Top() const { return dynamic_cast<HUDOverButtonWindow*>(hud->topWindow()); }
  template <class T>
  T* TopAs() const {
    return dynamic_cast<T*>(hud->topWindow());
  }
  // The centre of an over button of the top window (or of `window`), where it is shown.
  static std::pair<int, int> CentreOf(const HUDOverButtonWindow& window, const std::wstring& name) {
    const HUDButtonOver* button = window.findOverButton(name);
    EXPECT_NE(button, nullptr) << base::WideToUtf8(name);
    if (!button) return {-100, -100};
    const math::Rect& r = button->normalFrame().rect;
    return {r.x + r.width / 2 + static_cast<int>(button->offsetX), r.y + r.height / 2};
  }
  // A press and a release at the same point through the controller, then Settle, the way a click
  // reaches the windows in the game.
  void Click(int x, int y) {
    map->onMouseDown(x, y);
    map->onMouseUp(x, y);
    Settle();
  }
  void ClickButton(const std::wstring& name) {
    HUDOverButtonWindow* top = Top();
    ASSERT_NE(top, nullptr);
    const auto [x, y] = CentreOf(*top, name);
    Click(x, y);
  }
  // Characters go through the HUD, so they reach whichever window is on top; Erase sends key code
  // 8, the backspace the input answers to.
  void Type(const std::wstring& text) {
    for (wchar_t c : text) hud->onChar(static_cast<int>(c));
  }
  void Erase(int count) {
    for (int i = 0; i < count; ++i) hud->onKeyDown(8);
  }
  // The store includes the default profile, so a fresh store lists one name and each created
  // profile adds one.
  static std::vector<std::wstring> StoreNames() { return file::Profiles::Instance()->GetProfileNames(); }
  // Reads the saved store from the temporary user folder. A missing file gives an empty string, so
  // every find on it returns npos.
  std::string ProfilesXml() const {
    std::ifstream in(dir / "user/profiles.xml", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Profiles made through the store and the controller's accessor, the last one current.
  void MakeProfiles(const std::vector<std::wstring>& names) {
    // followProfile copies the store's current profile into the controller, its gems and mode
    // included.
    for (const std::wstring& name : names) map->profile().createProfile(name);
    map->followProfile();
  }
  std::wstring RowText(int row) const {
    for (const auto& [key, value] : hud->topWindow()->texts()) {
      if (key == L"profile" + std::to_wstring(row)) return value;
    }
    return L"<none>";
  }
  // The row's centre in the players' list.
  std::pair<int, int> RowCentre(int row) const {
    // Clicking this centre is how the list's row selection is reached through the controller.
    const auto& rects = hud->topWindow()->textRects();
    const auto found = rects.find(L"profile" + std::to_wstring(row));
    EXPECT_NE(found, rects.end());
    if (found == rects.end()) return {-100, -100};
    const math::Rect& r = found->second->rect;
    return {r.x + r.width / 2, r.y + r.height / 2};
  }
  void OpenProfiles() {
    map->showProfiles();
    Settle();
    ASSERT_NE(TopAs<HUDProfiles>(), nullptr);
  }

  test::RecordingParticles particles;
  test::RecordingRender render;
};

// ---------------------------------------------------------------- the name input

TEST_F(MenusTest, NameInputTakesOnlyWhatTheStoreKeepsAndTheFontDraws) {
  // Each case builds its own input directly instead of through the HUD, so inputs never stack and
  // each starts from the controller's state alone.
  struct Case {
    const char* what;
    int state;                       // 14 new, 15 rename
    std::wstring erase;              // characters taken back first (count by length)
    std::vector<int> typed;          // then these characters
    std::wstring text;               // the text after
    bool ok;                         // the confirming button shown
  };
  // Sixteen W's, the text the 17-character case must end with.
  const std::wstring w16(16, L'W');
  // The default name is "Player" plus the store's count: the default, Ann and Bob make 3, so
  // "Player3". Only erase's length is used, and "Player3xx" is two longer than the seven
  // characters it removes, which shows that backspace on an empty text keeps it empty.
  const std::vector<Case> cases = {
      {"a new profile starts from the default name and the stored count", 14, L"", {}, L"Player3", true},
      {"an existing name", 14, L"Player3", {'A', 'n', 'n'}, L"Ann", false},
      {"the current name (a rename's start)", 15, L"", {}, L"Bob", false},
      {"a name only blank", 14, L"Player3", {' ', 0x00A0}, L" \u00A0", false},
      {"an existing name between blanks", 14, L"Player3", {' ', 'A', 'n', 'n', ' '}, L" Ann ", false},
      {"the 17th character is ignored", 14, L"Player3", std::vector<int>(17, 'W'), w16, true},
      {"no glyph", 14, L"", {0x4E00}, L"Player3", true},
      {"a C0 control", 14, L"", {0x0001}, L"Player3", true},
      {"DEL", 14, L"", {0x007F}, L"Player3", true},
      {"a C1 control", 14, L"", {0x0085}, L"Player3", true},
      {"a surrogate", 14, L"", {0xD800}, L"Player3", true},
      {"a non-character", 14, L"", {0xFFFE}, L"Player3", true},
      {"out of range", 14, L"", {0x110000, -5}, L"Player3", true},
      {"accented letters have glyphs", 14, L"Player3", {0x00C9, 'v', 'a'}, L"\u00C9va", true},
      {"backspace to empty", 14, L"Player3", {}, L"", false},
      {"backspace on empty stays empty", 14, L"Player3xx", {}, L"", false},
      {"a new name after a rename's start", 15, L"", {'b', 'y'}, L"Bobby", true},
  };
  MakeProfiles({L"Ann", L"Bob"});  // the store holds the default, Ann and Bob; Bob is current
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared and set before construction, because the input reads them when built: state 15 makes
    // it start from the current name, "Bob".
    map->lastMenu.clear();
    map->state = c.state;
    auto input = std::make_unique<HUDModalInput>(*hud);
    for (std::size_t i = 0; i < c.erase.size(); ++i) input->onKeyDown(8);
    for (int ch : c.typed) input->onChar(ch);
    EXPECT_EQ(input->text(), c.text);
    EXPECT_EQ(map->typedProfileName, c.text);
    // The confirming button's visibility follows isProfileNameFree exactly, so a taken, blank or
    // empty name hides it.
    EXPECT_EQ(input->isProfileNameFree(), c.ok);
    ASSERT_GE(input->overButtons.size(), 2u);
    EXPECT_EQ(input->overButtons[0]->name, L"cancel");
    EXPECT_EQ(input->overButtons[1]->name, L"ok");
    EXPECT_EQ(input->overButtons[1]->visible, c.ok);
    EXPECT_TRUE(input->overButtons[0]->visible);
    // The input always draws on layer 1, above the window it opens over.
    EXPECT_EQ(input->drawLayer, 1);
    EXPECT_NE(input->inputFrame(), nullptr);
  }
}

// From a fresh store the list's create offers "Player1", and seven backspaces empty it, which
// hides ok.
TEST_F(MenusTest, TheConfirmedNameIsTrimmedAndOkOnAHiddenButtonDoesNothing) {
  OpenProfiles();
  ClickButton(L"create");
  ASSERT_EQ(map->state, TDMap::kNewProfileName);
  HUDModalInput* input = TopAs<HUDModalInput>();
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->text(), L"Player1");
  Erase(7);
  const auto ok = CentreOf(*input, L"ok");
  // ok's centre is taken while it is hidden; the click must leave the state unchanged and keep the
  // same input object on top.
  Click(ok.first, ok.second);  // hidden: nothing happens
  EXPECT_EQ(map->state, TDMap::kNewProfileName);
  EXPECT_EQ(TopAs<HUDModalInput>(), input);
  // The typed name has blanks around it, and the confirmed profile is "Zed", so leading and
  // trailing blanks are dropped before the store sees the name.
  Type(L"  Zed ");
  ClickButton(L"ok");
  EXPECT_EQ(map->state, TDMap::kProfiles);
  EXPECT_EQ(map->profile().currentName(), L"Zed");
  // Confirming clears the controller's typed name, so the next input starts fresh.
  EXPECT_EQ(map->typedProfileName, L"");
  ASSERT_NE(TopAs<HUDProfiles>(), nullptr);
  EXPECT_EQ(RowText(1), L"Zed");
  EXPECT_NE(ProfilesXml().find("name=\"Zed\""), std::string::npos);
}

// ---------------------------------------------------------------- flows from a fresh store

TEST_F(MenusTest, PlayOnAFreshStoreAsksForANameAndOkMakesTheProfileAndOpensTheEpisodes) {
  // Play from the main menu on a fresh store must ask for a name before anything else.
  map->showMainMenu();
  Settle();
  HUDMainMenu* menu = TopAs<HUDMainMenu>();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(map->state, TDMap::kMainMenu);
  ClickButton(L"play");
  EXPECT_EQ(map->state, TDMap::kNewProfileName);
  EXPECT_EQ(map->lastMenu, L"mmenu");
  HUDModalInput* input = TopAs<HUDModalInput>();
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->text(), L"Player1");  // the store holds the default profile alone
  EXPECT_EQ(map->typedProfileName, L"Player1");
  ASSERT_EQ(hud->activeWindows().size(), 2u);  // the menu stays under the input
  ClickButton(L"ok");
  EXPECT_EQ(map->state, TDMap::kEpisodeSelect);
  EXPECT_EQ(map->profile().currentName(), L"Player1");
  EXPECT_EQ(StoreNames().size(), 2u);
  EXPECT_NE(ProfilesXml().find("name=\"Player1\""), std::string::npos);
  // The input and the menu went; only the episode selection is left.
  ASSERT_EQ(hud->activeWindows().size(), 1u);
  EXPECT_EQ(dynamic_cast<HUDMainMenu*>(hud->activeWindows()[0]), nullptr);
  EXPECT_EQ(dynamic_cast<HUDModalInput*>(hud->activeWindows()[0]), nullptr);
  // The main menu's four looping effects are told to finish when the menu is removed on the way to
  // the episodes.
  for (const char* name : {"fog_01", "blik_1", "blik_2", "blik_4"}) {
    ASSERT_NE(particles.last(name), nullptr) << name;
    EXPECT_EQ(particles.last(name)->state, TDEmitter::kFinishing) << name;
  }
}

TEST_F(MenusTest, CancelReturnsToTheScreenTheInputWasOpenedFrom) {
  // From the main menu: back to it, the menu still there.
  map->showMainMenu();
  Settle();
  ClickButton(L"play");
  ASSERT_EQ(map->state, TDMap::kNewProfileName);
  ClickButton(L"cancel");
  EXPECT_EQ(map->state, TDMap::kMainMenu);
  EXPECT_NE(TopAs<HUDMainMenu>(), nullptr);
  EXPECT_EQ(hud->activeWindows().size(), 1u);
  // Cancelling created nothing: only the default profile is in the store.
  EXPECT_EQ(StoreNames().size(), 1u);

  // From the players' list, a new name and a rename.
  hud->popWindow();
  OpenProfiles();
  ClickButton(L"create");
  ASSERT_EQ(map->state, TDMap::kNewProfileName);
  ClickButton(L"cancel");
  EXPECT_EQ(map->state, TDMap::kProfiles);
  EXPECT_NE(TopAs<HUDProfiles>(), nullptr);

  MakeProfiles({L"Ann"});
  // The open list is refreshed so its rows and buttons match the store after Ann was made outside
  // it.
  hud->topWindow()->refresh();
  ClickButton(L"rename");
  ASSERT_EQ(map->state, TDMap::kRenameProfile);
  // A typed change is dropped on cancel: the typed name is cleared and the current name stays Ann.
  Type(L"x");
  ClickButton(L"cancel");
  EXPECT_EQ(map->state, TDMap::kProfiles);
  EXPECT_EQ(map->typedProfileName, L"");
  EXPECT_NE(TopAs<HUDProfiles>(), nullptr);
  EXPECT_EQ(map->profile().currentName(), L"Ann");
}

TEST_F(MenusTest, RenameShowsInItsRowAndReachesTheFile) {
  MakeProfiles({L"Ann", L"Bob", L"Cid"});
  OpenProfiles();
  // Row 2 holds Bob; clicking it makes Bob current, the rename starts from "Bob", and typing "by"
  // gives "Bobby".
  const auto bob = RowCentre(2);
  Click(bob.first, bob.second);
  ASSERT_EQ(map->profile().currentName(), L"Bob");
  ClickButton(L"rename");
  ASSERT_EQ(map->state, TDMap::kRenameProfile);
  HUDModalInput* input = TopAs<HUDModalInput>();
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->text(), L"Bob");
  Type(L"by");
  ClickButton(L"ok");
  EXPECT_EQ(map->state, TDMap::kProfiles);
  ASSERT_NE(TopAs<HUDProfiles>(), nullptr);
  EXPECT_EQ(RowText(1), L"Ann");
  EXPECT_EQ(RowText(2), L"Bobby");
  EXPECT_EQ(RowText(3), L"Cid");
  EXPECT_EQ(map->profile().currentName(), L"Bobby");
  const std::string xml = ProfilesXml();
  EXPECT_NE(xml.find("name=\"Bobby\""), std::string::npos);
  // The closing quote in the pattern keeps "Bobby" from matching, so only an entry still named
  // "Bob" would be found.
  EXPECT_EQ(xml.find("name=\"Bob\""), std::string::npos);
  // The marker shows the renamed row.
  HUDProfiles* list = TopAs<HUDProfiles>();
  EXPECT_TRUE(list->findOverButton(L"p2")->visible);
  EXPECT_FALSE(list->findOverButton(L"p1")->visible);
}

TEST_F(MenusTest, CreateAtFiveListedProfilesShowsTheMessageWhichReturnsToTheList) {
  // Four listed: a fifth can still be made (the hidden default profile takes no row).
  MakeProfiles({L"A1", L"A2", L"A3", L"A4"});
  OpenProfiles();
  ClickButton(L"create");
  ASSERT_EQ(map->state, TDMap::kNewProfileName);
  // The default name here is "Player5" (the default profile and four others), and ten backspaces
  // overshoot its seven characters without harm.
  Erase(10);
  Type(L"A5");
  ClickButton(L"ok");
  ASSERT_EQ(map->state, TDMap::kProfiles);
  EXPECT_EQ(RowText(5), L"A5");

  // With five rows filled, create opens the message instead of the input, and the controller
  // remembers the list as the state to return to.
  ClickButton(L"create");
  EXPECT_EQ(map->state, TDMap::kModalMessage);
  EXPECT_EQ(map->savedReturnState, TDMap::kProfiles);
  HUDModalMessage* message = TopAs<HUDModalMessage>();
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->returnState, TDMap::kProfiles);
  EXPECT_EQ(message->drawLayer, 1);
  // One button, centred.
  ASSERT_EQ(message->overButtons.size(), 2u);
  EXPECT_FALSE(message->overButtons[0]->visible);
  // 512 is the middle of the 1024-pixel-wide screen.
  EXPECT_EQ(CentreOf(*message, L"ok").first, 512);
  ClickButton(L"ok");
  EXPECT_EQ(map->state, TDMap::kProfiles);
  EXPECT_NE(TopAs<HUDProfiles>(), nullptr);
  // Six names: the default profile plus five listed.
  EXPECT_EQ(StoreNames().size(), 6u);
}

TEST_F(MenusTest, DeleteAsksOnlyWithACurrentNameAndSelectsTheNextListedProfile) {
  OpenProfiles();
  ClickButton(L"delete");
  EXPECT_EQ(board.modalDialog, nullptr);  // nothing to delete
  EXPECT_EQ(map->state, TDMap::kProfiles);

  MakeProfiles({L"Ann", L"Bob", L"Cid"});
  hud->topWindow()->refresh();
  // Cid is current, so the seven gems are Cid's and must not stay in the controller after Cid is
  // deleted.
  map->profile().addGems(7);  // Cid's
  ClickButton(L"delete");
  ASSERT_NE(board.modalDialog, nullptr);
  auto* question = dynamic_cast<HUDConfirmProfileDeletionDialog*>(board.modalDialog.get());
  ASSERT_NE(question, nullptr);
  // Cancel first: nothing goes.
  auto cancel = CentreOf(*question, L"cancel");
  // The question sits in the board's modal slot rather than the HUD's stack, so it is pressed
  // directly. Cancel closes it and the store keeps all four names.
  question->onMouseDown(cancel.first, cancel.second);
  EXPECT_FALSE(question->open);
  EXPECT_EQ(StoreNames().size(), 4u);
  // Reset so the next delete builds a fresh question.
  board.modalDialog.reset();

  ClickButton(L"delete");
  question = dynamic_cast<HUDConfirmProfileDeletionDialog*>(board.modalDialog.get());
  ASSERT_NE(question, nullptr);
  const auto ok = CentreOf(*question, L"ok");
  question->onMouseDown(ok.first, ok.second);
  EXPECT_FALSE(question->open);
  // After deleting Cid, the last listed row, Ann in row 1 becomes current, and the controller's
  // gems equal Ann's stored gems rather than Cid's seven.
  EXPECT_EQ(StoreNames(), (std::vector<std::wstring>{std::wstring(file::kDefaultProfileName), L"Ann", L"Bob"}));
  EXPECT_EQ(map->profile().currentName(), L"Ann");
  EXPECT_EQ(map->scoreKeeper().gems, map->profile().getGems());
  EXPECT_EQ(RowText(1), L"Ann");
  EXPECT_EQ(RowText(2), L"Bob");
  EXPECT_EQ(RowText(3), LocalStrings::instance().get(L"empty_profile"));
  HUDProfiles* list = TopAs<HUDProfiles>();
  EXPECT_TRUE(list->findOverButton(L"p1")->visible);
  EXPECT_FALSE(list->findOverButton(L"p3")->visible);
  EXPECT_EQ(ProfilesXml().find("name=\"Cid\""), std::string::npos);
}

TEST_F(MenusTest, RowsSelectByTheirKeyAndEmptyRowsSelectNothing) {
  MakeProfiles({L"Ann", L"Bob", L"Cid"});
  OpenProfiles();
  HUDProfiles* list = TopAs<HUDProfiles>();
  EXPECT_TRUE(list->findOverButton(L"p3")->visible);
  EXPECT_TRUE(list->findOverButton(L"confirm")->visible);
  // Rows 4 and 5 have no profile: a click there keeps Cid current and leaves their markers hidden.
  for (int row : {4, 5}) {
    const auto at = RowCentre(row);
    Click(at.first, at.second);
    EXPECT_EQ(map->profile().currentName(), L"Cid") << "row " << row;
    EXPECT_FALSE(list->findOverButton(L"p" + std::to_wstring(row))->visible);
  }
  const auto ann = RowCentre(1);
  Click(ann.first, ann.second);
  EXPECT_EQ(map->profile().currentName(), L"Ann");
  EXPECT_TRUE(list->findOverButton(L"p1")->visible);
  EXPECT_FALSE(list->findOverButton(L"p3")->visible);
  // The row's edge is not inside it.
  const math::Rect& second = list->textRects().at(L"profile2")->rect;
  Click(second.x, second.y + second.height / 2);
  EXPECT_EQ(map->profile().currentName(), L"Ann");
  // The store's own current name agrees, so the row click reached the store and not only the
  // controller.
  EXPECT_EQ(file::Profiles::Instance()->GetCurrentProfileName(), L"Ann");
}

TEST_F(MenusTest, AFreshStoreListsNoNameAndHidesConfirmAndEveryMarker) {
  // With no listed profile every row shows the empty text, and confirm stays hidden because there
  // is nothing to confirm.
  OpenProfiles();
  HUDProfiles* list = TopAs<HUDProfiles>();
  for (int row = 1; row <= 5; ++row) {
    EXPECT_EQ(RowText(row), LocalStrings::instance().get(L"empty_profile"));
    EXPECT_FALSE(list->findOverButton(L"p" + std::to_wstring(row))->visible);
  }
  EXPECT_FALSE(list->findOverButton(L"confirm")->visible);
  // A player named like the empty text gets no marker on the empty rows.
  MakeProfiles({LocalStrings::instance().get(L"empty_profile")});
  list->refresh();
  EXPECT_TRUE(list->findOverButton(L"p1")->visible);
  for (int row = 2; row <= 5; ++row) EXPECT_FALSE(list->findOverButton(L"p" + std::to_wstring(row))->visible);
}

// ---------------------------------------------------------------- the main menu

TEST_F(MenusTest, MainMenuGreetsAndItsBottomStripOpensTheProfiles) {
  map->showMainMenu();
  Settle();
  HUDMainMenu* menu = TopAs<HUDMainMenu>();
  ASSERT_NE(menu, nullptr);
  ASSERT_FALSE(sounds.music.empty());
  // The main menu starts its own music track when it opens.
  EXPECT_EQ(sounds.music.back(), "td/data/music/main_menu.ogg");
  EXPECT_EQ(map->lastMenu, L"mmenu");
  auto greet = [&] {
    for (const auto& [key, value] : menu->texts())
      if (key == L"greet") return value;
    return std::wstring(L"<none>");
  };
  // The greeting joins words with a no-break space and names "stranger" while no profile is
  // current.
  EXPECT_EQ(greet(), L"Welcome,\u00A0stranger!");
  MakeProfiles({L"Ann"});
  menu->refresh();
  EXPECT_EQ(greet(), L"Welcome,\u00A0Ann!");
  // Fonts: the big button in main_80, the others in main_42_3.
  EXPECT_EQ(menu->findOverButton(L"play")->font.Get(), board.fontHandle(HUDBoard::kMain80).Get());
  EXPECT_EQ(menu->findOverButton(L"shop")->font.Get(), board.fontHandle(HUDBoard::kMain42_3).Get());
  // Every button of the main menu is an over button; the plain button list stays empty.
  EXPECT_TRUE(menu->buttons().empty());

  sounds.played.clear();
  // The profile strip begins at y 721: y 720 hits nothing, any x at 721 opens the profiles, and
  // neither plays the "simple" sound that the play button does.
  EXPECT_EQ(menu->click(0, 720), "");
  EXPECT_EQ(menu->click(1000, 721), "profile");
  EXPECT_EQ(Played("simple"), 0);
  const auto play = CentreOf(*menu, L"play");
  EXPECT_EQ(menu->click(play.first, play.second), "play");
  EXPECT_EQ(Played("simple"), 1);

  // Through the controller the strip replaces the menu with the list, leaving one window.
  Click(5, 721);
  EXPECT_EQ(map->state, TDMap::kProfiles);
  EXPECT_NE(TopAs<HUDProfiles>(), nullptr);
  EXPECT_EQ(hud->activeWindows().size(), 1u);
}

TEST_F(MenusTest, MainMenuEffectsLoopAtTheirPointsRunOnUnscaledTimeAndStopWhenItGoes) {
  map->speed = 0.0f;  // as the pause button leaves it
  map->showMainMenu();
  Settle();
  struct Point {
    const char* name;
    float x, y;
  };
  // Each effect is started looping at a fixed point of the 1024 x 768 screen.
  for (const Point& p : {Point{"fog_01", 401, 263}, Point{"blik_1", 335, 28}, Point{"blik_2", 509, 100},
                         Point{"blik_4", 394, 619}}) {
    const test::EmitterRecord* e = particles.last(p.name);
    ASSERT_NE(e, nullptr) << p.name;
    EXPECT_EQ(e->x, p.x) << p.name;
    EXPECT_EQ(e->y, p.y) << p.name;
    EXPECT_TRUE(e->loop) << p.name;
    EXPECT_EQ(e->state, TDEmitter::kRunning) << p.name;
  }
  EXPECT_EQ(map->effectsB.size(), 4u);
  // With speed at zero the fog still advances by the full 0.5, so menu effects run on unscaled
  // time.
  map->update(0.5f);
  EXPECT_DOUBLE_EQ(particles.last("fog_01")->updated, 0.5);
  // Gone by the controller's pop: every effect of its list finishes, no destructor needed.
  map->effectsB.push_back(std::make_unique<TDParticleEffect>(particles, "other"));
  map->effectsB.back()->setState(TDEmitter::kRunning);
  // Popping the menu sets every effect in the list to finishing, including the extra one added
  // above.
  hud->popWindow();
  for (const auto& effect : map->effectsB) EXPECT_EQ(effect->state(), TDEmitter::kFinishing);
}

// ---------------------------------------------------------------- profile switches

TEST_F(MenusTest, EveryProfileSwitchCarriesItsGemsAndModeIntoTheController) {
  // Two profiles with distinct gems and modes; A is reselected last, so followProfile puts 30 gems
  // and mode 2 into the controller.
  MakeProfiles({L"A", L"B"});
  map->profile().selectProfile(L"A");
  map->profile().setGems(30);
  map->profile().setMode(2);
  map->profile().selectProfile(L"B");
  map->profile().setGems(5);
  map->profile().setMode(0);
  map->profile().selectProfile(L"A");
  map->followProfile();
  ASSERT_EQ(map->scoreKeeper().gems, 30);
  ASSERT_EQ(map->gameMode, 2);

  OpenProfiles();
  struct Step {
    int row;
    const wchar_t* name;
    int gems;
    int mode;
  };
  // Alternating rows checks that each switch, not just the first, copies that profile's gems and
  // mode into the controller.
  for (const Step& s : {Step{2, L"B", 5, 0}, Step{1, L"A", 30, 2}, Step{2, L"B", 5, 0}}) {
    const auto at = RowCentre(s.row);
    Click(at.first, at.second);
    EXPECT_EQ(map->profile().currentName(), s.name);
    EXPECT_EQ(map->scoreKeeper().gems, s.gems) << base::WideToUtf8(s.name);
    EXPECT_EQ(map->gameMode, s.mode) << base::WideToUtf8(s.name);
  }
  // A gem now is B's.
  map->scoreKeeper().addGems(1);
  // The score keeper's gem went into B's stored count, 5 becoming 6, while A keeps 30.
  EXPECT_EQ(map->profile().getGems(), 6);
  map->profile().selectProfile(L"A");
  EXPECT_EQ(map->profile().getGems(), 30);
}

TEST_F(MenusTest, ANewProfileKeepsTheWindowsScreenMode) {
  // The stub counts switches, so a profile creation that toggled the screen mode would show up as
  // a nonzero count.
  struct Screen : TDScreenMode {
    bool fullscreen = false;
    int switches = 0;
    bool isFullscreen() const override { return fullscreen; }
    void switchScreenMode() override {
      fullscreen = !fullscreen;
      ++switches;
    }
  };
  for (bool fullscreen : {false, true}) {
    Screen screen;
    screen.fullscreen = fullscreen;
    map->profile().setScreenMode(&screen);
    const std::wstring name = fullscreen ? L"Full" : L"Windowed";
    map->profile().createProfile(name);
    EXPECT_EQ(screen.switches, 0) << fullscreen;
    EXPECT_EQ(map->profile().isFullscreen(), fullscreen);
    // The profile store is pointed away from the stub before the stub leaves scope at the end of
    // the iteration.
    map->profile().setScreenMode(nullptr);
  }
}

// ---------------------------------------------------------------- messages and questions

TEST_F(MenusTest, AMessageGoesBackToItsStateWhenPoppedButNotAfterALevelStartMovedOn) {
  // Popping the message returns the controller to the state it was given, here the level
  // selection.
  map->state = TDMap::kLevelSelect;
  map->showMessage("level_error_caption", "level_error_message", TDMap::kLevelSelect);
  Settle();
  HUDModalMessage* message = TopAs<HUDModalMessage>();
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->returnState, TDMap::kLevelSelect);
  hud->popWindow();
  EXPECT_EQ(map->state, TDMap::kLevelSelect);

  map->showMessage("level_error_caption", "level_error_message", TDMap::kProfiles);
  Settle();
  // When the controller has moved on to loading before the message goes, its state is left alone.
  map->state = TDMap::kLoading;
  hud->deleteActiveWindows();
  EXPECT_EQ(map->state, TDMap::kLoading);
}

TEST_F(MenusTest, AFailedLevelStartShowsTheLevelErrorOverTheLevelSelection) {
  // Loading fails, and the failure must appear as a message that returns to the level selection.
  map->episodeIndex = 5;  // no such episode in the sample
  map->levelIndex = 0;
  map->loadLevel();
  Settle();
  EXPECT_EQ(map->state, TDMap::kModalMessage);
  EXPECT_EQ(map->savedReturnState, TDMap::kLevelSelect);
  HUDModalMessage* message = TopAs<HUDModalMessage>();
  ASSERT_NE(message, nullptr);
  bool caption = false;
  for (const auto& [key, value] : message->texts())
    caption |= key == L"caption" && value == LocalStrings::instance().get(L"level_error_caption");
  EXPECT_TRUE(caption);
  // The key resolves to a text other than itself, so the sample strings really hold the message.
  EXPECT_NE(LocalStrings::instance().get(L"level_error_message"), L"level_error_message");
  ClickButton(L"ok");
  EXPECT_EQ(map->state, TDMap::kLevelSelect);
  EXPECT_EQ(hud->activeWindows().size(), 1u);
}

TEST_F(MenusTest, AQuestionDecidesByButtonPositionTheFirstOfOverlappingButtonsCancels) {
  // Counts each confirm and cancel, then runs the base behaviour, so closing still happens as
  // usual.
  struct Probe : HUDModalDialog {
    using HUDModalDialog::HUDModalDialog;
    void confirm() override {
      ++confirms;
      HUDModalDialog::confirm();
    }
    void cancel() override {
      ++cancels;
      HUDModalDialog::cancel();
    }
    int confirms = 0;
    int cancels = 0;
  };
  Probe question(*hud, L"caption", L"text");
  ASSERT_EQ(question.overButtons.size(), 2u);
  EXPECT_TRUE(question.overButtons[0]->visible);
  EXPECT_EQ(question.overButtons[1]->offsetX, 0.0f);
  // A press outside both buttons leaves the question open.
  question.onMouseDown(0, 0);
  EXPECT_TRUE(question.open);
  auto ok = CentreOf(question, L"ok");
  question.onMouseDown(ok.first, ok.second);
  EXPECT_EQ(question.confirms, 1);
  EXPECT_FALSE(question.open);
  // Overlapping: the first (cancelling) one wins.
  question.open = true;
  // offsetX moves ok onto cancel's x, so cancel's centre lies inside both buttons and the first,
  // cancelling one must win.
  question.overButtons[1]->offsetX = static_cast<float>(question.overButtons[0]->normalFrame().rect.x -
                                                        question.overButtons[1]->normalFrame().rect.x);
  auto both = CentreOf(question, L"cancel");
  question.onMouseDown(both.first, both.second);
  EXPECT_EQ(question.cancels, 1);
  EXPECT_EQ(question.confirms, 1);
}

}  // namespace

namespace {

// Layouts that lack pieces, in a temporary world without a level controller.
class MenuLayoutTest : public test::ScreenTest {};

TEST_F(MenuLayoutTest, MissingPiecesAreLoggedAndLeftOutWhileTheRestWorks) {
  // The list layout has profile1, the back button and the button pictures, and nothing else.
  PutFolder("td/data/profiles", {{"text/caption", 0, 0, 100, 40, 0},
                                 {"text/hint", 0, 40, 100, 40, 1},
                                 {"text/profile1", 100, 100, 300, 50, 2},
                                 {"button/b1_normal", 0, 0, 100, 40, 3},
                                 {"button/b1_over", 0, 0, 100, 40, 4},
                                 {"button/b1_back/pos", 100, 600, 100, 40, 5}});
  // A HUD with no controller bound, over the temporary folder.
  HUD hud(board, L"td/ui");
  HUDProfiles list(hud);
  // Each missing piece is logged with its layout's folder and "(0):", the form ScreenNamesTest
  // scans the log for.
  EXPECT_TRUE(Logged("td/data/profiles(0): no text place profile2"));
  EXPECT_TRUE(Logged("td/data/profiles(0): no marker button p1"));
  EXPECT_TRUE(Logged("td/data/profiles(0): no button create"));
  EXPECT_FALSE(Logged("no text place profile1"));
  ASSERT_NE(list.findOverButton(L"back"), nullptr);
  EXPECT_EQ(list.click(150, 620), "back");
  list.onMouseDown(250, 125);  // no controller: nothing to select, nothing breaks

  // No "td/data/mm" at all: the message and the question have no buttons to press.
  HUDModalDialog question(hud, L"caption", L"text");
  // Without the layout, the question logs that its two buttons are missing and stays open under
  // any press.
  EXPECT_TRUE(Logged("td/data/mm(0): the message layout lacks its two buttons"));
  question.onMouseDown(400, 300);
  EXPECT_TRUE(question.open);
  HUDModalInput input(hud);
  EXPECT_TRUE(Logged("td/data/mm(0): the name input has no \"input\" layer"));
  input.onChar('A');  // no list font: nothing it could draw is taken
  input.onKeyDown(8);
  // Nothing was taken and nothing is free, so the name input offers no confirming button, and a
  // click hits nothing.
  EXPECT_EQ(input.text(), L"");
  EXPECT_FALSE(input.isProfileNameFree());
  EXPECT_EQ(input.click(400, 300), "");

  HUDMainMenu menu(hud);
  EXPECT_TRUE(Logged("td/main_menu(0): no text place greet"));
  // Even with the greeting missing, the strip's edge stays at y 721.
  EXPECT_EQ(menu.click(500, 721), "profile");
  EXPECT_EQ(menu.click(500, 720), "");
}

}  // namespace
