// The HUD's windows and buttons headless: layouts read from layer folders the tests write,
// hit tests on the edges, button specs, hover rates, the window stack, input routing, spell
// buttons over a level, floating icons, and where the recording back end sees a scaled frame.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Core/File/ImageContainer.h"
#include "Core/File/FileManager.h"
#include "Core/Render/Font.h"
#include "Core/Render/Graphics.h"
#include "Core/Render/Image.h"
#include "Src/td/draw/TDFloatingIcons.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/level/TDScoreKeeper.h"
#include "Src/td/hud/HUD.h"
#include "Src/td/hud/HUDButton.h"
#include "Src/td/hud/HUDLayerButton.h"
#include "Src/td/hud/HUDOverButtonWindow.h"
#include "Src/td/hud/HUDWindow.h"
#include "tests/support/PsdWriter.h"
#include "tests/support/RecordingRender.h"
#include "tests/td/support/TDLevelFixture.h"
#include "tests/td/support/TDRecordingPorts.h"
#include "tests/td/support/TDSheetRow.h"
#include "tests/td/hud/ScreenFolder.h"

namespace {

using L = test::ScreenLayer;

// Collects each frame's name in the order the window holds its frames, so a test can check that
// layers were sorted by their order number.
std::vector<std::wstring> Names(const std::vector<std::unique_ptr<TDFrameEntry>>& frames) {
  std::vector<std::wstring> names;
  for (const auto& frame : frames) names.push_back(frame->name);
  return names;
}

// A window that logs what happens to it and can act on the HUD from inside its calls.
class ProbeWindow : public HUDWindow {
 public:
  // The window keeps a reference to the caller's log and writes to it even from its destructor, so
  // the log must outlive every probe. The fixture's own log member does, because it belongs to the
  // fixture and each HUD is destroyed inside the test.
  ProbeWindow(HUDBoard& board, std::string name, std::vector<std::string>& log) : HUDWindow(board), mName(std::move(name)), mLog(log) {}
  // Logging "deleted" lets the stack tests see exactly when the HUD frees a window, relative to
  // its update and onClosed entries.
  ~ProbeWindow() override { mLog.push_back(mName + " deleted"); }
  // The base update runs first, then the log entry, then the hook. A hook that clears `open`
  // therefore acts after "update" is logged, which gives sequences such as "a update", "b update",
  // "a closed", "a deleted".
  void update(float dt) override {
    HUDWindow::update(dt);
    mLog.push_back(mName + " update");
    if (onUpdate) onUpdate();
  }
  // The entry is logged before the hook runs, so a window pushed from onClose shows up after
  // "closed" in the log.
  void onClosed() override {
    mLog.push_back(mName + " closed");
    if (onClose) onClose();
  }
  // "down" is logged before the hook, which is why a window popped from its own handler logs "a
  // down" and then "a deleted".
  void onMouseDown(int, int) override {
    mLog.push_back(mName + " down");
    if (onDown) onDown();
    presses += 1;  // after the handler: a window deleted inside it would be written after free
  }
  void onMouseUp(int, int) override { mLog.push_back(mName + " up"); }
  void onMouseWheel(int) override { mLog.push_back(mName + " wheel"); }
  void onChar(int) override { mLog.push_back(mName + " char"); }
  void onKeyDown(int) override { mLog.push_back(mName + " key"); }
  // Calls the base first so the window's own pointer and hover handling still runs under the
  // probe.
  void onMouseMove(int x, int y) override {
    HUDWindow::onMouseMove(x, y);
    mLog.push_back(mName + " move");
  }

  // Hooks start empty, and each call site checks for one before calling it. Tests set them to act
  // on the HUD from inside a window's own calls.
  std::function<void()> onUpdate, onClose, onDown;
  int presses = 0;

 private:
  std::string mName;
  std::vector<std::string>& mLog;
};

// The fixture builds on the level fixture, whose Put writes content files and whose Logged
// searches the log. `sounds` is declared before `board`, so the recorder is destroyed after the
// board that points to it.
class HUDTest : public test::TDLevelTest {
 protected:
  void SetUp() override {
    TDLevelTest::SetUp();
    // Button clicks play through the board, so their "simple" sounds land in this recorder and
    // Played can count them.
    board.sounds = &sounds;
  }
  // Writes a layers.xml description under `path`. HUDWindow and the image container then read that
  // folder as a layout.
  void PutFolder(const std::string& path, const std::vector<L>& layers) { Put(path + "/layers.xml", test::ScreenFolderXml(layers)); }
  // A window with one button per rectangle, named as given.
  std::unique_ptr<HUDWindow> Buttons(const std::vector<L>& buttons) {
    // Each rectangle becomes a leaf layer "button/<name>" with order 0. Every call rewrites the
    // same "win" folder, so a later call replaces the earlier layout.
    std::vector<L> layers;
    for (const L& b : buttons) layers.push_back({"button/" + b.name, b.x, b.y, b.width, b.height, 0});
    PutFolder("win", layers);
    return std::make_unique<HUDWindow>(board, L"win");
  }
  // Counts the matching tags among the recorded sounds. If "simple" was played twice and nothing
  // else, Played("simple") returns 2.
  int Played(const std::string& tag) const {
    int n = 0;
    for (const std::string& t : sounds.played) n += t == tag;
    return n;
  }

 public:
  // Public because the WindowStack lambdas get only a HUDTest& and must call Probe and read `log`
  // through it.
  std::unique_ptr<ProbeWindow> Probe(const std::string& name) { return std::make_unique<ProbeWindow>(board, name, log); }

  test::RecordingSounds sounds;
  HUDBoard board;
  std::vector<std::string> log;
};

TEST_F(HUDTest, LayoutReadsFramesInLayerOrderButtonsByLeafAndTextsByKey) {
  // Listed out of layer order; nested button groups; a text sub-group is not a text.
  PutFolder("win", {{"back", 0, 0, 10, 10, 3},
                    {"front", 0, 0, 10, 10, 1},
                    {"mid", 0, 0, 10, 10, 2},
                    {"also_front", 0, 0, 10, 10, 1},
                    {"button/ok", 10, 10, 20, 10, 4},
                    {"button/group/deep/cancel", 40, 10, 20, 10, 5},
                    {"text/title", 0, 50, 100, 20, 6},
                    {"text/sub/hidden", 0, 80, 100, 20, 7}});
  // Of the eight layers, the four under "button/" and "text/" are taken out of the plain frames.
  HUDWindow window(board, L"win");
  // Equal orders keep their listing order.
  const std::vector<std::wstring> frames = Names(window.frames());
  // The frames are sorted by order number: front and also_front (order 1) come first, then mid
  // (2), then back (3).
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(frames[3], L"back");
  EXPECT_EQ(frames[2], L"mid");
  std::vector<std::wstring> buttons;
  for (const auto& b : window.buttons()) buttons.push_back(b->name);
  // Sorted because only the set of names is checked here. The nested "group/deep/cancel" yields a
  // button named by its leaf, "cancel".
  std::sort(buttons.begin(), buttons.end());
  EXPECT_EQ(buttons, (std::vector<std::wstring>{L"cancel", L"ok"}));
  // Only "text/title" counts. "text/sub/hidden" sits in a sub-group and is left out.
  ASSERT_EQ(window.textRects().size(), 1u);
  EXPECT_EQ(window.textRects().begin()->first, L"title");
  EXPECT_EQ(window.textRects().begin()->second->rect.width, 100);

  // A layered document lists nothing: an empty window, and no complaint that it did not open.
  test::PsdDocument doc{.width = 4, .height = 4};
  // A 4x4 document with a single opaque 2x2 layer named "button". It opens as an image container,
  // yet the window finds no layout in it.
  const std::uint32_t pixels[4] = {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000};
  doc.layers.push_back(test::PsdLayer::Argb("button", 0, 0, 2, 2, pixels));
  const test::PsdBytes bytes = test::WritePsd(doc);
  Put("doc.psd", std::string(bytes.begin(), bytes.end()));
  ASSERT_TRUE(file::FileManager::Instance()->OpenImageContainer(L"doc.psd"));
  HUDWindow fromDocument(board, L"doc.psd");
  EXPECT_TRUE(fromDocument.frames().empty());
  EXPECT_TRUE(fromDocument.buttons().empty());
  // -1 from hitTest and an empty string from click are the "no button" answers.
  EXPECT_EQ(fromDocument.hitTest(1, 1), -1);
  EXPECT_EQ(fromDocument.click(1, 1), "");

  // A layout that is not there is logged.
  HUDWindow missing(board, L"nowhere");
  EXPECT_TRUE(Logged("nowhere(0): the window layout does not open"));
}

TEST_F(HUDTest, ClickAndHitTestIncludeRightAndBottomEdges) {
  // "twin" is listed twice with the same rectangle, and "hidden" sits between first and twin.
  auto window = Buttons({{"first", 100, 100, 50, 20}, {"hidden", 200, 100, 50, 20}, {"twin", 300, 100, 50, 20},
                         {"twin", 300, 100, 50, 20}});
  // Listing order is the key order of the layer names; find each button's place by name.
  auto indexOf = [&](const std::wstring& name) {
    // Linear search for the first button with that name; -1 when there is none.
    for (std::size_t i = 0; i < window->buttons().size(); ++i)
      if (window->buttons()[i]->name == name) return static_cast<int>(i);
    return -1;
  };
  // Hidden buttons are still hit, but click never returns them, as the cases below show.
  window->findButton(L"hidden")->visible = 0;
  struct Case {
    int x, y;
    int hit;  // -2: the index of `name`
    std::string click;
    const wchar_t* name;
  };
  // "first" spans x 100..150 and y 100..120, because 100+50 = 150 and 100+20 = 120. Both far edges
  // count, while 151, 121 and 99 fall outside.
  const std::vector<Case> cases = {
      {100, 100, -2, "first", L"first"},  {150, 120, -2, "first", L"first"},  // corners, edges included
      {151, 120, -1, "", nullptr},        {150, 121, -1, "", nullptr},
      {99, 110, -1, "", nullptr},         {225, 110, -2, "", L"hidden"},  // hidden: hit, never clicked
      {325, 110, -2, "twin", L"twin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    // Cleared for each case so Played counts only the sound of this one click.
    sounds.played.clear();
    // A hit of -2 is resolved through indexOf, because the button order follows the layer names
    // rather than the listing.
    EXPECT_EQ(window->hitTest(c.x, c.y), c.hit == -2 ? indexOf(c.name) : c.hit);
    EXPECT_EQ(window->click(c.x, c.y), c.click);
    EXPECT_EQ(Played("simple"), c.click.empty() ? 0 : 1);  // only a found button sounds
  }
  // The layout button's own hover test is strict on the same edge.
  EXPECT_FALSE(window->findButton(L"first")->hitTest(150, 120));
  EXPECT_TRUE(window->findButton(L"first")->hitTest(149, 119));
}

TEST_F(HUDTest, OverButtonSpecsNameAndStyle) {
  struct Case {
    std::wstring spec, style, name;
  };
  for (const Case& c : {Case{L"b2_play", L"b2", L"play"}, Case{L" b1_ok ", L"b1", L"ok"}, Case{L"a_b_c", L"a", L"b"},
                        Case{L"nounderscore", L"nounderscore", L""}, Case{L"__x_ _y", L"x", L"y"},
                        Case{L"\tb1 _ ok\t", L"b1", L"ok"}}) {
    SCOPED_TRACE(std::string(c.spec.begin(), c.spec.end()));
    // Surrounding whitespace is dropped, and the spec is split at underscores into trimmed pieces.
    // The style is the first non-empty piece and the name the next one, with any further pieces
    // ignored. With no underscore, the whole spec is the style and the name is empty. For example,
    // "__x_ _y" gives "x" and "y".
    const HUDButtonOver::Spec spec = HUDButtonOver::parseSpec(c.spec);
    EXPECT_EQ(spec.style, c.style);
    EXPECT_EQ(spec.name, c.name);
  }

  // Built from a layout: "pos" places it, "label" is optional, the style's pictures are shared.
  PutFolder("menu", {{"button/b1_normal", 0, 0, 80, 30},
                     {"button/b1_over", 0, 0, 80, 30},
                     {"button/b1_ok/pos", 100, 200, 80, 30},
                     {"button/b1_ok/label", 110, 205, 60, 20},
                     {"button/b1_go/pos", 300, 200, 80, 30},
                     {"button/b9_lost/label", 0, 0, 1, 1}});
  // Opens the "menu" folder just written, the same source the over buttons read from.
  auto layout = file::FileManager::Instance()->OpenImageContainer(L"menu");
  ASSERT_TRUE(layout);
  std::vector<std::wstring> specs;
  // Only sub-groups of "button" are listed, so the leaf layers b1_normal and b1_over are absent.
  layout->FindFolders(L"button", specs, false);
  EXPECT_EQ(specs, (std::vector<std::wstring>{L"b1_go", L"b1_ok", L"b9_lost"}));  // ascending
  // "b1_ok" gives the name "ok". Its pos layer places it at x 100 and its label layer at x 110,
  // and the normal frame takes the style's b1_normal picture with the pos rectangle.
  HUDButtonOver ok(board, *layout, L"b1_ok");
  EXPECT_EQ(ok.name, L"ok");
  EXPECT_TRUE(ok.hasLabel);
  EXPECT_EQ(ok.labelRect.x, 110);
  EXPECT_EQ(ok.normalFrame().rect.x, 100);
  EXPECT_EQ(ok.normalFrame().name, L"b1_normal");
  EXPECT_NE(ok.normalFrame().image, nullptr);
  HUDButtonOver go(board, *layout, L"b1_go");
  EXPECT_FALSE(go.hasLabel);
  // Edges included; hidden buttons are not hit; a press shows the over frame.
  EXPECT_TRUE(ok.hitTest(180, 230));
  EXPECT_FALSE(ok.hitTest(181, 230));
  // A press inside shows the over frame. A release anywhere, even at (0, 0), brings back the
  // normal frame.
  ok.onMouseDown(120, 210);
  EXPECT_EQ(&ok.shownFrame(), &ok.overFrame());
  ok.onMouseUp(0, 0);
  EXPECT_EQ(&ok.shownFrame(), &ok.normalFrame());
  ok.visible = false;
  EXPECT_FALSE(ok.hitTest(120, 210));
  // Without "pos" or the style's pictures: logged, left out, never hit.
  HUDButtonOver lost(board, *layout, L"b9_lost");
  EXPECT_TRUE(Logged("has no \"pos\" layer"));
  EXPECT_TRUE(Logged("the button style has no layer button/b9_normal"));
  EXPECT_EQ(lost.normalFrame().image, nullptr);
}

TEST_F(HUDTest, OverButtonWindowsBuildOneButtonPerSubGroupAndShareTheirInput) {
  PutFolder("menu", {{"button/b1_normal", 0, 0, 80, 30},
                     {"button/b1_over", 0, 0, 80, 30},
                     {"button/b2_play/pos", 100, 100, 80, 30},
                     {"button/b1_shop/pos", 100, 200, 80, 30},
                     {"button/b1_shop/label", 110, 205, 60, 20},
                     {"button/b1_cloze/pos", 100, 200, 80, 30}});  // under "shop": listed first, hit first
  HUDOverButtonWindow window(board);
  window.loadLayout(L"menu");
  ASSERT_NE(window.layout(), nullptr);
  std::vector<std::wstring> fontsAsked;
  // The font chooser is called once per sub-group, in ascending sub-group order, and its answer is
  // used for that button's text.
  window.addOverButtons(*window.layout(), [&](const std::wstring& spec) {
    fontsAsked.push_back(spec);
    return spec == L"b2_play" ? HUDBoard::kMain80 : HUDBoard::kMain42_3;
  });
  ASSERT_EQ(window.overButtons.size(), 3u);
  std::vector<std::wstring> names;
  for (const auto& button : window.overButtons) names.push_back(button->name);
  // b1_cloze, b1_shop and b2_play sort in that order, so the buttons come out as cloze, shop and
  // play.
  EXPECT_EQ(names, (std::vector<std::wstring>{L"cloze", L"shop", L"play"}));  // by sub-group name
  EXPECT_EQ(fontsAsked, (std::vector<std::wstring>{L"b1_cloze", L"b1_shop", L"b2_play"}));
  EXPECT_EQ(window.findOverButton(L"shop"), window.overButtons[1].get());
  EXPECT_EQ(window.findOverButton(L"nothing"), nullptr);
  EXPECT_TRUE(window.findOverButton(L"shop")->hasLabel);
  // The buttons stay drawable and clickable after the layout is released; the rest of the test
  // relies on that.
  window.dropLayout();  // the buttons own their pictures
  EXPECT_EQ(window.layout(), nullptr);

  // Input goes to every button; a click names the first hit after "simple", hidden ones skipped.
  window.onMouseDown(120, 210);
  EXPECT_EQ(window.overButtons[0]->pressed, 1);
  EXPECT_EQ(window.overButtons[1]->pressed, 1);
  window.onMouseUp(0, 0);
  EXPECT_EQ(window.overButtons[0]->pressed + window.overButtons[1]->pressed, 0);
  // click returns the first hit in list order. Hiding cloze makes shop answer, and (5, 5) hits
  // nothing. That leaves two found buttons, hence two "simple" sounds.
  EXPECT_EQ(window.click(120, 210), "cloze");
  window.overButtons[0]->visible = false;
  EXPECT_EQ(window.click(120, 210), "shop");
  EXPECT_EQ(window.click(5, 5), "");
  EXPECT_EQ(Played("simple"), 2);
  // The point (120, 110) lies inside play's rectangle 100,100,80,30.
  window.onMouseMove(120, 110);
  EXPECT_EQ(window.findOverButton(L"play")->hovered, 1);

  // Update copies the board's pointer and grows the hovered button.
  board.lastPointerX = 321.0f;
  board.lastPointerY = 123.0f;
  window.update(0.1f);
  EXPECT_EQ(window.pointerX, 321.0f);
  EXPECT_EQ(window.pointerY, 123.0f);
  EXPECT_NEAR(window.findOverButton(L"play")->scale, 1.05f, 1e-5f);
  EXPECT_NEAR(window.clock, 0.1f, 1e-6f);
}

TEST_F(HUDTest, HoverRatesOfBothButtonKinds) {
  PutFolder("menu", {{"button/b_normal", 0, 0, 80, 30}, {"button/b_over", 0, 0, 80, 30}, {"button/b_x/pos", 0, 0, 80, 30}});
  auto layout = file::FileManager::Instance()->OpenImageContainer(L"menu");
  ASSERT_TRUE(layout);
  HUDButtonOver over(board, *layout, L"b_x");
  // Two 40x20 pictures, one for the normal state and one for the lit state.
  TDFrameEntry normal(std::make_unique<render::Image>(40, 20), L"n", {0, 0, 40, 20});
  TDFrameEntry lit(std::make_unique<render::Image>(40, 20), L"o", {0, 0, 40, 20});
  HUDLayerButton layered(board, normal, lit, L"label");
  // The button is centred on (100, 100), so with 40x20 pictures it covers x 80..120 and y 90..110.
  layered.SetPosition(100.0f, 100.0f);
  // Over buttons grow 0.5 per second and shrink 1 per second; layer buttons the reverse.
  struct Step {
    bool hovered;
    float dt;
    float over, layer;
  };
  // Over button: 1.0 → 1.05 → 1.1, then it shrinks 1 per second by 0.05 to 1.05 and stops at 1.0.
  // Layer button: grows 1 per second to 1.1 and holds there, then shrinks 0.5 × 0.05 = 0.025 to
  // 1.075, then reaches 1.0.
  for (const Step& s : {Step{true, 0.1f, 1.05f, 1.1f}, Step{true, 0.1f, 1.1f, 1.1f}, Step{false, 0.05f, 1.05f, 1.075f},
                        Step{false, 1.0f, 1.0f, 1.0f}}) {
    // The over button's pos is 0,0,80,30, so x 10 is inside and x 500 is outside.
    over.onMouseMove(s.hovered ? 10 : 500, 10);
    layered.updateHover(s.hovered ? 100 : 500, 100);
    over.update(s.dt);
    layered.animateHover(s.dt);
    EXPECT_NEAR(over.scale, s.over, 1e-5f);
    EXPECT_NEAR(layered.hoverScale(), s.layer, 1e-5f);
    // The hover scale is also written into the node's own scale, so both must agree.
    EXPECT_NEAR(layered.GetScale().z, s.layer, 1e-5f);
  }
  // The layer button's pictures are centred on it and its hover test is strict.
  EXPECT_EQ(layered.normalLayer().GetPosition().x, -20.0f);
  EXPECT_EQ(layered.overLayer().GetPosition().y, -10.0f);
  // x 80 lies on the left edge and does not hover; (81, 91) is just inside.
  layered.updateHover(80, 100);
  EXPECT_FALSE(layered.hovered());
  layered.updateHover(81, 91);
  EXPECT_TRUE(layered.hovered());
}

TEST_F(HUDTest, ScaledWindowDrawsAboutTheDesignCentre) {
  test::RecordingRender render;
  ASSERT_EQ(render.Init(1024, 768), QS_OK);
  // Puts one 64x32 frame at the origin straight into mFrames, without reading any layout.
  struct Framed : HUDWindow {
    Framed(HUDBoard& b, render::Image* image) : HUDWindow(b) {
      auto frame = std::make_unique<TDFrameEntry>();
      frame->image = image;
      frame->rect = {0, 0, 64, 32};
      mFrames.push_back(std::move(frame));
    }
  };
  render::Image image(render.MakeTexture("t", 64, 32));
  struct Case {
    float scale, offsetX;
    float left, top, right;
  };
  // The design centre is (512, 384). At scale 0.5, left = 512 − 512×0.5 = 256, top = 384 − 384×0.5
  // = 192, and right = 512 + (64−512)×0.5 = 288. At scale 2 with offsetX 10, left = −512 + 10×2 =
  // −492 and right = −384 + 20 = −364.
  for (const Case& c : {Case{0.5f, 0.0f, 256.0f, 192.0f, 288.0f}, Case{1.0f, 0.0f, 0.0f, 0.0f, 64.0f},
                        Case{2.0f, 10.0f, -492.0f, -384.0f, -364.0f}}) {
    SCOPED_TRACE(c.scale);
    Framed window(board, &image);
    window.scale = c.scale;
    window.offsetX = c.offsetX;
    render.calls.clear();
    ASSERT_EQ(render.RecordBeginScene(), QS_OK);
    {
      render::Graphics graphics(&render);
      window.draw(graphics);
    }
    ASSERT_EQ(render.RecordEndScene(), QS_OK);
    ASSERT_EQ(render.Replay(), QS_OK);
    // The first four vertices in the 2D vertex buffer are the corners of the frame's quad.
    const auto& bytes =
        static_cast<test::MemoryBuffer*>(render::GetVertexCache<render::SVertex2D>(render)->GetPrimaryBuffer())->Bytes();
    std::vector<render::SVertex2D> quad(4);
    std::memcpy(quad.data(), bytes.data(), sizeof(render::SVertex2D) * 4);
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f;
    for (const auto& v : quad) {
      minX = std::min(minX, v.x);
      minY = std::min(minY, v.y);
      maxX = std::max(maxX, v.x);
    }
    // A tolerance of 0.51 allows for the half-pixel shift the back end applies to vertex
    // positions.
    EXPECT_NEAR(minX, c.left, 0.51f);
    EXPECT_NEAR(minY, c.top, 0.51f);
    EXPECT_NEAR(maxX, c.right, 0.51f);
  }
}

// ---------------------------------------------------------------- the stack

TEST_F(HUDTest, WindowStack) {
  struct Case {
    const char* name;
    std::function<void(HUD&, HUDTest&)> run;
  };
  const std::vector<Case> cases = {
      {"two opened in one frame dim once and join in order at the next update",
       [](HUD& hud, HUDTest& t) {
         // Pushing alone starts the dimming, but the windows wait in a pending list until the next
         // update.
         hud.pushWindow(t.Probe("a"));
         hud.pushWindow(t.Probe("b"));
         EXPECT_EQ(hud.fadeState(), 1);
         EXPECT_TRUE(hud.activeWindows().empty());
         hud.update(0.01f);
         ASSERT_EQ(hud.activeWindows().size(), 2u);
         EXPECT_EQ(t.log, std::vector<std::string>{});  // they join after the walk
         hud.update(0.01f);
         EXPECT_EQ(t.log, (std::vector<std::string>{"a update", "b update"}));
         // The fade clock runs double while dimming in: half black just after 0.05 s.
         hud.update(0.02f);
         EXPECT_EQ(hud.fadeState(), 1);
         // The updates so far total 0.01+0.01+0.02 = 0.04 s, which is still dimming. This one
         // brings the total to 0.06 s, past the 0.05 s point.
         hud.update(0.02f);
         EXPECT_EQ(hud.fadeState(), 2);
         // Another window on a dimmed stack does not restart the dimming.
         hud.pushWindow(t.Probe("c"));
         EXPECT_EQ(hud.fadeState(), 2);
       }},
      {"one closing in update gets onClosed and goes in that update",
       [](HUD& hud, HUDTest& t) {
         auto a = t.Probe("a");
         ProbeWindow* pa = a.get();
         // Clearing `open` during its own update makes the HUD close the window after the walk.
         pa->onUpdate = [pa] { pa->open = false; };
         hud.pushWindow(std::move(a));
         hud.pushWindow(t.Probe("b"));
         hud.update(0.01f);
         t.log.clear();
         hud.update(0.01f);
         EXPECT_EQ(t.log, (std::vector<std::string>{"a update", "b update", "a closed", "a deleted"}));
         ASSERT_EQ(hud.activeWindows().size(), 1u);
       }},
      {"one opened from onClosed is active when update returns",
       [](HUD& hud, HUDTest& t) {
         auto a = t.Probe("a");
         ProbeWindow* pa = a.get();
         pa->onUpdate = [pa] { pa->open = false; };
         // The window opened from onClosed joins during the same update. It is active at once but
         // is first updated in the following call.
         pa->onClose = [&hud, &t] { hud.pushWindow(t.Probe("menu")); };
         hud.pushWindow(std::move(a));
         hud.update(0.01f);
         hud.update(0.01f);
         ASSERT_EQ(hud.activeWindows().size(), 1u);
         EXPECT_EQ(t.log.back(), "a deleted");
         t.log.clear();
         hud.update(0.01f);
         EXPECT_EQ(t.log, std::vector<std::string>{"menu update"});
       }},
      {"popWindow removes the top at once without onClosed",
       [](HUD& hud, HUDTest& t) {
         hud.pushWindow(t.Probe("a"));
         hud.pushWindow(t.Probe("b"));
         hud.update(0.01f);
         // b goes without an onClosed entry. Once the stack is empty, further pops do nothing.
         hud.popWindow();
         EXPECT_EQ(t.log, std::vector<std::string>{"b deleted"});
         EXPECT_EQ(hud.activeWindows().size(), 1u);
         hud.popWindow();
         hud.popWindow();  // nothing left: nothing happens
         EXPECT_TRUE(hud.activeWindows().empty());
       }},
      {"a window popped from its own handler goes after the call",
       [](HUD& hud, HUDTest& t) {
         auto a = t.Probe("a");
         ProbeWindow* pa = a.get();
         // Popping during a's own mouse-down is deferred until the handler returns, so the write
         // to `presses` after the hook stays inside a live window.
         pa->onDown = [&hud] { hud.popWindow(); };
         hud.pushWindow(std::move(a));
         hud.update(0.01f);
         hud.onMouseDown(5, 5);
         EXPECT_EQ(t.log, (std::vector<std::string>{"a down", "a deleted"}));
         EXPECT_TRUE(hud.activeWindows().empty());
       }},
      {"all windows deleted from a window's update go after the walk",
       [](HUD& hud, HUDTest& t) {
         auto a = t.Probe("a");
         ProbeWindow* pa = a.get();
         // Deleting the whole stack from inside a's update marks b before its turn. Both windows
         // are freed only after the walk.
         pa->onUpdate = [&hud] { hud.deleteActiveWindows(); };
         hud.pushWindow(std::move(a));
         hud.pushWindow(t.Probe("b"));
         hud.update(0.01f);
         hud.update(0.01f);
         // b was marked before its turn: it is not updated, and nobody gets onClosed.
         EXPECT_EQ(t.log, (std::vector<std::string>{"a update", "a deleted", "b deleted"}));
         EXPECT_TRUE(hud.activeWindows().empty());
         EXPECT_EQ(hud.fadeState(), 1);  // closing windows does not undim
       }},
      {"the top window's serial: new for every window, none while only pending ones wait",
       [](HUD& hud, HUDTest& t) {
         // The serial is 0 while no window is active, even when one is pending.
         EXPECT_EQ(hud.topWindowSerial(), 0u);
         hud.pushWindow(t.Probe("a"));
         EXPECT_EQ(hud.topWindowSerial(), 0u);
         hud.update(0.01f);
         const std::uint64_t a = hud.topWindowSerial();
         EXPECT_NE(a, 0u);
         hud.pushWindow(t.Probe("b"));
         hud.update(0.01f);
         const std::uint64_t b = hud.topWindowSerial();
         EXPECT_NE(b, a);
         hud.popWindow();
         // Popping b brings back a's serial: a serial belongs to its window, not to the top
         // position.
         EXPECT_EQ(hud.topWindowSerial(), a);
         hud.popWindow();
         hud.pushWindow(t.Probe("c"));  // perhaps where a was: still a window of its own
         hud.update(0.01f);
         EXPECT_NE(hud.topWindowSerial(), a);
         EXPECT_NE(hud.topWindowSerial(), b);
       }},
  };
  // Each case gets a fresh log and a fresh HUD, so no stack or fade state carries over. The HUD is
  // destroyed at the end of each iteration, while the log is still alive.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    HUD hud(board, L"none");
    c.run(hud, *this);
  }
}

TEST_F(HUDTest, InputGoesToTheTopWindowOrToAllAndHitsStopUnderWindows) {
  // Two overlapping buttons in one place, so visibility decides which one answers.
  PutFolder("ui", {{"button/pause_btn", 800, 8, 48, 40}, {"button/pause_btn_ac", 800, 8, 48, 40}});
  HUD hud(board, L"ui");
  hud.setButtonVisible("pause_btn_ac", false);
  // With pause_btn_ac hidden, the visible pause_btn is hit as the HUD's own button.
  EXPECT_EQ(hud.hitTest(820, 20), TDHud::kHitOwnButton);
  EXPECT_EQ(hud.click(820, 20), "pause_btn");
  hud.setButtonVisible("pause_btn", false);
  hud.setButtonVisible("pause_btn_ac", true);
  EXPECT_EQ(hud.click(820, 20), "pause_btn_ac");
  EXPECT_EQ(hud.hitTest(10, 10), TDHud::kHitNone);

  hud.pushWindow(Probe("a"));
  hud.pushWindow(Probe("b"));
  hud.update(0.01f);
  log.clear();
  hud.onMouseDown(1, 1);
  hud.onMouseUp(1, 1);
  hud.onMouseMove(1, 1);
  hud.onMouseWheel(1);
  hud.onChar('x');
  hud.onKeyDown(13);
  // Mouse down, up and move reach only the top window b. Wheel, char and key reach every window,
  // bottom first.
  EXPECT_EQ(log, (std::vector<std::string>{"b down", "b up", "b move", "a wheel", "b wheel", "a char", "b char",
                                           "a key", "b key"}));
  // Windows without buttons still stop the HUD's own buttons.
  EXPECT_EQ(hud.hitTest(820, 20), TDHud::kHitNone);
  EXPECT_EQ(hud.click(820, 20), "");
}

// ---------------------------------------------------------------- over a level

class HUDLevelTest : public HUDTest {
 protected:
  void SetUp() override {
    HUDTest::SetUp();
    using test::SheetRow;
    // Minimal sheets: one unit, one tower and two ammo rows, whose cooldowns of 8 and 4 become the
    // spell cooldowns.
    Put("td/units_sheet.csv", SheetRow({{"id", "1"}, {"health", "100"}, {"speed", "40"}, {"fps", "10"}}));
    Put("td/towers_sheet.csv", SheetRow({{"id", "10"}, {"strength", "10"}, {"r", "200"}, {"speed", "-1"}}));
    Put("td/ammo_sheet.csv", SheetRow({{"id", "3000"}, {"cooldown", "8"}}) + SheetRow({{"id", "3004"}, {"cooldown", "4"}}));
    // Spell 0 and the tower spell 4; their pictures do not load.
    Put("td/spells_sheet.csv", ";3000;a.png;b.png;0\n;3004;a.png;b.png;4\n");
    // Unlocks both spells at the first level of the first episode.
    Put("td/unlocks.csv", "0;0;3000,3004\n");
    Put("td/upgrades.xml", "<upgrades/>");
    // Two 60x60 spell slots and a "waves" text rectangle. Slot 0's centre is (20+30, 700+30) =
    // (50, 730).
    PutFolder("ui", {{"spell/slot0", 20, 700, 60, 60}, {"spell/slot1", 90, 700, 60, 60},
                     {"text/waves", 400, 0, 100, 30}});
  }
  // The HUD bound to a fresh controller with both spell buttons.
  void Make() {
    hud = std::make_unique<HUD>(board, L"ui");
    ports.hud = hud.get();
    ports.sounds = &sounds;
    map = std::make_unique<TDMap>(ports);
    hud->bind(*map);
    hud->addSpellButton(0);
    hud->addSpellButton(4);
    hud->addSpellButton(7);  // no record: no button
  }
  // The map is reset first so the check below can confirm that destroying the controller unbinds
  // the HUD. The HUD goes next, and the base teardown comes last.
  void TearDown() override {
    map.reset();
    if (hud) {
      EXPECT_EQ(hud->map(), nullptr);  // the controller let go of its HUD
    }
    hud.reset();
    HUDTest::TearDown();
  }

  TDPorts ports;
  std::unique_ptr<HUD> hud;
  std::unique_ptr<TDMap> map;
};

TEST_F(HUDLevelTest, SpellButtonsCoolByGameSpeedAndAnswerHitsByState) {
  Make();
  ASSERT_EQ(hud->spellButtonCount(), 2);
  EXPECT_EQ(hud->spellIdAt(1), 4);
  EXPECT_EQ(hud->spellButtonX(0), 50.0f);
  EXPECT_EQ(hud->spellButtonY(0), 730.0f);
  // A picture that did not load leaves the button hit on its slot.
  EXPECT_EQ(hud->hitTest(21, 701), 0);
  EXPECT_EQ(hud->click(21, 701), "slot0");
  // The tower spell without a tower is refused by the hit itself: drawn or not.
  EXPECT_EQ(hud->hitTest(120, 730), TDHud::kHitCooling);
  EXPECT_EQ(hud->click(120, 730), "");

  hud->startCooldown(0);
  HUDSpellButton& spell = *hud->spellButton(0);
  // 8 is the cooldown of ammo row 3000, which spell 0 uses.
  EXPECT_EQ(spell.remaining(), 8.0f);
  sounds.played.clear();
  // A cooling slot answers with kHitCooling, and its click returns nothing and stays silent.
  EXPECT_EQ(hud->hitTest(50, 730), TDHud::kHitCooling);
  EXPECT_EQ(hud->click(50, 730), "");
  EXPECT_TRUE(sounds.played.empty());
  struct Step {
    float speed, dt, remaining;
    bool cooling;
  };
  // The cooldown drops by speed × dt. Speed 0 leaves 8, 2 × 1 leaves 6, 1 × 5.5 leaves 0.5, and
  // the last 0.5 brings it to 0, which ends cooling.
  for (const Step& s : {Step{0.0f, 1.0f, 8.0f, true}, Step{2.0f, 1.0f, 6.0f, true}, Step{1.0f, 5.5f, 0.5f, true},
                        Step{1.0f, 0.5f, 0.0f, false}}) {
    map->speed = s.speed;
    hud->update(s.dt);
    EXPECT_FLOAT_EQ(spell.remaining(), s.remaining);
    EXPECT_EQ(spell.cooling(), s.cooling);
  }
  EXPECT_EQ(hud->hitTest(50, 730), 0);
  hud->startCooldown(0);
  // resetSpellCooldowns clears a cooldown that has just started, setting the remaining time to 0.
  hud->resetSpellCooldowns();
  EXPECT_FALSE(spell.cooling());
  EXPECT_EQ(spell.remaining(), 0.0f);
}

TEST(HUDSpellButtonTest, OverlayRowsStayWithinThePicture) {
  struct Case {
    float remaining, total;
    int height, rows;
  };
  // rows = height × remaining / total. 4/8 of 60 gives 30, and 9/8 is held at 60. 0.01/8 of 60 is
  // 0.075, which gives 0. A total of 0 or below gives 0.
  for (const Case& c : {Case{4.0f, 8.0f, 60, 30}, Case{8.0f, 8.0f, 60, 60}, Case{9.0f, 8.0f, 60, 60},
                        Case{0.01f, 8.0f, 60, 0}, Case{3.0f, 0.0f, 60, 0}, Case{3.0f, -1.0f, 60, 0},
                        Case{0.0f, 8.0f, 60, 0}}) {
    EXPECT_EQ(HUDSpellButton::overlayRows(c.remaining, c.total, c.height), c.rows)
        << c.remaining << " of " << c.total;
  }
}

TEST_F(HUDLevelTest, WavesTextNeverPassesTheCount) {
  Make();
  // Without waves the count is 0, and so is the running wave.
  const std::wstring& text = hud->wavesText();
  // Only the part after the first space is checked, so the label in front of it does not matter.
  EXPECT_EQ(text.substr(text.find(L' ') + 1), L"0/0");
}

// ---------------------------------------------------------------- floating icons

TEST(TDFloatingIconsTest, IconsRiseFadeAndGo) {
  TDFloatingIcons icons;
  TDFloatingIcons::Icon& money = icons.add(100.0f, 200.0f, TDFloatingIcons::kMoney);
  money.text = L"+ 5";
  icons.add(0.0f, 0.0f, 0);
  // After 6 × 0.1 = 0.6 s, the money icon has risen from y 200 to 191, kept its x, and has alpha
  // 0.6.
  for (int i = 0; i < 6; ++i) icons.update(0.1f);
  ASSERT_EQ(icons.icons().size(), 2u);
  const TDFloatingIcons::Icon& risen = *icons.icons()[0];
  EXPECT_NEAR(risen.x, 100.0f, 1e-4f);
  EXPECT_NEAR(risen.y, 191.0f, 1e-4f);
  EXPECT_NEAR(risen.alpha(), 0.6f, 1e-4f);
  EXPECT_EQ(risen.text, L"+ 5");
  // At 0.75 s in total both icons are gone, yet added() still counts the 2 ever added.
  icons.update(0.15f);
  EXPECT_TRUE(icons.icons().empty());
  EXPECT_EQ(icons.added(), 2u);
}

TEST(HUDNumbersTest, AnIntWrittenIntoAKeptTextReadsAsANewOne) {
  // One text for all, longest first: each value replaces what the last left.
  std::wstring kept = L"stale text longer than any number";
  // Values run from the longest text (the minimum int) to the shortest, so each write must drop
  // the characters the previous one left. The result is compared with the overload that returns a
  // new string.
  for (const int value : {std::numeric_limits<int>::min(), 2147483647, 100000, -5, 42, 7, 0}) {
    SCOPED_TRACE(value);
    hudInt(value, kept);
    EXPECT_EQ(kept, hudInt(value));
  }
}

}  // namespace
