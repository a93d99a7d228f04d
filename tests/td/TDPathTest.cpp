#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Src/td/TDMap.h"
#include "tests/td/TDLevelFixture.h"

namespace {

using Ids = std::vector<int>;

class TDPathTest : public test::TDLevelTest {
 protected:
  // Loads a level made of points "id:x:y[:spawn|:goal]" and links "sid-eid[@ax,ay]" (anchor
  // at the midpoint when omitted).
  TDMap& Load(const std::vector<std::string>& points, const std::vector<std::string>& links) {
    std::string xml = "<li>x/td/data/none/</li><budget>0</budget><points>";
    std::vector<std::pair<float, float>> at(100);
    for (const std::string& p : points) {
      int id = 0;
      float x = 0, y = 0;
      char kind[16] = "";
      std::sscanf(p.c_str(), "%d:%f:%f:%15s", &id, &x, &y, kind);
      at[static_cast<std::size_t>(id)] = {x, y};
      xml += "<p id=\"" + std::to_string(id) + "\" x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\">";
      if (kind[0]) xml += std::string("<param name=\"") + kind + "\" value=\"1\"/>";
      xml += "</p>";
    }
    xml += "</points><links>";
    for (const std::string& l : links) {
      int s = 0, e = 0;
      float ax = 0, ay = 0;
      if (std::sscanf(l.c_str(), "%d-%d@%f,%f", &s, &e, &ax, &ay) != 4) {
        ax = (at[static_cast<std::size_t>(s)].first + at[static_cast<std::size_t>(e)].first) / 2;
        ay = (at[static_cast<std::size_t>(s)].second + at[static_cast<std::size_t>(e)].second) / 2;
      }
      xml += "<l sid=\"" + std::to_string(s) + "\" eid=\"" + std::to_string(e) + "\" anchor_x=\"" +
             std::to_string(ax) + "\" anchor_y=\"" + std::to_string(ay) + "\"/>";
    }
    xml += "</links>";
    PutLevel("td/level.xml", xml);
    map = MakeMap();
    EXPECT_EQ(map->loadMap(L"td/level.xml"), QS_OK);
    return *map;
  }
  Ids Path(int from, int to) {
    const TDPoint* a = map->findPointById(from);
    const TDPoint* b = map->findPointById(to);
    return a && b ? map->findPath(*a, *b) : Ids{};
  }

  std::unique_ptr<TDMap> map;
};

TEST_F(TDPathTest, ShortestPathAndTies) {
  // A diamond 1 -> {2, 3} -> 4 with two equal routes, plus a longer detour through 5.
  struct Case {
    std::vector<std::string> points;
    Ids expected;
  };
  const std::vector<Case> cases = {
      {{"1:0:0:spawn", "2:100:-100", "3:100:100", "4:200:0:goal", "5:100:300"}, {1, 2, 4}},
      // The earlier point in the list wins a tie, whatever its id.
      {{"1:0:0:spawn", "3:100:100", "2:100:-100", "4:200:0:goal", "5:100:300"}, {1, 3, 4}},
      // A shorter route wins over list order.
      {{"1:0:0:spawn", "2:100:-150", "3:100:100", "4:200:0:goal", "5:100:300"}, {1, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points[1]);
    Load(c.points, {"1-2", "2-4", "1-3", "3-4", "1-5", "5-4"});
    EXPECT_EQ(Path(1, 4), c.expected);
    EXPECT_EQ(map->findSpawn()->id, 1);
    EXPECT_EQ(map->findGoal()->id, 4);
  }
}

TEST_F(TDPathTest, NoRouteGivesAnEmptyPath) {
  Load({"1:0:0:spawn", "2:100:0", "3:300:0:goal", "4:400:0"}, {"1-2", "3-4"});
  EXPECT_EQ(Path(1, 3), Ids{});  // unreachable
  EXPECT_EQ(Path(1, 1), Ids{});  // from is to
  EXPECT_EQ(Path(1, 2), (Ids{1, 2}));
  EXPECT_EQ(Path(2, 1), (Ids{2, 1}));  // links are undirected
}

TEST_F(TDPathTest, LookUps) {
  Load({"1:0:0", "2:100:0", "3:200:0"}, {"1-2", "2-1", "3-2", "2-3"});
  const TDPoint& p2 = *map->findPointById(2);
  EXPECT_EQ(map->neighbours(p2), (Ids{1, 3}));  // link order, each once
  EXPECT_EQ(map->findLink(p2, *map->findPointById(1)), map->links()[0].get());
  EXPECT_FLOAT_EQ(map->linkDistance(p2, *map->findPointById(3)), 100.0f);
  EXPECT_FLOAT_EQ(map->linkDistance(*map->findPointById(1), *map->findPointById(3)), -1.0f);
  EXPECT_EQ(map->findPointById(9), nullptr);
  EXPECT_EQ(map->findGoal(), nullptr);
  EXPECT_EQ(map->findSpawn(), nullptr);
}

TEST_F(TDPathTest, LinkGeometry) {
  Load({"1:0:0", "2:100:0", "3:200:0", "4:300:0"}, {"1-2", "2-3@150,100", "3-4@250,0"});
  const TDLink& straight = *map->links()[0];
  const TDLink& curved = *map->links()[1];
  // The length leaves out the last tenth of the curve: 0.9 of a straight segment.
  EXPECT_FLOAT_EQ(map->linkLength(straight), 90.0f);
  EXPECT_FLOAT_EQ(map->linkLength(curved), 127.00473f);
  const math::Vector2 n = map->linkNormal(straight, 0.5f);
  EXPECT_FLOAT_EQ(n.x, 0.0f);
  EXPECT_FLOAT_EQ(n.y, 1.0f);

  EXPECT_EQ(map->advanceOnLink(straight, 0.25f, 0.0f, 0.0f), 0.25f);  // no distance, no move
  EXPECT_NEAR(map->advanceOnLink(straight, 0.0f, 50.0f, 0.0f), 0.5f, 0.0015f);
  EXPECT_EQ(map->advanceOnLink(straight, 0.95f, 50.0f, 0.0f), 1.0f);  // clamped at the end

  // A unit walks past the end of its link, so that it can move on to the next one.
  auto normal = [&](float t) { return map->linkNormal(straight, t); };
  const float t = map->advanceUnit(straight, 0.95f, 50.0f, 0.0f, normal);
  EXPECT_GT(t, 1.0f);
  EXPECT_LT(t, 1.001f);
  EXPECT_NEAR(map->advanceUnit(straight, 0.0f, 50.0f, 0.0f, normal), 0.5f, 0.0002f);
  // Far before the start the walk begins at -1 instead of never moving.
  EXPECT_GT(map->advanceOnLink(straight, -1.0e9f, 10.0f, 0.0f), -1.0f);
  EXPECT_GT(map->advanceUnit(straight, -1.0e9f, 10.0f, 0.0f, normal), -1.0f);
}

TEST_F(TDPathTest, PathCoverageCountsSamplesInRange) {
  Load({"1:0:0", "2:100:0"}, {"1-2"});
  // Samples every 10 pixels along the link: 0, 10, ..., 90 (the last step ends the walk).
  EXPECT_EQ(map->countPathInRange(0.0f, 0.0f, 25.0f), 3);
  EXPECT_EQ(map->countPathInRange(50.0f, 500.0f, 25.0f), 0);
}

}  // namespace
