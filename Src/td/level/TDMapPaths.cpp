// Path finding and the curve geometry of links.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <queue>

#include "Src/td/level/TDDijkstra.h"
#include "Src/td/level/TDMap.h"

namespace {

// Links are undirected: one key for both orders of a pair of point ids.
std::uint64_t LinkKey(int a, int b) {
  const auto low = static_cast<std::uint32_t>(std::min(a, b));
  const auto high = static_cast<std::uint32_t>(std::max(a, b));
  return (static_cast<std::uint64_t>(low) << 32) | high;
}

}  // namespace

void MapExtractor::extract(const TDMap& map) {
  mNodes.clear();
  mNodes.reserve(map.points().size());
  for (const auto& point : map.points()) {
    DijkstraNode node;
    node.point = point.get();
    node.neighbours = map.neighbours(*point);
    mNodes.push_back(std::move(node));
  }
  // Nodes by point id, each id's nodes in point order.
  mById.clear();
  mById.reserve(mNodes.size());
  for (std::size_t i = 0; i < mNodes.size(); ++i) mById.emplace_back(mNodes[i].point->id, i);
  std::sort(mById.begin(), mById.end());
}

std::span<const std::pair<int, std::size_t>> DijkstraDataExtractor::nodesWithId(int id) const {
  const auto range = std::equal_range(mById.begin(), mById.end(), std::pair<int, std::size_t>(id, 0),
                                      [](const auto& a, const auto& b) { return a.first < b.first; });
  return {range.first, range.second};
}

TDPoint* TDMap::findPointById(int id) const {
  auto found = mPointById.find(id);
  return found == mPointById.end() ? nullptr : found->second;
}

TDPoint* TDMap::findGoal() { return mGoal; }

TDPoint* TDMap::findSpawn() { return mSpawn; }

void TDMap::indexMap() {
  mPointById.clear();
  mNeighbours.clear();
  mLinkByIds.clear();
  mPaths.clear();
  mGoal = nullptr;
  mSpawn = nullptr;
  for (const auto& point : mPoints) {
    mPointById.try_emplace(point->id, point.get());
    if (!mGoal && point->params.getFloat("goal") == 1.0f) mGoal = point.get();
    if (!mSpawn && point->params.getFloat("spawn") == 1.0f) mSpawn = point.get();
  }
  // Neighbours in link order, each once, of every point id; links to missing points count
  // for nothing.
  for (const auto& link : mLinks) {
    mLinkByIds.try_emplace(LinkKey(link->sid, link->eid), link.get());
    const TDPoint* p0 = findPointById(link->sid);
    const TDPoint* p1 = findPointById(link->eid);
    link->resolved = p0 && p1;
    if (link->resolved) {
      link->start = {p0->x, p0->y};
      link->end = {p1->x, p1->y};
    }
    auto add = [&](int from, const TDPoint* to) {
      if (!to) return;
      std::vector<int>& ids = mNeighbours[from];
      if (std::find(ids.begin(), ids.end(), to->id) == ids.end()) ids.push_back(to->id);
    };
    add(link->sid, p1);
    if (link->eid != link->sid) add(link->eid, p0);
  }
}

const TDLink* TDMap::findLink(const TDPoint& p, const TDPoint& q) const {
  auto found = mLinkByIds.find(LinkKey(p.id, q.id));
  return found == mLinkByIds.end() ? nullptr : found->second;
}

float TDMap::linkDistance(const TDPoint& p, const TDPoint& q) const {
  if (!findLink(p, q)) return -1.0f;
  return distance(p.x, p.y, q.x, q.y);
}

std::vector<int> TDMap::neighbours(const TDPoint& p) const {
  auto found = mNeighbours.find(p.id);
  return found == mNeighbours.end() ? std::vector<int>() : found->second;
}

std::vector<int> TDMap::findPath(const TDPoint& from, const TDPoint& to) const {
  if (from.id == to.id) return {};
  // The map does not change while a level runs: each route is searched once.
  auto cached = mPaths.find({from.id, to.id});
  if (cached != mPaths.end()) return cached->second;
  std::vector<int> path = searchPath(from, to);
  mPaths.emplace(std::make_pair(from.id, to.id), path);
  return path;
}

std::vector<int> TDMap::searchPath(const TDPoint& from, const TDPoint& to) const {
  MapExtractor extractor;
  extractor.extract(*this);
  std::vector<DijkstraNode>& nodes = extractor.nodes();

  // A point id may name several points: its first one starts or ends the search, and every
  // one of them is a neighbour of the points linked to the id.
  auto firstWithId = [&](int id) -> DijkstraNode* {
    const auto found = extractor.nodesWithId(id);
    return found.empty() ? nullptr : &nodes[found.front().second];
  };
  DijkstraNode* current = firstWithId(from.id);
  DijkstraNode* target = firstWithId(to.id);
  if (!current || !target) return {};
  current->distance = 0.0f;

  // The next node is the unvisited one of least distance, among equal ones the first in
  // point order: the heap orders by (distance, node index). A node enters it each time its
  // distance falls; the entries it leaves behind are skipped. Nodes never reached are not in
  // it: visiting them would change nothing.
  using Entry = std::pair<float, std::size_t>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
  for (;;) {
    current->visited = true;
    // Once the goal is visited its chain of predecessors no longer changes.
    if (current == target) break;
    for (int id : current->neighbours) {
      for (const auto& [nodeId, index] : extractor.nodesWithId(id)) {
        (void)nodeId;
        DijkstraNode& m = nodes[index];
        if (m.visited) continue;
        const float w = linkDistance(*current->point, *m.point);
        if (current->distance + w < m.distance) {
          m.previous = current;
          m.distance = current->distance + w;
          open.emplace(m.distance, index);
        }
      }
    }
    DijkstraNode* next = nullptr;
    while (!open.empty() && !next) {
      const auto [reached, index] = open.top();
      open.pop();
      if (!nodes[index].visited && nodes[index].distance == reached) next = &nodes[index];
    }
    if (!next) break;
    current = next;
  }

  // Back from the goal; a chain that ends before the start means there is no route.
  std::vector<int> path;
  for (const DijkstraNode* node = target; node; node = node->previous) {
    path.push_back(node->point->id);
    if (node->point->id == from.id) {
      std::reverse(path.begin(), path.end());
      return path;
    }
  }
  return {};
}

math::Vector2 TDMap::linkPoint(const TDLink& link, float t) const {
  if (!link.resolved) return {};
  return bezierPoint(link.start, {link.anchorX, link.anchorY}, link.end, t);
}

float TDMap::linkLength(const TDLink& link) const {
  if (!link.resolved) return 0.0f;
  // Steps of 0.1 in float reach 1.0000001 after ten, so the last sample is t = 0.9: units
  // walk by this length, last tenth left out.
  math::Vector2 previous = link.start;
  float length = 0.0f;
  for (float t = 0.0f; t <= 1.0f; t += 0.1f) {
    const math::Vector2 q = bezierPoint(link.start, {link.anchorX, link.anchorY}, link.end, t);
    length += distance(previous.x, previous.y, q.x, q.y);
    previous = q;
  }
  return length;
}

math::Vector2 TDMap::linkNormal(const TDLink& link, float t) const {
  const float a = std::min(t, 1.0f);
  const float b = a + 0.01f;
  const math::Vector2 pa = linkPoint(link, a);
  const math::Vector2 pb = linkPoint(link, b);
  const float dx = pb.x - pa.x;
  const float dy = pb.y - pa.y;
  const float length = distance(0.0f, 0.0f, dx, dy);
  if (length == 0.0f) return {};
  return {-dy / length, dx / length};
}

float TDMap::advanceOnLink(const TDLink& link, float t, float distance, float offset) const {
  return walkLink(link, t, distance, offset, 0.001f, true, [&](float u) { return linkNormal(link, u); });
}

int TDMap::countPathInRange(float x, float y, float radius) const {
  int count = 0;
  for (const auto& link : mLinks) {
    for (float t = 0.0f; t < 1.0f; t = advanceOnLink(*link, t, 10.0f, 0.0f)) {
      const math::Vector2 p = linkPoint(*link, t);
      if (distance(p.x, p.y, x, y) <= radius) ++count;
    }
  }
  return count;
}
