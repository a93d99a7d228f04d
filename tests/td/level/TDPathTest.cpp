#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Core/Base/Encoding.h"
#include "Core/Base/SingletoneRegistry.h"
#include "Core/File/Profiles.h"
#include "Core/File/UserDataFileContainer.h"
#include "Platform/System/Directory.h"
#include "Src/td/level/TDDijkstra.h"
#include "Src/td/level/TDGeometry.h"
#include "Src/td/level/TDMap.h"
#include "tests/support/FakeSystem.h"
#include "tests/support/TempDir.h"
#include "tests/td/support/TDLevelFixture.h"

namespace {

using Ids = std::vector<int>;

// The first link in list order between two point ids, either way round: a scan of the list.
const TDLink* ScanForLink(const TDMap& map, int a, int b) {
  for (const auto& link : map.links()) {
    if ((link->sid == a && link->eid == b) || (link->sid == b && link->eid == a)) return link.get();
  }
  return nullptr;
}

// The search as the map first made it: every node scanned for each neighbour id, the next
// node taken by a linear minimum over all nodes (the first of equals in point order).
Ids ListSearchPath(const TDMap& map, int fromId, int toId) {
  struct Node {
    const TDPoint* point;
    const Node* previous = nullptr;
    float distance = DijkstraNode::kUnreached;
    bool visited = false;
    Ids neighbours;
  };
  std::vector<Node> nodes;
  for (const auto& point : map.points()) nodes.push_back({point.get(), nullptr, DijkstraNode::kUnreached, false, map.neighbours(*point)});
  auto nodeOf = [&](int id) -> Node* {
    for (Node& node : nodes)
      if (node.point->id == id) return &node;
    return nullptr;
  };
  Node* current = nodeOf(fromId);
  const Node* target = nodeOf(toId);
  if (!current || !target) return {};
  current->distance = 0.0f;
  for (;;) {
    current->visited = true;
    for (int id : current->neighbours) {
      for (Node& m : nodes) {
        if (m.point->id != id || m.visited) continue;
        const TDPoint& p = *current->point;
        const TDPoint& q = *m.point;
        const float w = ScanForLink(map, p.id, q.id) ? distance(p.x, p.y, q.x, q.y) : -1.0f;
        if (current->distance + w < m.distance) {
          m.previous = current;
          m.distance = current->distance + w;
        }
      }
    }
    Node* next = nullptr;
    float best = DijkstraNode::kUnreached + 1.0f;
    for (Node& node : nodes) {
      if (!node.visited && node.distance < best) {
        best = node.distance;
        next = &node;
      }
    }
    if (!next) break;
    current = next;
  }
  Ids path;
  for (const Node* node = target; node; node = node->previous) {
    path.push_back(node->point->id);
    if (node->point->id == fromId) {
      std::reverse(path.begin(), path.end());
      return path;
    }
  }
  return {};
}

// Every route between two different point ids of the loaded map, and every link between two
// ids, found the map's way and the scanning way. Returns how many routes exist.
int CompareWithScans(TDMap& map) {
  std::set<int> ids;
  for (const auto& point : map.points()) ids.insert(point->id);
  for (const auto& link : map.links()) {
    ids.insert(link->sid);
    ids.insert(link->eid);
  }
  int routes = 0;
  for (int a : ids) {
    for (int b : ids) {
      const TDPoint* p = map.findPointById(a);
      const TDPoint* q = map.findPointById(b);
      if (p && q) {
        EXPECT_EQ(map.findLink(*p, *q), ScanForLink(map, a, b)) << a << "-" << b;
        if (a == b) continue;
        const Ids path = map.findPath(*p, *q);
        EXPECT_EQ(path, ListSearchPath(map, a, b)) << a << " -> " << b;
        if (!path.empty()) ++routes;
      }
    }
  }
  return routes;
}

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

TEST_F(TDPathTest, SearchAndLinksMatchTheScansOnRandomGraphs) {
  std::mt19937 random(31);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  int routes = 0;
  for (int trial = 0; trial < 120; ++trial) {
    SCOPED_TRACE(trial);
    // Points on a coarse lattice, so that equally long routes are common; now and then an id
    // that an earlier point has already.
    const int count = 2 + pick(25);
    std::vector<std::string> points;
    for (int i = 1; i <= count; ++i) {
      const int id = i > 2 && pick(8) == 0 ? 1 + pick(i - 1) : i;
      points.push_back(std::to_string(id) + ":" + std::to_string(50 * pick(6)) + ":" + std::to_string(50 * pick(6)));
    }
    // Links between any ids, unknown ones and a point with itself included, some twice or
    // drawn both ways.
    std::vector<std::string> links;
    const int linkCount = pick(3 * count);
    for (int i = 0; i < linkCount; ++i) {
      const int s = 1 + pick(count + 2);
      const int e = pick(10) == 0 ? s : 1 + pick(count + 2);
      links.push_back(std::to_string(s) + "-" + std::to_string(e) + "@" + std::to_string(i) + ",0");
    }
    Load(points, links);
    routes += CompareWithScans(*map);
  }
  EXPECT_GT(routes, 500);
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

// The shipped levels, read where the build tree has them.
class TDSampleRoutesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mPrevious = platform::GetCurrentDirectory();
    ASSERT_TRUE(platform::ChangeDirectory(TD_CONTENT_DIR));
    file::UserDataFileContainer::CreateInstance()->SetRoot(base::ToWide(user / "", base::EncodingUtf8));
    file::Profiles::Instance()->Load();
  }
  void TearDown() override {
    base::SingletoneRegistry::DestroyAll();
    platform::ChangeDirectory(mPrevious);
  }

  test::FakeSystem system;
  test::TempDir user;

 private:
  std::string mPrevious;
};

TEST_F(TDSampleRoutesTest, SearchAndLinksMatchTheScansOnEverySampleLevel) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(TD_CONTENT_DIR) + "/td")) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("level_", 0) == 0 && entry.path().extension() == ".xml") names.push_back(name);
  }
  ASSERT_GE(names.size(), 2u);
  TDMap map;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    ASSERT_EQ(map.loadMap(base::ToWide("td/" + name, base::EncodingUtf8)), QS_OK);
    EXPECT_GT(CompareWithScans(map), 0);
  }
}

}  // namespace
