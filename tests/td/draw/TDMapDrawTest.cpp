// The level drawing over the recording back end on the sample level: the order in which the
// map's pictures reach the device, what each screen shows, the wave hints' texts, the ring
// menu's prices and ability icons, and that drawing changes nothing the level computes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Core/Base/Encoding.h"
#include "Core/File/ImageContainer.h"
#include "Core/Base/ImageInfo.h"
#include "Core/Math/Random.h"
#include "Core/Render/Font.h"
#include "Core/Render/Graphics.h"
#include "Core/Render/VertexFormat.h"
#include "Platform/System/Directory.h"
#include "Src/td/data/LocalStrings.h"
#include "Src/td/level/ringmenu/TDContextMenu.h"
#include "Src/td/draw/sprites/TDImageSource.h"
#include "Src/td/level/TDLink.h"
#include "Src/td/level/TDPoint.h"
#include "Src/td/level/TDMap.h"
#include "Src/td/data/TDPrototypes.h"
#include "Src/td/draw/sprites/TDResources.h"
#include "Src/td/level/TDScoreKeeper.h"
#include "Src/td/level/TDSpot.h"
#include "Src/td/level/TDSpotLayer.h"
#include "Src/td/combat/TDTower.h"
#include "Src/td/combat/TDUnit.h"
#include "Src/td/data/TDUnitProto.h"
#include "Src/td/level/waves/TDWaveHint.h"
#include "Src/td/level/waves/TDWaves.h"
#include "Src/td/level/waves/TDWaveProto.h"
#include "Src/td/level/waves/TDSpawnEntry.h"
#include "tests/support/RecordingRender.h"
#include "tests/td/support/TDLevelFixture.h"
#include "tests/td/support/TDRecordingPorts.h"

namespace {

using render::SVertex2D;

// Every picture a texture of the recording back end named after its layer (and a number,
// so that no two pictures share a name); render targets too.
class NamedImageSource : public TDImageSource {
 public:
  explicit NamedImageSource(test::RecordingRender& render) : mRender(&render) {}
  std::unique_ptr<render::Image> createImage(const std::wstring& name, file::ImageContainer* folder) override {
    std::uint32_t w = 16, h = 16;
    if (folder) {
      const base::ImageInfo* entry = folder->FindImage(name);
      if (!entry) return nullptr;
      w = static_cast<std::uint32_t>(std::max(entry->rect.width, 1));
      h = static_cast<std::uint32_t>(std::max(entry->rect.height, 1));
    }
    const std::string texture = base::ToNarrow(name, base::EncodingUtf8) + "#" + std::to_string(++mMade);
    return std::make_unique<render::Image>(mRender->MakeTexture(texture, w, h));
  }
  std::unique_ptr<render::RenderTarget> createRenderTarget(std::uint32_t width, std::uint32_t height) override {
    std::unique_ptr<render::RenderTarget> target;
    if (mRender->CreateRenderTarget(width, height, target, true) != QS_OK) return nullptr;
    return target;
  }

 private:
  test::RecordingRender* mRender;
  int mMade = 0;
};

// Every character 10 wide, lines 20 high; records each text with the corner where its block
// lands and the colour it is drawn in.
class RecordingFont : public render::Font {
 public:
  struct Drawn {
    std::wstring text;
    float x, y;
    render::Color color;
  };
  RecordingFont() { mSize = 20.0f; }
  QSResultEnum Destroy() override { return QS_OK; }
  QSResultEnum DoLoad() override { return QS_OK; }
  QSResultEnum DoUnLoad() override { return QS_OK; }
  bool HasChar(std::uint32_t) const override { return true; }
  QSResultEnum DrawText(render::Graphics* context, render::DrawTextParam* param, std::wstring_view text,
                        const render::TextFormat&, float* outWidth, float* outHeight) override {
    if (outWidth) *outWidth = 10.0f * static_cast<float>(text.size());
    if (outHeight) *outHeight = 20.0f;
    if (context && param) {
      SVertex2D corner{};
      corner.w = 1.0f;
      param->OffsetAndTransform(&corner, *render::GetVertexFormat(SVertex2D::kFormatIndex), 1);
      drawn.push_back({std::wstring(text), corner.x, corner.y, context->color});
    }
    return QS_OK;
  }
  std::vector<Drawn> drawn;
};

// Counts the HUD's drawing by layer.
struct DrawingHud : test::RecordingHud {
  void draw(render::Graphics&) override { order.push_back("hud"); }
  void drawWindows(render::Graphics&, int layer) override { order.push_back("windows" + std::to_string(layer)); }
  std::vector<std::string> order;
};

class TDMapDrawTest : public test::TDLevelTest {
 protected:
  void SetUp() override {
    TDLevelTest::SetUp();
    ASSERT_TRUE(platform::ChangeDirectory(TD_CONTENT_DIR));
    ASSERT_EQ(render.Init(1024, 768), QS_OK);
    setImageSource(&source);
    math::SetRandomSeed(99);
    ports = recorded.ports();
    ports.hud = &hud;
    map = std::make_unique<TDMap>(ports);
    ASSERT_EQ(map->loadLevel(), QS_OK) << system.debugOutput;
    test::CloseUnlockMessage(*map);
    map->menuFont = &menuFont;
    map->hintFont = &hintFont;
  }

  void TearDown() override {
    map.reset();
    TDResources::Instance()->clearSpriteSets();
    setImageSource(nullptr);
    TDLevelTest::TearDown();
  }

  // One drawn frame; the textures bound, in order (each change of texture once).
  std::vector<std::string> Frame() {
    render.calls.clear();
    hud.order.clear();
    menuFont.drawn.clear();
    hintFont.drawn.clear();
    EXPECT_EQ(render.RecordBeginScene(), QS_OK);
    {
      render::Graphics graphics(&render);
      graphics.SetBlendMode(render::BlendAlpha);
      map->draw(graphics);
    }
    EXPECT_EQ(render.RecordEndScene(), QS_OK);
    EXPECT_EQ(render.Replay(), QS_OK);
    EXPECT_TRUE(map->drawState().ground.empty());
    EXPECT_TRUE(map->drawState().upper.empty());
    std::vector<std::string> textures;
    for (const std::string& call : render.calls) {
      if (call.rfind("SetTexture", 0) != 0) continue;
      textures.push_back(call.substr(call.rfind(' ') + 1));
    }
    return textures;
  }

  // The centre of quad `index` of the frame's images.
  math::Vector2 QuadCentre(std::size_t index) const {
    const auto& bytes =
        static_cast<test::MemoryBuffer*>(render::GetVertexCache<SVertex2D>(render)->GetPrimaryBuffer())->Bytes();
    SVertex2D quad[4];
    std::memcpy(quad, bytes.data() + sizeof(SVertex2D) * 4 * index, sizeof quad);
    return {(quad[0].x + quad[2].x) / 2 + 0.5f, (quad[0].y + quad[2].y) / 2 + 0.5f};
  }

  static std::string NameOf(const render::Image* image) {
    return image ? test::RecordingRender::NameOf(image->GetDeviceTexture()) : std::string("<none>");
  }

  // A picture of its own for a frame the test adds.
  render::Image* Picture(const std::string& name) {
    pictures.push_back(std::make_unique<render::Image>(render.MakeTexture(name, 8, 8)));
    return pictures.back().get();
  }

  TDSpotFrame& AddArt(const std::string& name, float depth) {
    auto frame = std::make_unique<TDSpotFrame>();
    frame->name = base::ToWide(name, base::EncodingUtf8);
    frame->image = Picture("art:" + name);
    frame->rect = {100, 100, 8, 8};
    frame->depth = depth;
    return map->spotLayer()->addFrame(std::move(frame));
  }

  // The first unit of the first wave's first entry, spawned now.
  TDUnit& SpawnUnit() {
    TDSpawnEntry& entry = *map->waves().waves().front()->entries.front();
    TDUnit* unit = map->spawnUnit(entry, map->findSpawn());
    EXPECT_NE(unit, nullptr);
    return *unit;
  }

  test::RecordingRender render;
  NamedImageSource source{render};
  test::RecordingPorts recorded;
  DrawingHud hud;
  TDPorts ports;
  RecordingFont menuFont;
  RecordingFont hintFont;
  std::unique_ptr<TDMap> map;
  std::vector<std::unique_ptr<render::Image>> pictures;
};

// Positions of `names` in the bound-texture sequence, in the order they first appear.
std::vector<std::string> OrderOf(const std::vector<std::string>& textures, const std::set<std::string>& names) {
  std::vector<std::string> order;
  for (const std::string& t : textures) {
    if (names.count(t) && std::find(order.begin(), order.end(), t) == order.end()) order.push_back(t);
  }
  return order;
}

TEST_F(TDMapDrawTest, PicturesReachTheDeviceInDepthOrderWithTheSpotLayerRules) {
  ASSERT_NE(map->spotLayer(), nullptr);
  ASSERT_EQ(map->towers.size(), 1u);  // the level's own dart
  TDTower& tower = *map->towers.front();
  tower.anchor.y = 300.0f;

  // Units with frames of their own: one walking on the ground, one on a raised path.
  TDFrameEntry walkFrame, flyFrame;
  walkFrame.image = Picture("unit:ground");
  walkFrame.rect = {0, 0, 8, 8};
  flyFrame.image = Picture("unit:upper");
  flyFrame.rect = {0, 0, 8, 8};
  TDUnit& walker = SpawnUnit();
  walker.currentFrame = &walkFrame;
  walker.drawPosition = {200.0f, 300.0f};
  walker.layer = 0.0f;
  TDUnit& raised = SpawnUnit();
  raised.currentFrame = &flyFrame;
  raised.drawPosition = {200.0f, 10.0f};  // above everything, yet drawn last
  raised.layer = 1.0f;

  // Art of every kind; keys equal to the unit's and the tower's where ties matter.
  AddArt("plainA", 100.0f);
  AddArt("$low", 50.0f);
  AddArt("##tie", 300.0f);
  AddArt("$tie", 300.0f);
  AddArt("^over", 10.0f);
  AddArt("plainB", 900.0f);
  map->spotLayer()->sortDrawList();

  // A wave hint between the sorted pictures and the raised unit.
  map->waveHint().addHint(TDPoint(1, 300.0f, 300.0f));
  TDFrameEntry& hint = *map->waveHint().frames().back();
  hint.image = Picture("hint");
  hint.rect.width = hint.rect.height = 8;

  // Selecting a spell lights the painted paths, under every sorted picture.
  ASSERT_NE(map->drawState().background, nullptr);
  const std::string paths = NameOf(map->drawState().background.get());
  map->selectedSpell = 0;

  // The tower's frame: what a frame shows with the tower and not without it.
  const std::vector<std::string> with = Frame();
  auto towers = std::move(map->towers);
  std::vector<std::string> without = Frame();
  map->towers = std::move(towers);
  std::set<std::string> towerTextures(with.begin(), with.end());
  for (const std::string& t : without) towerTextures.erase(t);
  ASSERT_EQ(towerTextures.size(), 1u);
  const std::string towerTexture = *towerTextures.begin();

  const std::vector<std::string> expected = {
      "art:plainB", "art:plainA",  // plain art first, the later in the list underneath
      paths,                       // the spell highlight
      "art:$low",                  // sorted by depth key ...
      "unit:ground", towerTexture, "art:##tie", "art:$tie",  // ... equal keys in queueing order
      "art:^over",                 // '^' after every sorted picture
      "hint",                      // then the hints
      "unit:upper",                // then units above the ground
  };
  const std::set<std::string> names(expected.begin(), expected.end());
  EXPECT_EQ(OrderOf(Frame(), names), expected);

  // The highlight is the only use of the painted paths.
  map->selectedSpell = -1;
  const std::vector<std::string> unlit = Frame();
  EXPECT_EQ(std::count(unlit.begin(), unlit.end(), paths), 0);
  EXPECT_EQ(std::count(unlit.begin(), unlit.end(), "art:plainA"), 1);
}

TEST_F(TDMapDrawTest, OnlyTheScreensOfARunningLevelShowTheMapWhileTheHudAndWindowsAlwaysDraw) {
  const std::string spot = NameOf(map->spotLayer()->drawList().front()->image);
  ASSERT_NE(spot, "<none>");
  for (int state = TDMap::kPlaying; state <= TDMap::kModalMessage; ++state) {
    SCOPED_TRACE(state);
    map->state = state;
    const std::vector<std::string> textures = Frame();
    const bool showsMap = state <= 2 || state == 4 || (state >= 9 && state <= 11);
    EXPECT_EQ(std::count(textures.begin(), textures.end(), spot) > 0, showsMap);
    EXPECT_EQ(hud.order, (std::vector<std::string>{"hud", "windows0", "windows1"}));
  }
}

TEST_F(TDMapDrawTest, WaveHintTextsCountDownAndSitBesideTheirMarkers) {
  LocalStrings& strings = LocalStrings::instance();
  const std::wstring next = strings.get(L"game_nextwave");
  const std::wstring incoming = strings.get(L"game_incoming");
  struct Case {
    float secondsLeft;
    std::vector<std::pair<int, int>> markers;  // left, top of each hint
    std::wstring text;
    // Expected corner of each text block (font: 10 px a character, 20 px high).
    std::vector<std::pair<float, float>> corners;
  };
  const float w = 8.0f, h = 8.0f;
  auto textWidth = [](const std::wstring& t) { return 10.0f * static_cast<float>(t.size()); };
  const std::wstring three = next + L"3";
  const std::vector<Case> cases = {
      // 3.9 s away counts whole seconds; the text goes right of a marker up to 600.
      {3.9f, {{520, 300}}, three, {{520 + w / 2 + 32, 300 - 10}}},
      // Past 600 the text ends left of the marker.
      {3.9f, {{601, 300}}, three, {{601 - w / 2 - 32 - textWidth(three), 300 - 10}}},
      // Under a second: incoming.
      {0.5f, {{100, 300}}, incoming, {{100 + w / 2 + 32, 300 - 10}}},
      // Near the bottom every text is raised by the marker's height and 15, and each further
      // one by 25 more.
      {0.5f,
       {{100, 740}, {300, 740}},
       incoming,
       {{100 + w / 2 + 32, 740 - h - 15 - 10}, {300 + w / 2 + 32, 740 - h - 15 - 25 - 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.secondsLeft) + " " + std::to_string(c.markers.front().first));
    map->waveHint().hide();
    for (const auto& [l, t] : c.markers) {
      map->waveHint().addHint(TDPoint(1, static_cast<float>(l), static_cast<float>(t)));
      map->waveHint().frames().back()->rect.width = static_cast<int>(w);
      map->waveHint().frames().back()->rect.height = static_cast<int>(h);
    }
    map->waveHint().nextWaveTime = map->waves().clock() + c.secondsLeft;
    Frame();
    ASSERT_EQ(hintFont.drawn.size(), c.corners.size());
    for (std::size_t k = 0; k < c.corners.size(); ++k) {
      EXPECT_EQ(hintFont.drawn[k].text, c.text);
      EXPECT_NEAR(hintFont.drawn[k].x, c.corners[k].first, 0.01f);
      EXPECT_NEAR(hintFont.drawn[k].y, c.corners[k].second, 0.01f);
    }
  }
}

// A marker stands beside its point, turned towards the middle: right of a point up to x 512,
// left of one beyond. Near the bottom (below y 700) it is raised by half its width (not its
// height: the two differ here).
TEST_F(TDMapDrawTest, WaveHintMarkersTurnToTheMiddleAndRiseByHalfTheirWidthNearTheBottom) {
  // Nothing else on the map: the markers are the frame's only pictures.
  for (TDSpotFrame* frame : map->spotLayer()->drawList()) frame->visible = false;
  auto towers = std::move(map->towers);
  const float w = 12.0f, h = 30.0f;
  struct Case {
    float left, top;
    float x, y;  // the marker's centre
  };
  const Case cases[] = {
      {300, 300, 300 + w / 2, 300},       {512, 300, 512 + w / 2, 300},
      {513, 300, 513 - w / 2, 300},       {300, 700, 300 + w / 2, 700},
      {300, 701, 300 + w / 2, 701 - w / 2}, {900, 740, 900 - w / 2, 740 - w / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << ", " << c.top);
    map->waveHint().hide();
    map->waveHint().addHint(TDPoint(1, c.left, c.top));
    TDFrameEntry& marker = *map->waveHint().frames().back();
    marker.image = Picture("hint");
    marker.rect = {static_cast<int>(c.left), static_cast<int>(c.top), static_cast<int>(w), static_cast<int>(h)};
    const std::vector<std::string> textures = Frame();
    ASSERT_EQ(textures, std::vector<std::string>{"hint"});
    const math::Vector2 centre = QuadCentre(0);
    EXPECT_NEAR(centre.x, c.x, 0.5f);
    EXPECT_NEAR(centre.y, c.y, 0.5f);
  }
  map->towers = std::move(towers);
}

// The paths painted into the background: brush stamps about 25 pixels apart along each
// link's curve, from its first point to near its last; a link whose points are missing
// paints nothing.
TEST_F(TDMapDrawTest, PathStampsLieAboutTwentyFivePixelsApartAlongALink) {
  render::Image* brush = map->drawState().ui().brush;
  ASSERT_NE(brush, nullptr);
  auto paint = [&](const TDLink& link) {
    render.calls.clear();
    EXPECT_EQ(render.RecordBeginScene(), QS_OK);
    {
      render::Graphics graphics(&render);
      map->paintLink(link, graphics, brush);
    }
    EXPECT_EQ(render.RecordEndScene(), QS_OK);
    EXPECT_EQ(render.Replay(), QS_OK);
    int triangles = 0;
    for (const std::string& call : render.calls) {
      if (call.rfind("DrawIndexedPrimitive", 0) != 0) continue;
      int type = 0, indexSize = 0, start = 0, count = 0;
      std::sscanf(call.c_str(), "DrawIndexedPrimitive %d %d %d %d", &type, &indexSize, &start, &count);
      triangles += count;
    }
    return triangles / 2;
  };
  for (const auto& link : map->links()) {
    const TDPoint* from = map->findPointById(link->sid);
    const TDPoint* to = map->findPointById(link->eid);
    ASSERT_TRUE(from && to);
    SCOPED_TRACE(std::to_string(link->sid) + "-" + std::to_string(link->eid));
    const int stamps = paint(*link);
    ASSERT_GT(stamps, 1);
    const auto& bytes =
        static_cast<test::MemoryBuffer*>(render::GetVertexCache<SVertex2D>(render)->GetPrimaryBuffer())->Bytes();
    ASSERT_GE(bytes.size(), sizeof(SVertex2D) * 4 * static_cast<std::size_t>(stamps));
    std::vector<math::Vector2> centres;
    for (int k = 0; k < stamps; ++k) {
      SVertex2D quad[4];
      std::memcpy(quad, bytes.data() + sizeof(SVertex2D) * 4 * static_cast<std::size_t>(k), sizeof quad);
      centres.push_back({(quad[0].x + quad[2].x) / 2 + 0.5f, (quad[0].y + quad[2].y) / 2 + 0.5f});
    }
    EXPECT_NEAR(centres.front().x, from->x, 1.0f);
    EXPECT_NEAR(centres.front().y, from->y, 1.0f);
    for (std::size_t k = 1; k < centres.size(); ++k) {
      const float step = std::hypot(centres[k].x - centres[k - 1].x, centres[k].y - centres[k - 1].y);
      EXPECT_NEAR(step, 25.0f, 1.5f) << k;
    }
    EXPECT_LE(std::hypot(centres.back().x - to->x, centres.back().y - to->y), 26.0f);
  }
  EXPECT_EQ(paint(TDLink(9998, 9999, 0.0f, 0.0f)), 0);
}

class TDMenuDrawTest : public TDMapDrawTest {
 protected:
  // A build menu around a spot with one item per price, opened; no level picture under it.
  TDContextMenu& OpenMenu(const std::vector<std::pair<float, std::vector<std::string>>>& items) {
    map->state = TDMap::kMainMenu;
    auto menu = std::make_unique<TDContextMenu>(*map);
    menu->kind = TDContextMenu::kBuildMenu;
    menu->spotFrame = map->spotLayer()->frames().front().get();
    menu->centreX = 400.0f;
    menu->centreY = 400.0f;
    const TDUnitProto* dart = map->prototypes().find(10000);
    EXPECT_NE(dart, nullptr);
    int index = 0;
    for (const auto& [price, addons] : items) {
      std::unique_ptr<TDUnitProto> copy = dart->makeCopy();
      copy->cost = price;
      copy->level = 0;
      copy->addonList = addons;
      TDContextMenuItem& item = menu->addItem(index, 10000 + index);
      ++index;
      item.setOwnedPrototype(std::move(copy));
    }
    menu->state = TDContextMenu::kOpen;
    menu->layout();
    map->contextMenu = std::move(menu);
    return *map->contextMenu;
  }

};

TEST_F(TDMenuDrawTest, PricesShowTheMoneyIconAndTurnRedWhenTheGoldFallsShort) {
  OpenMenu({{62.5f, {}}, {70.0f, {}}});
  struct Case {
    int gold;
    bool red62, red70;
  };
  for (const Case& c : {Case{100, false, false}, Case{70, false, false}, Case{65, false, true}, Case{60, true, true}}) {
    SCOPED_TRACE(c.gold);
    map->scoreKeeper().gold = c.gold;
    Frame();
    ASSERT_EQ(menuFont.drawn.size(), 2u);
    EXPECT_EQ(menuFont.drawn[0].text, L"62.5");
    EXPECT_EQ(menuFont.drawn[1].text, L"70");
    for (std::size_t i = 0; i < 2; ++i) {
      const bool red = i == 0 ? c.red62 : c.red70;
      const render::Color& col = menuFont.drawn[i].color;
      EXPECT_NEAR(col.r, red ? 0.94f : 1.0f, 1e-6f);
      EXPECT_NEAR(col.g, red ? 0.44f : 1.0f, 1e-6f);
      EXPECT_NEAR(col.b, red ? 0.44f : 1.0f, 1e-6f);
    }
    // Each label is the money icon followed by the number.
    const auto& label = *map->contextMenu->labels[0];
    ASSERT_EQ(label.chunks().size(), 2u);
    EXPECT_EQ(dynamic_cast<const AttributedStringChunk*>(label.chunks()[0].get()), nullptr);
  }
}

TEST_F(TDMenuDrawTest, AbilityIconsSpreadOverTheItemsLowerHalf) {
  // "dot", "aim" and "air" have icons; "bogus" adds none.
  TDContextMenu& menu = OpenMenu({{50.0f, {"dot", "bogus", "aim", "air"}}});
  map->scoreKeeper().gold = 100;
  const std::vector<std::string> textures = Frame();
  const math::Vector2 p = menu.itemPosition(0);
  const TDUiImages& ui = map->drawState().ui();
  const std::vector<std::string> icons = {NameOf(ui.towerIcon(10000)), NameOf(ui.abilityIcons.at("dot")),
                                          NameOf(ui.abilityIcons.at("aimed")), NameOf(ui.abilityIcons.at("air"))};
  EXPECT_EQ(OrderOf(textures, {icons.begin(), icons.end()}), icons);
  // Quads in draw order: the tower icon at the item, then the three at 330, 30 and 90 degrees.
  const math::Vector2 item = QuadCentre(0);
  EXPECT_NEAR(item.x, p.x, 0.01f);
  EXPECT_NEAR(item.y, p.y, 0.01f);
  const float degrees[] = {330.0f, 30.0f, 90.0f};
  for (std::size_t j = 0; j < 3; ++j) {
    SCOPED_TRACE(degrees[j]);
    const float a = degrees[j] * 3.14f / 180.0f;
    const math::Vector2 at = QuadCentre(1 + j);
    // Within the half pixel that the quad's corners are placed to.
    EXPECT_NEAR(at.x, p.x + 35.0f * std::sin(a), 0.5f);
    EXPECT_NEAR(at.y, p.y + 35.0f * std::cos(a), 0.5f);
  }
}

// A ring menu open on any spot of the first level covers no wave hint text: where its items'
// icons or price lines would lie over the countdown at the road's entry (the left edge stacks
// a spot's items vertically, the upper one on the road), the text gives way while the menu
// shows; a menu elsewhere leaves it drawn.
TEST_F(TDMenuDrawTest, NoRingMenuItemCoversAWaveHintText) {
  using Box = math::RectF;
  const auto overlap = [](const Box& a, const Box& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
  };
  const auto textBox = [](const RecordingFont::Drawn& d) {
    return Box{d.x, d.y, 10.0f * static_cast<float>(d.text.size()), 20.0f};
  };
  const TDPoint* spawn = map->findSpawn();
  ASSERT_NE(spawn, nullptr);
  map->waveHint().addHint(*spawn);
  map->waveHint().nextWaveTime = map->waves().clock() + 10.5f;
  Frame();
  ASSERT_EQ(hintFont.drawn.size(), 1u);  // drawn while no menu shows

  // Every kind of menu: the spot's purchase, the first level's two towers, all four families,
  // and a tower's sale with up to three upgrades.
  const std::vector<std::vector<int>> families = {{10000, 20000}, {10000, 20000, 30000, 40000}};
  int covered = 0, shown = 0;
  for (const auto& frame : map->spotLayer()->frames()) {
    if (frame->name.empty() || frame->name[0] != L'#') continue;
    for (int variant = 0; variant < 6; ++variant) {
      SCOPED_TRACE(testing::Message() << base::ToNarrow(frame->name, base::EncodingUtf8) << " variant " << variant);
      auto menu = std::make_unique<TDContextMenu>(*map);
      menu->spotFrame = frame.get();
      if (variant == 0) {
        menu->openBuySpotMenu(*frame);
      } else if (variant <= 2) {
        menu->kind = TDContextMenu::kBuildMenu;
        menu->radius = 80.0f;
        menu->startAngle = 90.0f;
        menu->endAngle = 270.0f;
        int index = 1;
        for (int id : families[static_cast<std::size_t>(variant - 1)]) {
          const TDUnitProto* proto = map->prototypes().find(id);
          ASSERT_NE(proto, nullptr) << id;
          menu->addItem(index++, id).setOwnedPrototype(proto->makeCopy());
        }
      } else {
        menu->kind = TDContextMenu::kTowerMenu;
        menu->addItem(0, 0);  // the sale
        for (int k = 0; k < variant - 2; ++k) {
          menu->addItem(k + 1, k + 1).setOwnedPrototype(map->prototypes().find(10000)->makeCopy());
        }
      }
      menu->centreX = static_cast<float>(frame->rect.x) + static_cast<float>(frame->rect.width) * 0.5f;
      menu->centreY = static_cast<float>(frame->rect.y) + static_cast<float>(frame->rect.height) * 0.5f;
      menu->state = TDContextMenu::kOpen;
      menu->layout();
      map->contextMenu = std::move(menu);
      Frame();  // the price lines are measured by their first drawing
      Frame();
      const TDContextMenu& open = *map->contextMenu;
      std::vector<Box> items;
      for (std::size_t i = 0; i < open.items.size(); ++i) {
        const math::Vector2 at = open.itemPosition(i);
        const render::Image* icon = open.itemIcon(*open.items[i]);
        ASSERT_NE(icon, nullptr);
        const auto w = static_cast<float>(icon->GetWidth()), h = static_cast<float>(icon->GetHeight());
        items.push_back({at.x - w / 2.0f, at.y - h / 2.0f, w, h});
      }
      for (const RecordingFont::Drawn& label : menuFont.drawn) items.push_back(textBox(label));
      for (const RecordingFont::Drawn& text : hintFont.drawn) {
        for (const Box& item : items) EXPECT_FALSE(overlap(textBox(text), item));
      }
      (hintFont.drawn.empty() ? covered : shown) += 1;
    }
  }
  map->contextMenu.reset();
  // Both happen: the menus by the road's entry hide the text, the others leave it.
  EXPECT_GT(covered, 0);
  EXPECT_GT(shown, 0);
}

// Buying a spot and selling a tower show pictures of their own: "ui/buy_spot" and "ui/sell".
TEST_F(TDMenuDrawTest, TheSpotPurchaseAndTheSaleShowTheirOwnIcons) {
  const auto shows = [](const std::vector<std::string>& textures, const std::string& picture) {
    return std::any_of(textures.begin(), textures.end(),
                       [&](const std::string& t) { return t.rfind(picture + "#", 0) == 0; });
  };
  struct Case {
    int kind;
    const char* shown;
    const char* notShown;
  };
  for (const Case& c : {Case{TDContextMenu::kBuySpotMenu, "ui/buy_spot", "ui/sell"},
                        Case{TDContextMenu::kTowerMenu, "ui/sell", "ui/buy_spot"}}) {
    SCOPED_TRACE(c.shown);
    TDContextMenu& menu = OpenMenu({});
    if (c.kind == TDContextMenu::kBuySpotMenu) {
      menu.openBuySpotMenu(*menu.spotFrame);
    } else {
      menu.kind = c.kind;
      menu.addItem(0, 0);  // the sale
    }
    menu.state = TDContextMenu::kOpen;
    menu.layout();
    render.ResetStateCaches();  // every texture of the frame is bound again
    const std::vector<std::string> textures = Frame();
    EXPECT_TRUE(shows(textures, c.shown));
    EXPECT_FALSE(shows(textures, c.notShown));
  }
}

TEST_F(TDMenuDrawTest, AnEmptyMenuDrawsNothingAndTheUpdateDropsIt) {
  TDContextMenu& menu = OpenMenu({});
  menu.kind = TDContextMenu::kTowerMenu;  // income collected: no items
  Frame();
  EXPECT_TRUE(menuFont.drawn.empty());
  EXPECT_NE(map->contextMenu, nullptr);  // drawing deletes nothing
  map->state = TDMap::kPlaying;
  map->update(0.0f);
  EXPECT_EQ(map->contextMenu, nullptr);
}

// The sample level run for a while with a frame drawn after every update computes the same
// as without drawing.
TEST_F(TDMapDrawTest, DrawingChangesNothingTheLevelComputes) {
  auto run = [&](bool draw) {
    map.reset();
    math::SetRandomSeed(4321);
    map = std::make_unique<TDMap>(ports);
    EXPECT_EQ(map->loadLevel(), QS_OK);
    test::CloseUnlockMessage(*map);
    map->menuFont = &menuFont;
    map->hintFont = &hintFont;
    render.log = false;
    std::string trace;
    for (int frame = 0; frame < 60 * 40; ++frame) {
      map->update(1.0f / 60.0f);
      if (frame == 600) map->selectedSpell = 0;
      if (frame == 900) map->selectedSpell = -1;
      if (draw) Frame();
      if (frame % 60 != 0) continue;
      trace += std::to_string(map->scoreKeeper().gold) + " " + std::to_string(map->lives) + " " +
               std::to_string(map->waves().units().size()) + " " + std::to_string(math::GetRandomSeed());
      for (const auto& unit : map->waves().units()) {
        trace += " " + std::to_string(unit->drawPosition.x) + "," + std::to_string(unit->drawPosition.y) + "," +
                 std::to_string(unit->health) + "," + std::to_string(unit->animClock);
      }
      for (const auto& tower : map->towers) trace += " t" + std::to_string(tower->angle);
      trace += "\n";
    }
    render.log = true;
    return trace;
  };
  const std::string headless = run(false);
  const std::string drawn = run(true);
  EXPECT_EQ(drawn, headless);
  EXPECT_NE(headless.find(" t"), std::string::npos);
}

}  // namespace
